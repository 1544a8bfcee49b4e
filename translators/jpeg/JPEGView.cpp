/*
 * Builds the settings view from controls that are each tied to a setting by its index in the JPEG
 * settings. The layout is finished only after the last control has been added.
 */
#include "JPEGView.h"

#include "JPEGSettings.h"

JPEGView::JPEGView(BRect frame)
    : TranslatorSettingsView(frame, "JPEG images", "Written with libjpeg-turbo", jpeg_settings())
{
	AddSlider(kJPEGQuality, "quality", "Quality", 1, 100, "Smaller", "Better");
	AddCheckBox(kJPEGProgressive, "progressive", "Progressive");
	// Labels and values are matched by position, so both lists must keep the same order.
	AddChoice(kJPEGSubsampling, "subsampling",
	          "Colour detail:", {"Full (4:4:4)", "Half across (4:2:2)", "Quarter (4:2:0)"},
	          {kSubsampling444, kSubsampling422, kSubsampling420});
	AddTurnUprightCheckBox(kJPEGOrientation);
	AddKeepMetadataCheckBox(kJPEGKeepMetadata);
	FinishLayout();
}
