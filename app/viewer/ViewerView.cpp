// The viewer's view: building it, loading a picture, drawing, the readouts, the rubber-band
// selection with its marching outline, and the dispatch of its commands.
#include "ViewerView.h"

#include "TranslatorSavePanel.h"
#include "ViewerGeometry.h"
#include "ViewerGlobals.h"
#include "ViewerWindow.h"

#include <Bitmap.h>
#include <Button.h>
#include <Entry.h>
#include <FirstFrame.h>
#include <MenuItem.h>
#include <Message.h>
#include <MimeType.h>
#include <NodeInfo.h>
#include <Path.h>
#include <PictureMetadata.h>
#include <PopUpMenu.h>
#include <SRGBConverter.h>
#include <StatusBar.h>
#include <TranslationUtils.h>
#include <Window.h>

#include <cstdio>

namespace {

const rgb_color kBarGrey = {216, 216, 216, 255};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kOutlineBlue = {0, 0, 240, 255};
const pattern kOutlineA = {{0xc7, 0x8f, 0x1f, 0x3e, 0x7c, 0xf8, 0xf1, 0xe3}};
const pattern kOutlineB = {{0x3e, 0x7c, 0xf8, 0xf1, 0xe3, 0xc7, 0x8f, 0x1f}};
const float kReadoutFontSize = 10;
const float kNoImageFontSize = 28;

// The marching outline's pace: process-wide, never reset per image.
int32 sOutlinePulses = 0;
// 0 means kOutlineA is stroked next, 1 means kOutlineB.
int32 sOutlinePhase = 0;

} // namespace

