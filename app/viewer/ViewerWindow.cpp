/*
 * Hosts the one ViewerView and fits the window's size, place and title to its picture. A path
 * arrives through the constructor or UpdateImage, is copied to gCurrentImagePath and loaded by the
 * view; ResizeImage then reads the result back from the view. Viewer commands that reach the
 * window are passed on to the view.
 */
#include "ViewerWindow.h"

#include "TranslatorSavePanel.h"
#include "ViewerGeometry.h"
#include "ViewerGlobals.h"
#include "ViewerView.h"

#include "MessageCodes.h"

#include <PrefsStorage.h>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <Screen.h>

#include <algorithm>
#include <cstring>

namespace {

const BRect kFirstFrame(0, 0, 298, 75);
const bigtime_t kViewerPulseRate = 50000; // 20 pulses a second

// Cuts a source that is too long to size - 1 bytes and always terminates it; size must be at least
// 1.
void CopyPath(char* target, size_t size, const char* source)
{
	size_t length = std::min(strlen(source), size - 1);
	memcpy(target, source, length);
	target[length] = '\0';
}

} // namespace

ViewerWindow::ViewerWindow(FilterListView* activeList, char* path)
    : BWindow(kFirstFrame, "Quernix Viewer", B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
{
	// The run the last viewer ended is over: this one previews again.
	gPreviewEnding = false;
	CopyPath(gCurrentImagePath, sizeof(gCurrentImagePath), path);
	fView = new ViewerView(Bounds(), activeList, path);
	AddChild(fView);
	// Both targets are set after AddChild, since a messenger needs the view to belong to a looper.
	fView->SavePanel()->SetTarget(BMessenger(fView));
	fView->PopUpMenu()->SetTargetForItems(fView);
	ResizeImage();
	SetPulseRate(kViewerPulseRate);
	Show();
}

ViewerWindow::~ViewerWindow()
{
	Hide();
	// Removing the view first hands it back to this destructor, so BWindow does not delete it a
	// second time.
	RemoveChild(fView);
	delete fView;
}

void ViewerWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kViewerPreview:
	case kViewerReset:
	case kViewerResizeToOriginal:
	case kViewerSaveImage:
	case kViewerSavePanelConfirmed:
		fView->MessageReceived(message);
		break;
	case B_COPY_TARGET:
		ActionCopy(message);
		break;
	default:
		BWindow::MessageReceived(message);
		break;
	}
}

void ViewerWindow::Quit()
{
	// Must come first: the preview thread uses the view, which goes away with the window.
	// BWindow::Quit comes last because it destroys this object.
	EndPreview();
	be_app->PostMessage(kViewerWindowClosed);
	BWindow::Quit();
}

void ViewerWindow::UpdateImage(char* path)
{
	if (!Lock())
		return;
	Hide();
	if (strcmp(path, gCurrentImagePath) != 0) {
		ResizeTo(kFirstFrame.right, kFirstFrame.bottom);
		// The old selection's coordinates belong to the picture being replaced.
		fView->SetSelection(BRect(0, 0, 0, 0));
		CopyPath(gCurrentImagePath, sizeof(gCurrentImagePath), path);
		fView->LoadImage(path);
		ResizeImage();
		Show();
	}
	Unlock();
}

void ViewerWindow::ResizeImage()
{
	BRect image = fView->ImageRect();
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	ResizeTo(image.right, image.bottom + kControlBarHeight);
	if (fView->Bitmap() == nullptr) {
		SetTitle("[not an image]");
	} else {
		const char* slash = strrchr(gCurrentImagePath, '/');
		CopyPath(gWindowTitle, sizeof(gWindowTitle),
		         slash != nullptr ? slash + 1 : gCurrentImagePath);
		SetTitle(gWindowTitle);
	}
	MoveTo(CenteredPlace(screen, image.right - image.left, image.bottom - image.top));
	if (gPrefs == nullptr || !gPrefs->ResizeImageViewer.value)
		return;
	BRect frame = Frame();
	MoveTo(5, 23);
	// A right edge of 1200 on a screen ending at 1023 gives 1023 - 1200 - 5 = -182. An edge that
	// fits gives 0, so this step only ever shrinks the window.
	float dx = frame.right > screen.right ? screen.right - frame.right - 5 : 0;
	float dy = frame.bottom > screen.bottom ? screen.bottom - frame.bottom - 5 : 0;
	ResizeBy(dx, dy);
	frame = Frame();
	MoveTo(CenteredPlace(screen, frame.right - frame.left, frame.bottom - frame.top));
}
