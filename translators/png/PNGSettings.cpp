/*
 * Holds the translator's single settings object, built on the first call of png_settings.
 */
#include "PNGSettings.h"

// Rows follow the kPNGCompression … kPNGOrientation enum, which indexes them.
static const TranslatorSettings::Setting kSettings[] = {
    {PNG_SETTING_COMPRESSION, 6, 0, 9},
    {PNG_SETTING_INTERLACE, 0, 0, 1},
    {PNG_SETTING_FILTER, kPNGFilterAdaptive, kPNGFilterAdaptive, kPNGFilterPaeth},
    {B_METADATA_KEEP, 1, 0, 1},
    {PNG_SETTING_ORIENTATION, 1, 0, 1},
};

TranslatorSettings& png_settings()
{
	static TranslatorSettings settings("PNG", kSettings, sizeof(kSettings) / sizeof(kSettings[0]));
	return settings;
}
