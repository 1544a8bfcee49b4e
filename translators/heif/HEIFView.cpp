/*
 * Lays out the HEIF settings' controls, each tied to its setting by index, with FinishLayout last.
 */
#include "HEIFView.h"

#include "HEIFSettings.h"

HEIFView::HEIFView(BRect frame)
    : TranslatorSettingsView(frame, "HEIF images", "Written with libheif (x265)", heif_settings())
{
	AddSlider(kHEIFQuality, "quality", "Quality (100: lossless)", 0, 100, "Smaller", "Better");
	AddKeepMetadataCheckBox(kHEIFKeepMetadata);
	FinishLayout();
}
