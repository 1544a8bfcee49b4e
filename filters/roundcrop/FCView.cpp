/*
 * Offers a colour control for the background and paints the swatch itself. The control reports to
 * the window, which saves the colour and invalidates the swatch; Draw then fills it from
 * back_color and never asks the control.
 */
#include "FCView.h"

#include "FCWindow.h"
#include "RoundcropSettings.h"

#include <ColorControl.h>
#include <Message.h>
#include <StringView.h>

FCView::FCView(BRect frame, const char* name)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW | B_PULSE_NEEDED)
{
	LoadPrefs();
	SetViewColor(216, 216, 216);
	fLabel = new BStringView(BRect(5, 15, 90, 25), "Background Color", "Background Color");
	fLabel->SetHighColor(0, 0, 255);
	fLabel->SetFontSize(10);
	AddChild(fLabel);
	fColorSelector = new BColorControl(BPoint(5, 25), B_CELLS_32x8, 6, "Color Selector",
	                                   new BMessage(kColorChanged));
	fColorSelector->SetViewColor(216, 216, 216);
	// The control starts from the same back_color that Draw uses, so it and the swatch begin with
	// one colour.
	fColorSelector->SetValue(back_color);
	AddChild(fColorSelector);
}

// The window's code saves the colour into back_color before it invalidates the swatch.
void FCView::Draw(BRect update)
{
	rgb_color previous = HighColor();
	SetHighColor(back_color);
	FillRect(SwatchFrame());
	SetHighColor(previous);
	BView::Draw(update);
}
