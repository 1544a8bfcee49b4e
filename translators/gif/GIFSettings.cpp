/*
 * Keeps the translator's one setting in an object built on the first call of gif_settings.
 */
#include "GIFSettings.h"

// Entries stand in the order of the enum in the header, whose values serve as indices.
static const TranslatorSettings::Setting kSettings[] = {
    {GIF_SETTING_DITHER, 1, 0, 1},
};

TranslatorSettings& gif_settings()
{
	static TranslatorSettings settings("GIF", kSettings, 1);
	return settings;
}
