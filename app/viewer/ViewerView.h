// The viewer's one view: the picture stretched over the image area, the control bar below it
// with the pointer and selection readouts and the Preview and Reset buttons, the rubber-band
// selection with its marching outline, the pop-up menu, the preview run, saving and dragging
// the selection out.
#pragma once

#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <View.h>

#include <atomic>
#include <memory>
#include <string>

class BBitmap;
class BButton;
class BPopUpMenu;
class BStatusBar;
class FilterListView;
class TranslatorSavePanel;

class ViewerView : public BView {
public:
	ViewerView(BRect frame, FilterListView* activeList, char* path);
	~ViewerView() override;

	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;
	void Pulse() override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MessageReceived(BMessage* message) override;

	// Replaces the current image by the file at path (a video shows its first frame).
	void LoadImage(char* path);
	// One preview run, in the preview thread.
	void Process();
	void SaveImage(BMessage* message);
	// Draws the selected part of the current image into *bitmap, at its own size.
	void CropForDrag(BBitmap** bitmap);
	// A bitmap for CropForDrag: the selection's size, accepting views.
	BBitmap* NewDragBitmap() const;

	const BBitmap* Bitmap() const { return fBitmap; }
	BRect ImageRect() const { return fImageRect; }
	BRect Selection() const { return fSelection; }
	void SetSelection(BRect selection) { fSelection = selection; }
	BPopUpMenu* PopUpMenu() const { return fPopUpMenu; }
	TranslatorSavePanel* SavePanel() const { return fSavePanel.get(); }
	BButton* PreviewButton() const { return fPreviewButton; }
	BStatusBar* StatusBar() const { return fStatusBar; }

private:
	BRect ImageArea() const;
	BRect ControlBar() const;
	// The view-to-image scale of the readouts.
	float ScaleX() const;
	float ScaleY() const;
	// The rectangle from the anchor to p, kept out of the control bar.
	BRect SpanFromAnchor(BPoint p) const;
	void DrawPointerReadout();
	void DrawSelectionReadout();
	void InvalidateOutline(BRect rect);
	void ResizeToOriginal();
	void ShowSavePanel();
	std::string SaveFolder() const;
	void StartOrCancelPreview();
	void Reset();
	// A new picture replaces the current one (window locked); a preview run that started on the
	// old one then stops and keeps its results to itself.
	void ReplaceBitmap(BBitmap* bitmap);
	// The idle look of the preview controls (window locked); the run is over.
	void PreviewDone();
	// Locks the target unless the run is ended meanwhile, which the lock would wait for.
	bool LockUnlessClosing(const BMessenger& target);
	// Starts the drag-out when the pointer moves before the button goes up.
	bool StartedDrag(BPoint where);
	BMessage DragMessageFor(BPoint where);
	BBitmap* LoadPicture(const char* path);

	BBitmap* fBitmap = nullptr;
	// The loaded picture's EXIF, XMP and IPTC, for saving; its pixels are sRGB already.
	BMessage fMetadata;
	BButton* fPreviewButton = nullptr;
	BButton* fResetButton = nullptr;
	BStatusBar* fStatusBar = nullptr;
	BPopUpMenu* fPopUpMenu = nullptr;
	std::unique_ptr<TranslatorSavePanel> fSavePanel;
	BRect fSelection = BRect(0, 0, 0, 0);
	BRect fImageRect = BRect(0, 0, 298, 75);
	bool fIsVideo = false;
	BPoint fAnchor;
	uint32 fButtons = 0;
	FilterListView* fActiveList;
	bool fNoSelectionYet = true;
	bool fSelectionDone = true;
	bool fLoading = false;
	sem_id fLoadSemaphore;

	// Counts the pictures put in place, so that a preview run sees when its picture was
	// replaced under it (a new file, Reset).
	std::atomic<uint32> fGeneration{0};
};
