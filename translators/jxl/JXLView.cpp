/*
 * Builds the settings panel from controls tied to setting indexes, with slider ranges matching
 * those in the settings table.
 */
#include "JXLView.h"

#include "JXLSettings.h"

JXLView::JXLView(BRect frame)
    : TranslatorSettingsView(frame, "JPEG XL images", "Written with libjxl", jxl_settings())
{
	AddSlider(kJXLQuality, "quality", "Quality (100: lossless)", 0, 100, "Smaller", "Better");
	AddSlider(kJXLEffort, "effort", "Encoder effort", 1, 9, "Faster", "Smaller");
	AddKeepMetadataCheckBox(kJXLKeepMetadata);
	FinishLayout();
}
