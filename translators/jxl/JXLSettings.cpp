/*
 * Holds the one settings object, built on first use; rows follow the enum's order.
 */
#include "JXLSettings.h"

static const TranslatorSettings::Setting kSettings[] = {
    {JXL_SETTING_QUALITY, 90, 0, 100},
    {JXL_SETTING_EFFORT, 7, 1, 9},
    {B_METADATA_KEEP, 1, 0, 1},
};

TranslatorSettings& jxl_settings()
{
	static TranslatorSettings settings("JPEGXL", kSettings, 3);
	return settings;
}
