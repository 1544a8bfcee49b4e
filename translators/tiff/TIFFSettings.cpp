/*
 * Builds the shared settings object once, from a table whose rows must follow the enum order.
 */
#include "TIFFSettings.h"

static const TranslatorSettings::Setting kSettings[] = {
    {TIFF_SETTING_COMPRESSION, kTIFFLZW, kTIFFNone, kTIFFDeflate},
    {B_METADATA_KEEP, 1, 0, 1},
};

TranslatorSettings& tiff_settings()
{
	static TranslatorSettings settings("TIFF", kSettings, 2);
	return settings;
}
