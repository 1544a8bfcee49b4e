/*
 * Keeps the quality and metadata settings in an object built on first use.
 */
#include "HEIFSettings.h"

// The order must match the enum in the header, whose values are the indices.
static const TranslatorSettings::Setting kSettings[] = {
    {HEIF_SETTING_QUALITY, 75, 0, 100},
    {B_METADATA_KEEP, 1, 0, 1},
};

TranslatorSettings& heif_settings()
{
	static TranslatorSettings settings("HEIF", kSettings, 2);
	return settings;
}
