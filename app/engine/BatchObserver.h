// What a running batch tells its driver (the main window, quernix-batch). Calls come from the
// worker threads; each carries the batch's serial number, so that a window can drop what a
// cancelled batch says after it (BatchConverter::CurrentBatch).
#pragma once

#include "ConversionFailure.h"

#include <SupportDefs.h>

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
	// The completed count (files converted) rose.
	virtual void CountRose(int32 /*batch*/, int32 /*completed*/, int32 /*total*/) {}
	// How one file ended: written at output, or not converted for failure (output empty).
	virtual void FileDone(int32 /*batch*/, const char* /*input*/, const char* /*output*/,
	                      const ConversionFailure& /*failure*/)
	{
	}
	// The batch stops early: a write failure that would repeat for every file. Once, before
	// Finished; the items not taken stay untaken.
	virtual void Stopped(int32 /*batch*/, const ConversionFailure& /*failure*/) {}
	// The last worker finished the batch (never after a cancel).
	virtual void Finished(int32 /*batch*/, int32 /*completed*/, int32 /*total*/) {}
};
