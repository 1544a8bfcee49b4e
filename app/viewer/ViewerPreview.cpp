// The viewer's preview: the active filter chain run over the current image in a thread of its
// own, drawn after every filter, cancelled between two filters; and Reset, which reloads the
// file. The thread works on a copy of the picture it started with: a new file or Reset in the
// meantime replaces the viewer's picture, and the run then stops without touching it. Closing
// the viewer stops the run and waits for the thread.
#include "ViewerView.h"

#include "FilterListView.h"
#include "ViewerGlobals.h"

#include <FilterHost.h>

#include <Bitmap.h>
#include <Button.h>
#include <StatusBar.h>
#include <Window.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const bigtime_t kLockPatience = 20000;

int32 PreviewThread(void* view)
{
	static_cast<ViewerView*>(view)->Process();
	return 0;
}

// A B_RGB32 copy of a picture's pixel bytes.
BBitmap* CopyOf(const BBitmap* source)
{
	auto* copy = new BBitmap(source->Bounds(), B_RGB32);
	if (copy->InitCheck() != B_OK) {
		delete copy;
		return nullptr;
	}
	memcpy(copy->Bits(), source->Bits(), std::min(source->BitsLength(), copy->BitsLength()));
	return copy;
}

} // namespace

void ViewerView::StartOrCancelPreview()
{
	if (gPreviewEnding)
		return;
	if (gPreviewInProgress) {
		fPreviewButton->SetEnabled(false);
		gPreviewInProgress = false;
		return;
	}
	fPreviewButton->SetLabel("Cancel");
	gPreviewInProgress = true;
	gPreviewThreadID = spawn_thread(PreviewThread, "PreviewThread", B_NORMAL_PRIORITY, this);
	resume_thread(gPreviewThreadID);
}

bool ViewerView::LockUnlessClosing(const BMessenger& target)
{
	while (!gPreviewEnding) {
		status_t status = target.LockTargetWithTimeout(kLockPatience);
		if (status == B_OK)
			return true;
		if (status != B_TIMED_OUT)
			return false;
	}
	return false;
}

void ViewerView::Process()
{
	BMessenger viewer(Window());
	BMessenger list(fActiveList);
	int32 count = 0;
	if (fActiveList != nullptr && LockUnlessClosing(list)) {
		count = fActiveList->CountItems();
		fActiveList->Window()->Unlock();
	}
	if (!LockUnlessClosing(viewer)) {
		gPreviewInProgress = false;
		return;
	}
	fStatusBar->SetText("processing");
	fStatusBar->SetMaxValue(count);
	uint32 generation = fGeneration;
	BBitmap* working = fBitmap != nullptr ? CopyOf(fBitmap) : nullptr;
	// Read under the lock, so a cancel seen by the button is seen here before the next filter.
	bool proceed = gPreviewInProgress;
	Window()->Unlock();

	bool closing = false;
	for (int32 i = 0; i < count && working != nullptr && proceed; i++) {
		std::string name;
		if (LockUnlessClosing(list)) {
			if (i < fActiveList->CountItems())
				name = fActiveList->EntryText(i);
			fActiveList->Window()->Unlock();
		}
		int32 slot = name.empty() ? -1 : FindFilter(name.c_str());
		BBitmap* out = nullptr;
		if (slot >= 0)
			gExternalFilters[slot]->Process(working, &out);
		if (!LockUnlessClosing(viewer)) {
			delete out;
			closing = true;
			break;
		}
		if (out != nullptr && generation == fGeneration) {
			DrawBitmap(out, out->Bounds(), ImageArea());
			Sync();
			delete fBitmap;
			fBitmap = CopyOf(out);
		}
		char text[32];
		snprintf(text, sizeof(text), "%ld applied", (long)(i + 1));
		fStatusBar->SetText(text);
		fStatusBar->Update((float)(i + 1) - fStatusBar->CurrentValue());
		proceed = gPreviewInProgress && generation == fGeneration;
		Window()->Unlock();
		if (out != nullptr) {
			delete working;
			working = out;
		}
	}
	delete working;
	if (!closing && LockUnlessClosing(viewer)) {
		PreviewDone();
		Window()->Unlock();
	} else {
		gPreviewInProgress = false;
	}
}

void ViewerView::PreviewDone()
{
	fStatusBar->Reset();
	fStatusBar->SetText("ready");
	fPreviewButton->SetLabel("Preview");
	fPreviewButton->SetEnabled(true);
	// Cleared under the lock, so that a press of the button never sees a run that is over.
	gPreviewInProgress = false;
}

void EndPreview()
{
	gPreviewEnding = true;
	gPreviewInProgress = false;
	if (gPreviewThreadID >= 0) {
		status_t result = B_OK;
		wait_for_thread(gPreviewThreadID, &result);
	}
}

void ViewerView::Reset()
{
	ReplaceBitmap(LoadPicture(gCurrentImagePath));
	Invalidate();
}
