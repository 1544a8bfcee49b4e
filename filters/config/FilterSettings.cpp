/*
 * Turns the attributes of a settings file into numbers and colours and back. ReadSettingNumber
 * passes the stored text through ParseSettingNumber, while colours travel as raw bytes. Both
 * readers leave the caller's variable alone when they return false, so a caller can put its
 * default there beforehand.
 */
#include "FilterSettings.h"

#include <File.h>
#include <FindDirectory.h>
#include <Node.h>
#include <Path.h>
#include <TypeConstants.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string FilterSettingsPath(const char* name)
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK)
		return std::string();
	path.Append("Quernix/filters");
	path.Append(name);
	return path.Path() != nullptr ? std::string(path.Path()) : std::string();
}

// Scans by hand and hands strtof only the accepted characters: "1.5e3x" gives 1500, and "0x10"
// gives 0 because the x ends the number.
float ParseSettingNumber(const char* text)
{
	// Copy only what a decimal number can hold, so that strtod sees no hexadecimal or words.
	char number[64];
	size_t length = 0;
	const char* p = text;
	while (*p == ' ' || *p == '\t' || *p == '\n')
		p++;
	auto take = [&](char c) {
		// Keeps one byte free for the NUL; characters that no longer fit are skipped while the
		// scan goes on.
		if (length + 1 < sizeof(number))
			number[length++] = c;
	};
	if (*p == '+' || *p == '-')
		take(*p++);
	bool digits = false;
	while (isdigit((unsigned char)*p)) {
		take(*p++);
		digits = true;
	}
	if (*p == '.') {
		take(*p++);
		while (isdigit((unsigned char)*p)) {
			take(*p++);
			digits = true;
		}
	}
	if (!digits)
		return 0;
	// An exponent counts only with a digit behind it, so "2e" and "2e+" both give 2.
	if ((*p == 'e' || *p == 'E') &&
	    (isdigit((unsigned char)p[1]) ||
	     ((p[1] == '+' || p[1] == '-') && isdigit((unsigned char)p[2])))) {
		take(*p++);
		if (*p == '+' || *p == '-')
			take(*p++);
		while (isdigit((unsigned char)*p))
			take(*p++);
	}
	number[length] = '\0';
	return strtof(number, nullptr);
}

bool ReadSettingNumber(const BNode& node, const char* attribute, float* value)
{
	char text[11];
	// The limit cuts the text, not the number's size: "1920.000000" has 11 characters and arrives
	// as "1920.00000", still 1920.
	ssize_t read = node.ReadAttr(attribute, B_STRING_TYPE, 0, text, 10);
	if (read <= 0)
		return false;
	text[std::min<ssize_t>(read, 10)] = '\0';
	*value = ParseSettingNumber(text);
	return true;
}

bool ReadSettingColor(const BNode& node, const char* attribute, rgb_color* color)
{
	uint8 bytes[4];
	if (node.ReadAttr(attribute, B_RGB_COLOR_TYPE, 0, bytes, 4) != 4)
		return false;
	color->red = bytes[0];
	color->green = bytes[1];
	color->blue = bytes[2];
	color->alpha = bytes[3];
	return true;
}

bool OpenSettingsForWriting(const std::string& path, BFile* file)
{
	// FilterSettingsPath returns an empty path when the user settings directory cannot be found.
	if (path.empty())
		return false;
	return file->SetTo(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE) == B_OK;
}

void WriteSettingNumber(BNode& node, const char* attribute, float value)
{
	char text[64];
	int length = snprintf(text, sizeof(text), "%f", value);
	if (length > 0 && length < (int)sizeof(text))
		node.WriteAttr(attribute, B_STRING_TYPE, 0, text, length + 1);
}

void WriteSettingColor(BNode& node, const char* attribute, rgb_color color)
{
	uint8 bytes[4] = {color.red, color.green, color.blue, color.alpha};
	node.WriteAttr(attribute, B_RGB_COLOR_TYPE, 0, bytes, 4);
}
