/*
 * Defines the shared viewer state; EndPreview waits only for a thread ID of 0 or more.
 */
#include "ViewerGlobals.h"

char gCurrentImagePath[kImagePathLength] = {};
char gWindowTitle[kWindowTitleLength] = {};
std::atomic<bool> gPreviewInProgress{false};
thread_id gPreviewThreadID = -1;
std::atomic<bool> gPreviewEnding{false};
