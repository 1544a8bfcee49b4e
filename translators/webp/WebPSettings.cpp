/*
 * Builds the shared settings object once; table rows follow the enum order, and the count matches
 * them.
 */
#include "WebPSettings.h"

static const TranslatorSettings::Setting kSettings[] = {
    {WEBP_SETTING_QUALITY, 80, 0, 100},
    {WEBP_SETTING_LOSSLESS, 0, 0, 1},
    {B_METADATA_KEEP, 1, 0, 1},
    {WEBP_SETTING_ORIENTATION, 1, 0, 1},
};

TranslatorSettings& webp_settings()
{
	static TranslatorSettings settings("WebP", kSettings, 4);
	return settings;
}
