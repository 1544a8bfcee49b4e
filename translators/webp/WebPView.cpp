/*
 * Builds the settings controls, each tied to its setting by index; FinishLayout comes after the
 * last one.
 */
#include "WebPView.h"

#include "WebPSettings.h"

WebPView::WebPView(BRect frame)
    : TranslatorSettingsView(frame, "WebP images", "Written with libwebp", webp_settings())
{
	AddSlider(kWebPQuality, "quality", "Quality", 0, 100, "Smaller", "Better");
	AddCheckBox(kWebPLossless, "lossless", "Lossless");
	AddKeepMetadataCheckBox(kWebPKeepMetadata);
	AddTurnUprightCheckBox(kWebPOrientation);
	FinishLayout();
}
