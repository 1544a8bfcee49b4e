/*
 * Keeps one shared TGA settings object, built on the first call.
 */
#include "TGASettings.h"

static const TranslatorSettings::Setting kSettings[] = {
    {TGA_SETTING_RLE, 0, 0, 1},
};

TranslatorSettings& tga_settings()
{
	static TranslatorSettings settings("TGA", kSettings, 1);
	return settings;
}
