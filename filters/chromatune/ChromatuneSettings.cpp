/*
 * Keeps the colour filter's settings and the state of its configuration window. LoadPrefs and
 * SavePrefs carry the window's position and the factors between the globals, the sliders and the
 * file, while ReadChannelFactors gives Process a private copy. All three use FilterSavePath, which
 * the Filter constructor sets and which must be in place first.
 */
#include "ChromatuneSettings.h"

#include "FCView.h"
#include "FCWindow.h"

#include <ConfigWindowLifetime.h>
#include <FilterSettings.h>

#include <File.h>
#include <Node.h>
#include <Slider.h>

std::atomic<bool> windowopen{false};
std::atomic<FCWindow*> configWin{nullptr};
BPoint WINDOW_TOP_LEFT(50, 50);
BRect CONFIG_WINDOW_SIZE(0, 0, 175, 220);
std::string FilterSavePath;
// 256 means no change: the offset applied to a channel is its factor minus 256.
float red_fac = 256;
float green_fac = 256;
float blue_fac = 256;

bool LoadPrefs()
{
	BNode file(FilterSavePath.c_str());
	if (file.InitCheck() != B_OK)
		return false;
	ReadSettingNumber(file, "WindowTopLeftPointX", &WINDOW_TOP_LEFT.x);
	ReadSettingNumber(file, "WindowTopLeftPointY", &WINDOW_TOP_LEFT.y);
	ReadSettingNumber(file, "RedFactor", &red_fac);
	ReadSettingNumber(file, "GreenFactor", &green_fac);
	ReadSettingNumber(file, "BlueFactor", &blue_fac);
	return true;
}

// Leaves the globals alone; without a readable file the struct's own defaults are returned.
ChannelFactors ReadChannelFactors()
{
	ChannelFactors factors;
	BNode file(FilterSavePath.c_str());
	if (file.InitCheck() != B_OK)
		return factors;
	ReadSettingNumber(file, "RedFactor", &factors.red);
	ReadSettingNumber(file, "GreenFactor", &factors.green);
	ReadSettingNumber(file, "BlueFactor", &factors.blue);
	return factors;
}

void SavePrefs(FCView* view)
{
	BFile file;
	if (!OpenSettingsForWriting(FilterSavePath, &file))
		return;
	WriteSettingNumber(file, "WindowTopLeftPointX", WINDOW_TOP_LEFT.x);
	WriteSettingNumber(file, "WindowTopLeftPointY", WINDOW_TOP_LEFT.y);
	// Sliders give whole numbers, so a saved 300 becomes an offset of +44 and takes Process's
	// faster path.
	WriteSettingNumber(file, "RedFactor", view->Red()->Value());
	WriteSettingNumber(file, "GreenFactor", view->Green()->Value());
	WriteSettingNumber(file, "BlueFactor", view->Blue()->Value());
}

void OpenConfigWindow()
{
	OpenConfigWindow(windowopen, configWin,
	                 [] { return new FCWindow(CONFIG_WINDOW_SIZE, "Color Levels Configure"); });
}

void CloseConfigWindow()
{
	CloseConfigWindow(configWin);
}
