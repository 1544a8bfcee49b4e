/*
 * Shows the run-length setting as a check box; FinishLayout comes last.
 */
#include "TGAView.h"

#include "TGASettings.h"

TGAView::TGAView(BRect frame)
    : TranslatorSettingsView(frame, "TGA images", "32-bit with alpha", tga_settings())
{
	AddCheckBox(kTGARLE, "rle", "Run-length encoding");
	FinishLayout();
}
