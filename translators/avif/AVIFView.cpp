/*
 * Builds the settings view, tying each control to its setting by enum index.
 */
#include "AVIFView.h"

#include "AVIFSettings.h"

AVIFView::AVIFView(BRect frame)
    : TranslatorSettingsView(frame, "AVIF images", "Written with libavif (aom)", avif_settings())
{
	// The slider ranges repeat the limits in kSettings and must change together with them.
	AddSlider(kAVIFQuality, "quality", "Quality (100: lossless)", 0, 100, "Smaller", "Better");
	AddSlider(kAVIFSpeed, "speed", "Encoder speed", 0, 10, "Smaller", "Faster");
	AddKeepMetadataCheckBox(kAVIFKeepMetadata);
	FinishLayout();
}
