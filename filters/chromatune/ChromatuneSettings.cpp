#include "ChromatuneSettings.h"

#include <FilterSettings.h>
#include <Node.h>

std::atomic<bool> windowopen{false};
std::atomic<FCWindow*> configWin{nullptr};
BPoint WINDOW_TOP_LEFT(50, 50);
BRect CONFIG_WINDOW_SIZE(0, 0, 175, 220);
std::string FilterSavePath;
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

// The window (FCWindow, FCView) needs the interface kit's windows and sliders; until they land,
// Configure opens nothing.
void OpenConfigWindow() {}

void CloseConfigWindow()
{
	configWin = nullptr;
	windowopen = false;
}
