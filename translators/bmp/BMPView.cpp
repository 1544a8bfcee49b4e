/*
 * Builds the settings view with its single choice of pixel depth.
 */
#include "BMPView.h"

#include "BMPSettings.h"

BMPView::BMPView(BRect frame)
    : TranslatorSettingsView(frame, "BMP images", "Windows bitmaps, uncompressed", bmp_settings())
{
	// Labels and values pair up by position: "24 bits" stores 24.
	AddChoice(kBMPBits, "bits", "Pixels written:", {"24 bits, 32 with alpha", "24 bits", "32 bits"},
	          {0, 24, 32});
	FinishLayout();
}
