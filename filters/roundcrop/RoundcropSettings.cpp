/*
 * Settings pass between the file at FilterSavePath and the globals here, so that path must be set
 * before loading or saving. SavePrefs takes the colour from the view first, while the window
 * functions hand the shared flag and pointer to the lifetime helpers.
 */
#include "RoundcropSettings.h"

#include "FCView.h"
#include "FCWindow.h"

#include <ConfigWindowLifetime.h>
#include <FilterSettings.h>

#include <ColorControl.h>
#include <File.h>
#include <Node.h>

std::atomic<bool> windowopen{false};
std::atomic<FCWindow*> configWin{nullptr};
BPoint WINDOW_TOP_LEFT(50, 50);
BRect CONFIG_WINDOW_SIZE(0, 0, 280, 120);
std::string FilterSavePath;
rgb_color back_color = {0, 0, 0, 255};

bool LoadPrefs()
{
	BNode file(FilterSavePath.c_str());
	// On failure the globals keep their values, at first 50, 50 and black.
	if (file.InitCheck() != B_OK)
		return false;
	ReadSettingNumber(file, "WindowTopLeftPointX", &WINDOW_TOP_LEFT.x);
	ReadSettingNumber(file, "WindowTopLeftPointY", &WINDOW_TOP_LEFT.y);
	ReadSettingColor(file, "BackgroundColor", &back_color);
	return true;
}

rgb_color ReadBackgroundColor()
{
	rgb_color color = {0, 0, 0, 255};
	BNode file(FilterSavePath.c_str());
	if (file.InitCheck() == B_OK)
		ReadSettingColor(file, "BackgroundColor", &color);
	return color;
}

void SavePrefs(FCView* view)
{
	// Set before the file is opened, so the new colour holds in memory even when saving fails.
	back_color = view->ColorSelector()->ValueAsColor();
	BFile file;
	if (!OpenSettingsForWriting(FilterSavePath, &file))
		return;
	WriteSettingNumber(file, "WindowTopLeftPointX", WINDOW_TOP_LEFT.x);
	WriteSettingNumber(file, "WindowTopLeftPointY", WINDOW_TOP_LEFT.y);
	WriteSettingColor(file, "BackgroundColor", back_color);
}

void OpenConfigWindow()
{
	OpenConfigWindow(windowopen, configWin,
	                 [] { return new FCWindow(CONFIG_WINDOW_SIZE, "Roundcrop Configure"); });
}

void CloseConfigWindow()
{
	CloseConfigWindow(configWin);
}
