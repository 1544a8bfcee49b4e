// The first frame of a video as a bitmap, for the thumbnail and the viewer.
#pragma once

#include <SupportDefs.h>

class BBitmap;

// Decodes the first frame of the first video track into a new bitmap (the caller's) stored in
// *bitmap. The path lookup's error; -1 when a track cannot be had or the file is no media file;
// else 0, also for a file without video (then *bitmap is untouched).
status_t GetFirstFrameVideo(const char* path, BBitmap** bitmap);
