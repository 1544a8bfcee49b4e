/*
 * Builds the sliders and the reset button from the stored factors and handles no messages itself.
 * No target is set, so the controls report to the window that holds the view. The window answers
 * by having SavePrefs store what the three sliders show.
 */
#include "FCView.h"

#include "ChromatuneSettings.h"
#include "FCWindow.h"

#include <Button.h>
#include <Message.h>
#include <Slider.h>

FCView::FCView(BRect frame, const char* name)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW | B_PULSE_NEEDED)
{
	// Comes first, because the factors it loads decide where the sliders below start.
	LoadPrefs();
	SetViewColor(216, 216, 216);
	fRed = MakeSlider(BRect(12, 10, 162, 45), "red", "Red component", red_fac,
	                  rgb_color{255, 5, 5, 55});
	fGreen = MakeSlider(BRect(12, 70, 162, 105), "green", "Green component", green_fac,
	                    rgb_color{5, 255, 5, 55});
	fBlue = MakeSlider(BRect(12, 130, 162, 165), "blue", "Blue component", blue_fac,
	                   rgb_color{5, 5, 255, 55});
	fNoChange =
	    new BButton(BRect(12, 190, 162, 200), "SetCenter", "No change", new BMessage(kNoChange));
	fNoChange->SetFontSize(10);
	AddChild(fNoChange);
}

BSlider* FCView::MakeSlider(BRect frame, const char* name, const char* label, float factor,
                            rgb_color fill)
{
	BSlider* slider =
	    new BSlider(frame, name, label, new BMessage(kFactorChanged), 0, 511, B_TRIANGLE_THUMB);
	// Stored factors outside the range still give a value the slider can show.
	slider->SetValue(factor >= 0 && factor <= 511 ? (int32)factor : (factor > 511 ? 511 : 0));
	slider->SetLimitLabels("Less", "More");
	slider->UseFillColor(true, &fill);
	AddChild(slider);
	return slider;
}
