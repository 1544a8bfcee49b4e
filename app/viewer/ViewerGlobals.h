// The viewer's process-wide state: there is at most one viewer at a time.
#pragma once

#include <OS.h>

#include <atomic>

const int32 kImagePathLength = 1280;
const int32 kWindowTitleLength = 256;

// The full path of the file the viewer shows.
extern char gCurrentImagePath[kImagePathLength];
// The leaf name of that path: the window's title and the base of a clipping's name.
extern char gWindowTitle[kWindowTitleLength];
// A preview runs; clearing it asks the preview thread to stop before its next filter.
extern std::atomic<bool> gPreviewInProgress;
extern thread_id gPreviewThreadID;
// Set while what a preview run uses goes away (the viewer, or the filters when the program
// quits): the run then leaves without waiting for a window, and no new run starts.
extern std::atomic<bool> gPreviewEnding;

// Ends a running preview and waits for its thread; no run starts again until a viewer opens.
void EndPreview();

// The viewer's commands.
enum {
	kViewerPreview = 138,
	kViewerReset = 174,
	kViewerResizeToOriginal = 175,
	kViewerSaveImage = 'saim',
	kViewerSavePanelConfirmed = 'sfpl',
};
