/*
 * Builds the settings view with one check box, tied to the dither setting by its index.
 */
#include "GIFView.h"

#include "GIFSettings.h"

GIFView::GIFView(BRect frame)
    : TranslatorSettingsView(frame, "GIF images", "Palettes made with libimagequant",
                             gif_settings())
{
	AddCheckBox(kGIFDither, "dither", "Dither pictures of many colours");
	FinishLayout();
}
