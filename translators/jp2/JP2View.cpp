/*
 * Lays out the JPEG 2000 settings' controls, each tied to its setting by an index from
 * JP2Settings.h, with FinishLayout after the last.
 */
#include "JP2View.h"

#include "JP2Settings.h"

JP2View::JP2View(BRect frame)
    : TranslatorSettingsView(frame, "JPEG 2000 images", "Written with OpenJPEG", jp2_settings())
{
	AddCheckBox(kJP2Lossless, "lossless", "Lossless");
	AddSlider(kJP2Quality, "quality", "Quality when not lossless", 1, 100, "Smaller", "Better");
	AddCheckBox(kJP2Codestream, "codestream", "Bare codestream (.j2k)");
	AddKeepMetadataCheckBox(kJP2KeepMetadata);
	FinishLayout();
}
