// One video being read and written: its media files, the adopted tracks and the agreed frame
// format, with the steps that open and prepare them (the input's first video and audio tracks,
// the output's container and encoders).
#pragma once

#include <MediaFile.h>
#include <MediaTrack.h>

#include <GraphicsDefs.h>

#include <atomic>

class BBitmap;
class BDataIO;

// Whether LoadVideo tells on standard output the encoders it chose for the input's codecs.
extern std::atomic<bool> gTellVideoEncoders;

class VideoInfo {
public:
	VideoInfo() = default;
	// Destroys the frame bitmap and audio buffer, then closes and releases the output file
	// and the input file.
	~VideoInfo();
	VideoInfo(const VideoInfo&) = delete;
	VideoInfo& operator=(const VideoInfo&) = delete;

	BMediaFile* fInputFile = nullptr;
	BMediaFile* fOutputFile = nullptr;
	BMediaTrack* fOutputVideoTrack = nullptr;
	BMediaTrack* fOutputAudioTrack = nullptr;
	BMediaTrack* fInputVideoTrack = nullptr;
	BMediaTrack* fInputAudioTrack = nullptr;
	BBitmap* fFrameBitmap = nullptr;
	color_space fFrameColorSpace = B_RGB32;
	media_file_format fInputFileFormat;
	bool fDecodeAudio = false;
	char* fAudioBuffer = nullptr;
};

// Opens the input, adopts its tracks, makes the output file in output (the container and
// encoders chosen by the video rules; "avi" when the input's own container cannot hold them)
// with its tracks, and commits its header. 0 on success; the path lookup's error, or -1.
status_t LoadVideo(VideoInfo* info, const char* input, BDataIO* output);
// The container LoadVideo would choose for the video at input, without making a file, and the
// input's own. 0 on success; the path lookup's error, or -1.
status_t ChooseVideoContainer(const char* input, media_file_format* format,
                              media_file_format* inputFormat);
// Adopts a video track and agrees on the frame format; -1 if info already has one.
status_t SetVideoTrack(VideoInfo* info, const char* path, BMediaTrack* track, media_format* format);
// Adopts an audio track, seeked to its start; -1 if info already has one.
status_t SetAudioTrack(VideoInfo* info, const char* path, BMediaTrack* track, media_format* format);
// A raw video proposal from a bitmap's size and colour space.
void BuildMediaFormat(BBitmap* bitmap, media_format* format);