ViewerView::ViewerView(BRect frame, FilterListView* activeList, char* path)
    : BView(frame, "ViewerView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED | B_FRAME_EVENTS),
      fActiveList(activeList), fLoadSemaphore(create_sem(1, "fLoadSemaphore"))
{
	SetViewColor(kBarGrey);
	SetLowColor(kBarGrey);
	SetHighColor(kBlack);
	// Needs fLoadSemaphore, which the initializer list has already created.
	LoadImage(path);

	BRect bounds = Bounds();
	float r = bounds.right;
	float b = bounds.bottom;
	fPreviewButton = new BButton(BRect(r - 86, b, r - 13, b), "PreviewButton", "Preview",
	                             new BMessage(kViewerPreview));
	fResetButton = new BButton(BRect(r - 159, b, r - 86, b), "ResetButton", "Reset",
	                           new BMessage(kViewerReset));
	fPreviewButton->SetFontSize(10);
	fResetButton->SetFontSize(10);
	fStatusBar = new BStatusBar(BRect(r - 232, b, r - 159, b), "StatusBar", "");
	fStatusBar->SetBarHeight(8);
	fStatusBar->SetText("ready");
	AddChild(fPreviewButton);
	AddChild(fResetButton);
	AddChild(fStatusBar);

	// The window aims the panel and the menu at this view once it is attached.
	BMessage saveMessage(kViewerSavePanelConfirmed);
	fSavePanel = std::make_unique<TranslatorSavePanel>("TranslatorSavePanel", nullptr, nullptr, 0,
	                                                   false, &saveMessage, nullptr, false, true);

	fPopUpMenu = new BPopUpMenu("Menu", false, false);
	fPopUpMenu->AddItem(new BMenuItem("Save", new BMessage(kViewerSaveImage)));
	fPopUpMenu->AddItem(
	    new BMenuItem("Resize to Original Size", new BMessage(kViewerResizeToOriginal)));
}

// The buttons and the status bar are children, which BView deletes itself. The pop-up menu was
// never added to the view, so it is deleted here.
ViewerView::~ViewerView()
{
	delete fBitmap;
	delete fPopUpMenu;
	delete_sem(fLoadSemaphore);
}

// Raises fLoading only for the time of the load and does not hold the semaphore meanwhile, so Draw
// and FrameResized skip the picture instead of waiting for it. If the load fails, fBitmap is null
// and fImageRect keeps its former value, which still gives the window a size.
void ViewerView::LoadImage(char* path)
{
	fIsVideo = false;
	BEntry entry(path, true);
	BPath resolved;
	if (entry.GetPath(&resolved) == B_OK) {
		char type[B_MIME_TYPE_LENGTH] = {};
		BNode node(&entry);
		BNodeInfo info(&node);
		// A file without a readable type counts as a picture. The answer stays in fIsVideo because
		// Reset calls LoadPicture without coming through here.
		if (info.GetType(type) == B_OK)
			fIsVideo = BMimeType("video").Contains(type);
	}
	acquire_sem(fLoadSemaphore);
	fLoading = true;
	release_sem(fLoadSemaphore);
	ReplaceBitmap(LoadPicture(path));
	if (fBitmap != nullptr)
		fImageRect = fBitmap->Bounds();
	acquire_sem(fLoadSemaphore);
	fLoading = false;
	release_sem(fLoadSemaphore);
}

// Returns a bitmap the caller owns, or null if nothing could be read. The metadata is emptied
// first, so a video or a failed load does not inherit that of the picture before it.
BBitmap* ViewerView::LoadPicture(const char* path)
{
	fMetadata.MakeEmpty();
	if (fIsVideo) {
		BBitmap* frame = nullptr;
		GetFirstFrameVideo(path, &frame);
		return frame;
	}
	// The picture is shown, previewed, saved and dragged out in sRGB, the screen's space: its
	// profile is applied once here, and the rest of its metadata goes with what is saved.
	BBitmap* bitmap = BTranslationUtils::GetBitmapFile(path, nullptr, &fMetadata);
	PictureMetadata metadata = PictureMetadata::From(&fMetadata);
	if (bitmap != nullptr && !metadata.icc.empty() &&
	    SRGBConverter::ConvertBitmap(bitmap, metadata.icc) == B_OK) {
		// The pixels no longer match the old profile, so it must not be saved with them. When the
		// conversion fails, the profile stays in fMetadata, as it still describes the pixels.
		metadata.icc.clear();
		metadata.ReplaceIn(&fMetadata);
	}
	return bitmap;
}

// Takes ownership of bitmap, which may be null. The count goes up even then, so a failed reload
// also stops a preview run. Process sets fBitmap directly for its own results, since going through
// here would make the run cancel itself.
void ViewerView::ReplaceBitmap(BBitmap* bitmap)
{
	fGeneration++;
	delete fBitmap;
	fBitmap = bitmap;
}

BRect ViewerView::ImageArea() const
{
	return ImageAreaOf(Frame());
}

BRect ViewerView::ControlBar() const
{
	BRect frame = Frame();
	return BRect(0, frame.bottom - kControlBarHeight, frame.right, frame.bottom);
}

float ViewerView::ScaleX() const
{
	return ReadoutScaleX(fImageRect, Frame());
}

float ViewerView::ScaleY() const
{
	return ReadoutScaleY(fImageRect, Frame());
}

BRect ViewerView::SpanFromAnchor(BPoint p) const
{
	return SelectionSpan(fAnchor, p, Frame());
}

void ViewerView::Draw(BRect updateRect)
{
	(void)updateRect;
	// Held until the drawing is done, so that fLoading cannot be raised halfway through.
	if (acquire_sem(fLoadSemaphore) != B_OK)
		return;
	if (fLoading) {
		release_sem(fLoadSemaphore);
		return;
	}
	if (fBitmap == nullptr) {
		SetFontSize(kNoImageFontSize);
		SetHighColor(kBlack);
		DrawString("Could not open image!", BPoint(7, 40));
	} else {
		SetFontSize(kReadoutFontSize);
		DrawBitmapAsync(fBitmap, fImageRect, ImageArea());
	}
	SetHighColor(kBarGrey);
	// The bar is filled before the readouts are drawn, because they lie on it and would be painted
	// over.
	FillRect(ControlBar());
	SetHighColor(kBlack);
	DrawPointerReadout();
	if (fBitmap != nullptr)
		DrawSelectionReadout();
	// DrawBitmapAsync returns before the bitmap has been drawn; the Sync waits for that while
	// fBitmap still exists.
	Sync();
	release_sem(fLoadSemaphore);
}

// Polls the mouse instead of waiting for an event. Pulse invalidates the control bar, so this runs
// again with each redraw, and a press of the secondary or tertiary button is noticed here too and
// opens the menu. With the pointer outside the image area the freshly filled bar stays without
// this readout.
void ViewerView::DrawPointerReadout()
{
	BRect frame = Frame();
	BPoint p;
	uint32 buttons = 0;
	GetMouse(&p, &buttons, true);
	if (p.x < frame.left || p.x > frame.right || p.y < frame.top ||
	    p.y > frame.bottom - kControlBarHeight)
		return;
	if (fBitmap != nullptr) {
		BPoint pixel = PointerPixel(p, fImageRect, frame);
		char text[64];
		// PointerPixel counts from 0 and the readout from 1, so the leftmost pixel shows as x=1.
		snprintf(text, sizeof(text), "x=%ld y=%ld", (long)pixel.x + 1, (long)pixel.y + 1);
		SetFontSize(kReadoutFontSize);
		SetHighColor(kBlack);
		DrawString(text, BPoint(5, frame.bottom - 10));
	}
	if (buttons == B_SECONDARY_MOUSE_BUTTON || buttons == B_TERTIARY_MOUSE_BUTTON)
		fPopUpMenu->Go(ConvertToScreen(p), true, true);
}

void ViewerView::DrawSelectionReadout()
{
	BRect frame = Frame();
	float sx = ScaleX();
	float sy = ScaleY();
	char text[96];
	// The position counts from 1 but the size is the distance between the edges: the initial
	// selection, all zeros, reads "x=1 y=1 w=0 h=0".
	snprintf(text, sizeof(text), "x=%d y=%d w=%d h=%d", (int)(fSelection.left * sx) + 1,
	         (int)(fSelection.top * sy) + 1, (int)((fSelection.right - fSelection.left) * sx),
	         (int)((fSelection.bottom - fSelection.top) * sy));
	SetFontSize(kReadoutFontSize);
	SetHighColor(kBlack);
	DrawString(text, BPoint(5, frame.bottom));
}

void ViewerView::FrameResized(float width, float height)
{
	if (acquire_sem(fLoadSemaphore) == B_OK) {
		if (!fLoading) {
			if (fBitmap != nullptr)
				DrawBitmapAsync(fBitmap, fImageRect, BRect(0, 0, width - 1, height - 24));
			SetHighColor(kBarGrey);
			FillRect(ControlBar());
			if (fBitmap != nullptr)
				DrawSelectionReadout();
			Sync();
		}
		release_sem(fLoadSemaphore);
	}
	BRect frame = Frame();
	BRect preview = fPreviewButton->Frame();
	float bw = (float)(int)(preview.right - preview.left);
	float y = frame.bottom - (preview.bottom - preview.top - 1);
	// The controls are placed from the right edge by the button's width. For a right edge of 500
	// and a width of 73, Preview goes to 414, Reset to 341 and the status bar to 264.
	fPreviewButton->MoveTo(frame.right - bw - 13, y);
	fResetButton->MoveTo(frame.right - 2 * bw - 13, y);
	fStatusBar->MoveTo(frame.right - 3 * bw - 17, y);
	BView::FrameResized(width, height);
}

void ViewerView::MouseDown(BPoint where)
{
	BRect frame = Frame();
	if (where.y >= frame.bottom - kControlBarHeight)
		return;
	// StartedDrag blocks until the pointer moves or the buttons are up. If they come up first it
	// returns false, and the GetMouse below then normally finds no button, so a plain click inside
	// leaves the selection alone.
	if (!fNoSelectionYet && fSelectionDone && fSelection.Contains(where) && fBitmap != nullptr &&
	    StartedDrag(where)) {
		// The release that ends the drag comes back here; it is no selection's.
		fButtons = 0;
		BView::MouseDown(where);
		return;
	}
	BPoint p;
	uint32 buttons = 0;
	GetMouse(&p, &buttons, true);
	if (buttons == B_PRIMARY_MOUSE_BUTTON) {
		// From here Pulse follows the pointer and grows the band from fAnchor, until MouseUp sets
		// this flag again.
		fSelectionDone = false;
		fAnchor = where;
		fNoSelectionYet = false;
	}
	fButtons = buttons;
	BView::MouseDown(where);
}

// Finishes a selection only if MouseDown recorded a primary press in fButtons and that button is
// now up. The old outline is invalidated before fSelection changes, as its place would otherwise
// be lost.
void ViewerView::MouseUp(BPoint where)
{
	BPoint p;
	uint32 buttons = 0;
	GetMouse(&p, &buttons, true);
	if (buttons != B_PRIMARY_MOUSE_BUTTON && fButtons == B_PRIMARY_MOUSE_BUTTON &&
	    fBitmap != nullptr) {
		fSelectionDone = true;
		Invalidate(fSelection);
		fSelection = SpanFromAnchor(where);
		SetHighColor(kOutlineBlue);
		StrokeRect(fSelection, kOutlineA);
	}
	BView::MouseUp(where);
}

// Invalidates four thin strips instead of the whole rectangle, so that moving the band does not
// redraw the picture inside it.
void ViewerView::InvalidateOutline(BRect r)
{
	Invalidate(BRect(r.left, r.top, r.right, r.top + 1));
	Invalidate(BRect(r.left, r.bottom - 1, r.right, r.bottom));
	Invalidate(BRect(r.left, r.top, r.left + 1, r.bottom));
	Invalidate(BRect(r.right, r.top, r.right + 1, r.bottom));
}

// Does one of two jobs at each pulse: while a selection is being made it stretches the band to the
// pointer, and once it is finished it animates the outline. fSelection is updated as the band
// moves, so the readout follows it.
void ViewerView::Pulse()
{
	if (!fSelectionDone && fBitmap != nullptr) {
		BPoint p;
		uint32 buttons = 0;
		GetMouse(&p, &buttons, true);
		BRect r = SpanFromAnchor(p);
		if (r != fSelection)
			InvalidateOutline(fSelection);
		SetHighColor(kOutlineBlue);
		StrokeRect(r, kOutlineA);
		fSelection = r;
	} else if (fSelectionDone && fBitmap != nullptr) {
		sOutlinePulses++;
		SetHighColor(kOutlineBlue);
		// The pattern changes on every fourth pulse, which at the window's 50000 microsecond rate
		// is about five times a second.
		if (sOutlinePulses > 3) {
			if (sOutlinePhase == 0) {
				StrokeRect(fSelection, kOutlineA);
				sOutlinePhase = 1;
			} else {
				StrokeRect(fSelection, kOutlineB);
				sOutlinePhase = 0;
			}
			sOutlinePulses = 0;
		}
	}
	// This keeps the pointer readout current and lets DrawPointerReadout see the menu buttons,
	// even when the picture itself needs no redraw.
	Invalidate(ControlBar());
}

void ViewerView::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kViewerResizeToOriginal:
		ResizeToOriginal();
		break;
	case kViewerPreview:
		StartOrCancelPreview();
		break;
	case kViewerReset:
		Reset();
		break;
	case kViewerSaveImage:
		ShowSavePanel();
		break;
	case kViewerSavePanelConfirmed:
		SaveImage(message);
		break;
	default:
		BView::MessageReceived(message);
		break;
	}
}

void ViewerView::ResizeToOriginal()
{
	auto* window = dynamic_cast<ViewerWindow*>(Window());
	if (window == nullptr)
		return;
	// Hidden meanwhile, because ResizeImage may resize and move the window more than once.
	window->Hide();
	window->ResizeImage();
	window->Show();
}
