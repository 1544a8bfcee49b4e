/*
 * Gives the translator one shared settings object, built on first use from kSettings.
 */
#include "PPMSettings.h"

static const TranslatorSettings::Setting kSettings[] = {
    {PPM_SETTING_FORMAT, kPPMAuto, kPPMAuto, kPPMBitmap},
    {PPM_SETTING_ASCII, 0, 0, 1},
};

TranslatorSettings& ppm_settings()
{
	static TranslatorSettings settings("PPM", kSettings, 2);
	return settings;
}
