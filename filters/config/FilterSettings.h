// The settings files of the configurable filters: <user settings>/Quernix/filters/<name>, an empty
// file whose values are named attributes. Numbers are texts printed with "%f"; colours are four
// bytes red, green, blue, alpha.
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include <string>

class BFile;
class BNode;

// The settings file of the add-on whose settings name is name ("Chromatune", "Roundcrop").
std::string FilterSettingsPath(const char* name);

// A number as the settings file keeps it: at most the first 10 bytes of the attribute, read as a
// decimal number (text that is no number gives 0). False, and value untouched, when the
// attribute is missing or empty.
bool ReadSettingNumber(const BNode& node, const char* attribute, float* value);

// The 4 bytes of a colour attribute; false, and color untouched, when it is missing or short.
bool ReadSettingColor(const BNode& node, const char* attribute, rgb_color* color);

// The decimal number at the start of text: sign, digits, a fraction and an exponent; anything
// else (hexadecimal, "inf", "nan", words) ends the number, and no number at all is 0.
float ParseSettingNumber(const char* text);

// Opens the settings file for writing, creating it when missing; its folder is not created (the
// host makes it at start-up), so without the folder nothing is saved.
bool OpenSettingsForWriting(const std::string& path, BFile* file);

// A number as "%f" text with its NUL; a colour as its four bytes red, green, blue, alpha.
void WriteSettingNumber(BNode& node, const char* attribute, float value);
void WriteSettingColor(BNode& node, const char* attribute, rgb_color color);
