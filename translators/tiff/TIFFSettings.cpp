#include "TIFFSettings.h"

static const TranslatorSettings::Setting kSettings[] = {
    {TIFF_SETTING_COMPRESSION, kTIFFLZW, kTIFFNone, kTIFFDeflate},
};

TranslatorSettings& tiff_settings()
{
	static TranslatorSettings settings("TIFF", kSettings, 1);
	return settings;
}
