/*
 * Keeps the add-on's settings variables and moves them between the file, the view and the window.
 * LoadPrefs fills fit_box for the view; SavePrefs takes the view's entries into fit_box and then
 * writes the file. ReadFitBox goes to the file directly, so a conversion does not share fit_box
 * with the window's thread.
 */
#include "ResizeSettings.h"

#include "FCView.h"
#include "FCWindow.h"

#include <ConfigWindowLifetime.h>
#include <FilterSettings.h>

#include <CheckBox.h>
#include <File.h>
#include <Node.h>
#include <TextControl.h>

#include <cstdlib>

std::atomic<bool> windowopen{false};
std::atomic<FCWindow*> configWin{nullptr};
BPoint WINDOW_TOP_LEFT(50, 50);
BRect CONFIG_WINDOW_SIZE(0, 0, 220, 110);
std::string FilterSavePath;
FitBox fit_box;

namespace {

// A side read from the file, kept as it was when it is missing or out of range.
void ReadSide(const BNode& file, const char* attribute, int32* side)
{
	float value;
	// The range is checked on the float, before the cast: "1e99" and text that reads as 0 leave
	// the side alone, and 800.7 becomes 800.
	if (ReadSettingNumber(file, attribute, &value) && value >= 1 && value <= kLargestSide)
		*side = (int32)value;
}

void ReadBox(const BNode& file, FitBox* box)
{
	ReadSide(file, "Width", &box->width);
	ReadSide(file, "Height", &box->height);
	float enlarge;
	if (ReadSettingNumber(file, "Enlarge", &enlarge))
		box->enlarge = enlarge != 0;
}

// A side typed in the view: a whole number from 1 to kLargestSide, else the side as it was.
int32 TypedSide(const BTextControl* control, int32 side)
{
	char* end = nullptr;
	long value = strtol(control->Text(), &end, 10);
	// Fields are read after each key, so unfinished entries are normal: typing 70000 stores 7, 70,
	// 700 and 7000, then keeps 7000 because 70000 is above kLargestSide. An empty field or "80x"
	// changes nothing either.
	if (end == control->Text() || *end != '\0' || value < 1 || value > kLargestSide)
		return side;
	return (int32)value;
}

} // namespace

bool LoadPrefs()
{
	BNode file(FilterSavePath.c_str());
	if (file.InitCheck() != B_OK)
		return false;
	ReadSettingNumber(file, "WindowTopLeftPointX", &WINDOW_TOP_LEFT.x);
	ReadSettingNumber(file, "WindowTopLeftPointY", &WINDOW_TOP_LEFT.y);
	ReadBox(file, &fit_box);
	return true;
}

FitBox ReadFitBox()
{
	FitBox box;
	BNode file(FilterSavePath.c_str());
	if (file.InitCheck() == B_OK)
		ReadBox(file, &box);
	return box;
}

void SavePrefs(FCView* view)
{
	// fit_box is updated before the file is opened, so it follows the view even when nothing can
	// be written.
	fit_box.width = TypedSide(view->WidthControl(), fit_box.width);
	fit_box.height = TypedSide(view->HeightControl(), fit_box.height);
	fit_box.enlarge = view->EnlargeBox()->Value() == B_CONTROL_ON;
	BFile file;
	if (!OpenSettingsForWriting(FilterSavePath, &file))
		return;
	WriteSettingNumber(file, "WindowTopLeftPointX", WINDOW_TOP_LEFT.x);
	WriteSettingNumber(file, "WindowTopLeftPointY", WINDOW_TOP_LEFT.y);
	WriteSettingNumber(file, "Width", fit_box.width);
	WriteSettingNumber(file, "Height", fit_box.height);
	WriteSettingNumber(file, "Enlarge", fit_box.enlarge ? 1 : 0);
}

void OpenConfigWindow()
{
	// Three arguments select the template from ConfigWindowLifetime.h, not this function again.
	OpenConfigWindow(windowopen, configWin,
	                 [] { return new FCWindow(CONFIG_WINDOW_SIZE, "Resize Configure"); });
}

void CloseConfigWindow()
{
	CloseConfigWindow(configWin);
}
