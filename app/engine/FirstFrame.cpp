/*
 * Looks up the path, opens it as a media file and walks its tracks, decoding one frame from an
 * encoded video track that SetVideoTrack accepts. The new bitmap takes its bounds and colour space
 * from info, so SetVideoTrack has to succeed before the bitmap is allocated.
 */
#include "FirstFrame.h"

#include "VideoInfo.h"

#include <Bitmap.h>
#include <Entry.h>

status_t GetFirstFrameVideo(const char* path, BBitmap** bitmap)
{
	entry_ref ref;
	status_t status = get_ref_for_path(path, &ref);
	if (status != B_OK)
		return status;
	VideoInfo info;
	info.fInputFile = new BMediaFile(&ref);
	if (info.fInputFile->InitCheck() != B_OK)
		return -1;
	for (int32 i = 0; i < info.fInputFile->CountTracks(); i++) {
		BMediaTrack* track = info.fInputFile->TrackAt(i);
		if (track == nullptr)
			return -1;
		media_format format;
		if (info.fInputVideoTrack == nullptr && track->EncodedFormat(&format) == B_OK &&
		    format.type == B_MEDIA_ENCODED_VIDEO &&
		    SetVideoTrack(&info, path, track, &format) == 0) {
			BBitmap* frame = new BBitmap(info.fFrameBitmap->Bounds(), info.fFrameColorSpace);
			int64 count = 0;
			frame->LockBits();
			status = track->ReadFrames(frame->Bits(), &count);
			frame->UnlockBits();
			// A video whose first frame cannot be decoded has no picture to show.
			if (status != B_OK || count == 0) {
				delete frame;
				return -1;
			}
			*bitmap = frame;
			// Skips the release below, since this track has just been handed to info.
			continue;
		}
		if (track != info.fInputVideoTrack)
			info.fInputFile->ReleaseTrack(track);
	}
	return 0;
}
