#include "Window.h"

#include "InputGlobals.h"
#include "MessageCodes.h"
#include "View.h"

#include <BatchConverter.h>
#include <ConversionGlobals.h>
#include <PrefsStorage.h>
#include <TemporaryFiles.h>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Screen.h>

#include <cstdio>
#include <unistd.h>

Window::Window(BRect frame)
    : BWindow(frame, "Quernix", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE,
              B_CURRENT_WORKSPACE)
{
	delete gPrefs;
	gPrefs = new PrefsStorage();
	fView = new View(Bounds());
	AddChild(fView);
	fView->LoadAllFilters();

	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	BPoint where = ClampToScreen(gPrefs->MainWindowTopLeft, frame.Width(), frame.Height(), screen);
	gPrefs->MainWindowTopLeft = where;
	fPlacedAt = where;
	MoveTo(where);
	SetPulseRate(200000);
	Show();
}

Window::~Window()
{
	// The view goes with its children, its filters and its add-ons.
	if (fView != nullptr) {
		RemoveChild(fView);
		delete fView;
		fView = nullptr;
	}
}

BPoint Window::ClampToScreen(BPoint where, float w, float h, BRect screen)
{
	if (where.x - 5 < screen.left)
		where.x = 5;
	if (where.x + w + 5 > screen.right)
		where.x = screen.right - w - 5;
	if (where.y - 23 < screen.top)
		where.y = 23;
	if (where.y + h + 5 > screen.bottom)
		where.y = screen.bottom - h - 5;
	return where;
}

BPoint Window::SnapTarget(BRect frame, BRect screen, bool* moved)
{
	BPoint target = frame.LeftTop();
	*moved = false;
	if (frame.top - 23 < 20 && frame.top != 23) {
		target.y = 23;
		*moved = true;
	}
	if (frame.left - 5 < 20 && frame.left != 5) {
		target.x = 5;
		*moved = true;
	}
	if (frame.bottom > screen.bottom - 30 && frame.bottom != screen.bottom - 5) {
		target.y = screen.bottom - 5 - (frame.bottom - frame.top);
		*moved = true;
	}
	if (frame.right > screen.right - 25 && frame.right != screen.right - 5) {
		target.x = screen.right - 5 - (frame.right - frame.left);
		*moved = true;
	}
	return target;
}

bool Window::Forwards(uint32 what)
{
	if ((what >= 129 && what <= 133) || what == 135 || (what >= 139 && what <= 150) ||
	    (what >= 162 && what <= 170) || what == 173 || (what >= 176 && what <= 187))
		return true;
	return what == B_PASTE || what == B_REFS_RECEIVED;
}

void Window::MessageReceived(BMessage* message)
{
	// A drop that no view took (one on the window's own area) still means the main view.
	bool drop = message->what == B_SIMPLE_DATA && message->WasDropped();
	if ((Forwards(message->what) || drop) && fView != nullptr) {
		fView->MessageReceived(message);
		return;
	}
	if (message->what == B_QUIT_REQUESTED) {
		QuitRequested();
		return;
	}
	BWindow::MessageReceived(message);
}

void Window::FrameMoved(BPoint where)
{
	// The move that placed the window at start-up is not the user's: it does not snap, and the
	// first drawing does not wait for it.
	bool placing = fPlacing && where == fPlacedAt;
	fPlacing = false;
	if (!placing && gPrefs != nullptr && gPrefs->SnapToScreenEdge.value) {
		bool moved = false;
		BPoint target = SnapTarget(Frame(), BScreen(B_MAIN_SCREEN_ID).Frame(), &moved);
		snooze(250000);
		BPoint mouse;
		uint32 buttons = 0;
		fView->GetMouse(&mouse, &buttons, false);
		if (buttons != B_PRIMARY_MOUSE_BUTTON && moved)
			MoveTo(target);
	}
	BWindow::FrameMoved(where);
}

bool Window::QuitRequested()
{
	// The application asks its windows once more when it quits; the work is done by then.
	if (fQuitAsked)
		return true;
	fQuitAsked = true;
	fView->SavePrefs();
	if (gConversionInProgress) {
		fView->CancelConversion();
		gConversionInProgress = false;
	}
	// A worker ends the picture in hand before it stops, seconds for a big one. Its outputs
	// are temporary files until complete, so nothing is lost by ending the process now.
	if (fView->Converter() != nullptr && fView->Converter()->HasWorkers()) {
		TemporaryFiles::RemoveTracked();
		fflush(nullptr);
		_exit(0);
	}
	// The reader is asked to stop rather than killed: it leaves at its next entry, and the view
	// waits for it before its lists go.
	if (gDirDropInProgress)
		gCancelFileDrop = true;
	fView->DeletePanels();
	if (be_app != nullptr)
		be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}
