#include "HEIFSettings.h"

static const TranslatorSettings::Setting kSettings[] = {
    {HEIF_SETTING_QUALITY, 75, 0, 100},
};

TranslatorSettings& heif_settings()
{
	static TranslatorSettings settings("HEIF", kSettings, 1);
	return settings;
}
