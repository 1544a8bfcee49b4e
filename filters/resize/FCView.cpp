/*
 * Builds two number fields and a check box from fit_box. All three send the same kBoxChanged to
 * the window, which then has SavePrefs read every control again, so the message need not say which
 * one changed.
 */
#include "FCView.h"

#include "FCWindow.h"
#include "ResizeSettings.h"

#include <CheckBox.h>
#include <Message.h>
#include <TextControl.h>

#include <string>

FCView::FCView(BRect frame, const char* name)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW | B_PULSE_NEEDED)
{
	// Has to run before the controls are made, since they copy their first values from fit_box; it
	// also loads the position the window moves to.
	LoadPrefs();
	SetViewColor(216, 216, 216);
	fWidth = MakeSide(BRect(12, 10, 208, 30), "width", "Width", fit_box.width);
	fHeight = MakeSide(BRect(12, 40, 208, 60), "height", "Height", fit_box.height);
	fEnlarge = new BCheckBox(BRect(12, 72, 208, 90), "enlarge", "Enlarge smaller pictures",
	                         new BMessage(kBoxChanged));
	fEnlarge->SetValue(fit_box.enlarge ? B_CONTROL_ON : B_CONTROL_OFF);
	AddChild(fEnlarge);
}

BTextControl* FCView::MakeSide(BRect frame, const char* name, const char* label, int32 value)
{
	BTextControl* control = new BTextControl(frame, name, label, std::to_string(value).c_str(),
	                                         new BMessage(kBoxChanged));
	// Every key saves, so the next conversion uses what the field shows.
	control->SetModificationMessage(new BMessage(kBoxChanged));
	control->SetDivider(60);
	AddChild(control);
	return control;
}
