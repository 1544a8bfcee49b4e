/*
 * Holds the BMP translator's one setting, built on first use.
 */
#include "BMPSettings.h"

// The range admits values such as 16, which the writer treats like 0.
static const TranslatorSettings::Setting kSettings[] = {
    {BMP_SETTING_BITS, 0, 0, 32},
};

TranslatorSettings& bmp_settings()
{
	static TranslatorSettings settings("BMP", kSettings, 1);
	return settings;
}
