// What the main window does when its batch moves on: in list mode the taken file leaves the
// image list; every file not converted is said on standard output with its reason; and the last
// worker fills the status bar, adds the failures to its text, gives the button back its label
// and, in list mode, puts the files that were not converted back into the list.
#pragma once

#include <BatchObserver.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class View;

class ConversionObserver : public BatchObserver {
public:
	explicit ConversionObserver(View* view) : fView(view) {}

	void ItemTaken(int32 batch, int32 index, const char* path) override;
	void FileDone(int32 batch, const char* input, const char* output,
	              const ConversionFailure& failure) override;
	void Stopped(int32 batch, const ConversionFailure& failure) override;
	void Finished(int32 batch, int32 completed, int32 total) override;

	// Set by DoConversion: whether the workers take their items out of the image list.
	void SetListMode(bool listMode) { fListMode = listMode; }
	// The window is going: the workers stop waiting for its lock.
	void Close() { fClosing = true; }

	// With the window locked: puts paths (in list order) back at the head of the image list
	// in list mode, where the workers took them from; the status bar then keeps its text.
	void ReturnItems(const std::vector<std::string>& paths);

private:
	// Locks the window unless the batch stops being the current one meanwhile, so that a
	// window that waits for a cancelled batch's workers never waits for ever.
	bool LockFor(int32 batch);

	View* fView;
	std::atomic<bool> fListMode{false};
	std::atomic<bool> fClosing{false};
	std::mutex fLock;
	std::string fStopReason; // of the running batch
};
