/*
 * Builds the settings controls; each compression label pairs by position with its value, and
 * FinishLayout comes after the last control.
 */
#include "TIFFView.h"

#include "TIFFSettings.h"

TIFFView::TIFFView(BRect frame)
    : TranslatorSettingsView(frame, "TIFF images", "Written with libtiff", tiff_settings())
{
	AddChoice(kTIFFCompression, "compression", "Compression:", {"None", "LZW", "Deflate (zlib)"},
	          {kTIFFNone, kTIFFLZW, kTIFFDeflate});
	AddKeepMetadataCheckBox(kTIFFKeepMetadata);
	FinishLayout();
}
