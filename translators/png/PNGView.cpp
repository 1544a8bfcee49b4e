/*
 * Builds the PNG settings panel: the constructor ties each control to the index of its setting,
 * then calls FinishLayout once they are all added.
 */
#include "PNGView.h"

#include "PNGSettings.h"

#include <png.h>
PNGView::PNGView(BRect frame)
    : TranslatorSettingsView(frame, "PNG images", "Written with libpng " PNG_LIBPNG_VER_STRING,
                             png_settings())
{
	AddSlider(kPNGCompression, "compression", "Compression", 0, 9, "Faster", "Smaller");
	AddCheckBox(kPNGInterlace, "interlace", "Interlaced (Adam7)");
	// Labels and values pair up by position, so both lists must change together.
	AddChoice(kPNGFilter, "filter", "Row filter:",
	          {"Adaptive (smallest files)", "None (fastest)", "Sub", "Up", "Average", "Paeth"},
	          {kPNGFilterAdaptive, kPNGFilterNone, kPNGFilterSub, kPNGFilterUp, kPNGFilterAverage,
	           kPNGFilterPaeth});
	AddKeepMetadataCheckBox(kPNGKeepMetadata);
	AddTurnUprightCheckBox(kPNGOrientation);
	FinishLayout();
}
