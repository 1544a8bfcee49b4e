// The main view's pulse: the Configure button, the thumbnail of an emptied list and the status
// bar texts, each rewritten only when the number it shows changes.
#include "View.h"

#include "FilterListView.h"
#include "ImageListView.h"

#include <BatchConverter.h>
#include <ConversionGlobals.h>

#include <Bitmap.h>
#include <Button.h>
#include <OS.h>
#include <StatusBar.h>
#include <StringView.h>
#include <Window.h>

#include <cstdio>

void View::Pulse()
{
	fConfigureButton->SetEnabled(fActiveList->IsFocus());

	if (fImageList->IsEmpty()) {
		// Clearing the pointer makes the deletion and the redraw happen once, not at every pulse
		// while the list stays empty.
		if (fThumbnail != nullptr) {
			delete fThumbnail;
			fThumbnail = nullptr;
			Invalidate(ThumbnailFrame());
		}
		for (BStringView* label : fStatistics) {
			// Hide calls nest, so hiding a label again at every pulse would take as many Show
			// calls to undo.
			if (!label->IsHidden())
				label->Hide();
		}
	}

	char text[64];
	if (gConversionInProgress) {
		int32 completed = fConverter->Completed();
		int32 total = fConverter->BatchSize();
		if (completed != fLastCompleted || (completed == -1 && fLastCompleted == -1)) {
			snprintf(text, sizeof(text), "%d of %d completed", (int)completed, (int)total);
			fStatusBar->SetText(text);
			// Update takes a step, not a value: with the bar at 3 and 5 files completed it gets 2.
			fStatusBar->Update(completed - fStatusBar->CurrentValue());
			fLastCompleted = completed;
		}
		// Times are in microseconds: a difference of 125,000,000 gives 125 seconds, shown as
		// 02:05.
		uint64 elapsed = (uint64)(system_time() - fConverter->StartTime()) / 1000000;
		int32 minutes = (int32)(elapsed / 60);
		int32 seconds = (int32)(elapsed % 60);
		if (seconds != fLastSeconds) {
			snprintf(text, sizeof(text), "elapsed time: %02d:%02d", (int)minutes, (int)seconds);
			fStatusBar->SetTrailingText(text);
			fLastSeconds = seconds;
		}
	} else {
		// While the count stays the same the text is left alone, so a message such as "canceled"
		// is not overwritten at once.
		int32 count = fImageList->CountItems();
		if (count != fLastImageCount) {
			snprintf(text, sizeof(text), "%d images to convert", (int)count);
			fStatusBar->SetText(text);
			fLastImageCount = count;
		}
	}
}
