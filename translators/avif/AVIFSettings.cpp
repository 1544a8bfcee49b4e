/*
 * Holds the translator's settings in one object, built on the first call.
 */
#include "AVIFSettings.h"

// Key, default, minimum, maximum; the rows follow the header's enum, whose values index a
// snapshot.
static const TranslatorSettings::Setting kSettings[] = {
    {AVIF_SETTING_QUALITY, 60, 0, 100},
    {AVIF_SETTING_SPEED, 6, 0, 10},
    {B_METADATA_KEEP, 1, 0, 1},
};

TranslatorSettings& avif_settings()
{
	static TranslatorSettings settings("AVIF", kSettings, 3);
	return settings;
}
