// What a running batch tells its driver (the main window, quernix-batch). Calls come from the
// worker threads; each carries the batch's serial number, so that a window can drop what a
// cancelled batch says after it (BatchConverter::CurrentBatch).
#pragma once

#include <SupportDefs.h>

enum class FileResult {
	kConverted,   // written
	kWriteFailed, // read and filtered, but the output could not be written (still counted)
	kUnreadable,  // no translator reads it: skipped, not counted
	kFailed,      // a video that could not be read or written whole: nothing placed, not counted
	kPathTooLong, // the output path would not fit the name rules' buffers: skipped
	kCanceled,    // the batch was cancelled before the output was placed
};

class BatchObserver {
public:
	virtual ~BatchObserver() = default;

	// A worker took item index (list order) off the queue; called while the queue is held, so
	// that a window in list mode removes its first list item in step.
	virtual void ItemTaken(int32 /*batch*/, int32 /*index*/, const char* /*path*/) {}
	// A video being converted reached frame of total.
	virtual void FrameProgress(int32 /*batch*/, const char* /*input*/, int64 /*frame*/,
	                           int64 /*total*/)
	{
	}
	// The completed count rose.
	virtual void CountRose(int32 /*batch*/, int32 /*completed*/, int32 /*total*/) {}
	// How one file ended; output is empty when nothing was written.
	virtual void FileDone(int32 /*batch*/, const char* /*input*/, const char* /*output*/,
	                      FileResult /*result*/)
	{
	}
	// The last worker finished the batch (never after a cancel).
	virtual void Finished(int32 /*batch*/, int32 /*completed*/, int32 /*total*/) {}
};
