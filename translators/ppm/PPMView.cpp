/*
 * Builds the PPM settings panel: each control is bound to its setting's index, and FinishLayout
 * follows once both are added.
 */
#include "PPMView.h"

#include "PPMSettings.h"

PPMView::PPMView(BRect frame)
    : TranslatorSettingsView(frame, "PPM images", "Portable pixmaps, graymaps and bitmaps",
                             ppm_settings())
{
	AddChoice(kPPMFormat, "format", "Write as:",
	          {"PGM for grey, else PPM", "PPM (colour)", "PGM (grey)", "PBM (black and white)"},
	          {kPPMAuto, kPPMPixmap, kPPMGraymap, kPPMBitmap});
	AddCheckBox(kPPMAscii, "ascii", "Plain text");
	FinishLayout();
}
