/*
 * Holds the table of settings and hands out the one object built from it, created on the first
 * call.
 */
#include "JPEGSettings.h"

// Default, minimum and maximum follow each key. The rows must keep the order of the enum in the
// header, whose values index the snapshots.
static const TranslatorSettings::Setting kSettings[] = {
    {JPEG_SETTING_QUALITY, 90, 1, 100},
    {JPEG_SETTING_PROGRESSIVE, 0, 0, 1},
    {JPEG_SETTING_SUBSAMPLING, kSubsampling420, kSubsampling444, kSubsampling420},
    {JPEG_SETTING_ORIENTATION, 1, 0, 1},
    {B_METADATA_KEEP, 1, 0, 1},
};

TranslatorSettings& jpeg_settings()
{
	// The 5 is the number of rows in kSettings and must change with it.
	static TranslatorSettings settings("JPEG", kSettings, 5);
	return settings;
}
