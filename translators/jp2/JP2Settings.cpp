/*
 * Defines the settings' defaults and ranges; the rows must keep the order of the enum that indexes
 * them.
 */
#include "JP2Settings.h"

static const TranslatorSettings::Setting kSettings[] = {
    {JP2_SETTING_LOSSLESS, 1, 0, 1},
    {JP2_SETTING_QUALITY, 70, 1, 100},
    {JP2_SETTING_CODESTREAM, 0, 0, 1},
    {B_METADATA_KEEP, 1, 0, 1},
};

TranslatorSettings& jp2_settings()
{
	static TranslatorSettings settings("JPEG2000", kSettings, 4);
	return settings;
}
