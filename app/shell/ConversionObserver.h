// What the main window does when its batch moves on: in list mode the taken file leaves the
// image list, and the last worker fills the status bar and gives the button back its label.
#pragma once

#include <BatchObserver.h>

#include <atomic>

class View;

class ConversionObserver : public BatchObserver {
public:
	explicit ConversionObserver(View* view) : fView(view) {}

	void ItemTaken(int32 batch, int32 index, const char* path) override;
	void Finished(int32 batch, int32 completed, int32 total) override;

	// Set by DoConversion: whether the workers take their items out of the image list.
	void SetListMode(bool listMode) { fListMode = listMode; }
	// The window is going: the workers stop waiting for its lock.
	void Close() { fClosing = true; }

private:
	// Locks the window unless the batch stops being the current one meanwhile, so that a
	// window that waits for a cancelled batch's workers never waits for ever.
	bool LockFor(int32 batch);

	View* fView;
	std::atomic<bool> fListMode{false};
	std::atomic<bool> fClosing{false};
};
