/*
 * Opens a video through the media kit and prepares an output that can take its tracks. PlanVideo
 * does the deciding: it adopts at most one audio and one video track, settles the frame's colour
 * space with the decoder, then looks for a container and encoders, with AVI as the second try.
 * ChooseVideoContainer stops there, while LoadVideo goes on to create the output file, its tracks
 * and its header. The opened files and adopted tracks are recorded in a VideoInfo, whose
 * destructor gives them up, so a step that fails can return at once.
 */
#include "VideoInfo.h"

#include <Bitmap.h>
#include <DataIO.h>
#include <Entry.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::atomic<bool> gTellVideoEncoders{true};

VideoInfo::~VideoInfo()
{
	delete fFrameBitmap;
	// The test reads fOutputAudioTrack, so it has to run before the block below clears that
	// pointer. LoadVideo sets fDecodeAudio only once the track exists.
	if (fOutputAudioTrack != nullptr && fDecodeAudio)
		free(fAudioBuffer);
	if (fOutputFile != nullptr) {
		// The tracks are released through their media file, and the pointers to them are cleared
		// because they must not be used once the file is gone.
		fOutputFile->CloseFile();
		fOutputFile->ReleaseAllTracks();
		delete fOutputFile;
		fOutputFile = nullptr;
		fOutputVideoTrack = nullptr;
		fOutputAudioTrack = nullptr;
	}
	if (fInputFile != nullptr) {
		fInputFile->CloseFile();
		fInputFile->ReleaseAllTracks();
		delete fInputFile;
		fInputFile = nullptr;
		fInputVideoTrack = nullptr;
		fInputAudioTrack = nullptr;
	}
}

void BuildMediaFormat(BBitmap* bitmap, media_format* format)
{
	*format = media_format();
	BRect bounds = bitmap->Bounds();
	media_raw_video_format& video = format->u.raw_video;
	video.last_active = (uint32)(bounds.bottom - bounds.top) - 1;
	video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
	video.pixel_width_aspect = 1;
	video.pixel_height_aspect = 3;
	// SetVideoTrack compares this field with the decoder's answer to see whether the proposal was
	// accepted.
	video.display.format = bitmap->ColorSpace();
	video.display.line_width = (uint32)(bounds.right - bounds.left);
	video.display.line_count = (uint32)(bounds.bottom - bounds.top);
	video.display.bytes_per_row = (uint32)bitmap->BytesPerRow();
}

status_t SetVideoTrack(VideoInfo* info, const char* /*path*/, BMediaTrack* track,
                       media_format* format)
{
	if (info->fInputVideoTrack != nullptr)
		return -1;
	// Recorded before the checks below, so a later failure leaves the pointer set; AdoptTracks
	// clears it before it releases the track.
	info->fInputVideoTrack = track;
	const media_video_display_info& display = format->u.encoded_video.output.display;
	// A zero would wrap in the unsigned subtraction below and give a huge frame.
	if (display.line_width == 0 || display.line_count == 0)
		return -1;
	// BRect edges are inclusive: 640 by 480 pixels give (0, 0, 639, 479).
	BRect frame(0, 0, display.line_width - 1, display.line_count - 1);
	// A bitmap can be left over from an earlier video track that failed after this point.
	delete info->fFrameBitmap;
	info->fFrameBitmap = new BBitmap(frame, info->fFrameColorSpace);

	media_format proposal;
	// The decoder may answer with another colour space than the one offered. If it is offered
	// B_RGB32 and answers B_YCbCr422, the bitmap is rebuilt in that space and proposed again, and
	// the loop ends if the answer now agrees. After two rounds the last answer stands, so the
	// bitmap and fFrameColorSpace match either way.
	for (int attempt = 0; attempt < 2; attempt++) {
		BuildMediaFormat(info->fFrameBitmap, &proposal);
		media_format answer = proposal;
		if (track->DecodedFormat(&answer) != B_OK)
			return -1;
		if (answer.u.raw_video.display.format == proposal.u.raw_video.display.format)
			break;
		info->fFrameColorSpace = answer.u.raw_video.display.format;
		delete info->fFrameBitmap;
		info->fFrameBitmap = new BBitmap(frame, info->fFrameColorSpace);
	}
	int64 first = 0;
	track->SeekToFrame(&first);
	return 0;
}

status_t SetAudioTrack(VideoInfo* info, const char* /*path*/, BMediaTrack* track,
                       media_format* /*format*/)
{
	if (info->fInputAudioTrack != nullptr)
		return -1;
	info->fInputAudioTrack = track;
	int64 first = 0;
	track->SeekToFrame(&first);
	return 0;
}

// Adopts the first audio and the first encoded video track; the others are released.
static status_t AdoptTracks(VideoInfo* info, const char* path)
{
	BMediaFile* file = info->fInputFile;
	for (int32 i = 0; i < file->CountTracks(); i++) {
		BMediaTrack* track = file->TrackAt(i);
		// A track that cannot be fetched fails the whole file; one that cannot be used is merely
		// released below.
		if (track == nullptr)
			return -1;
		media_format format;
		status_t adopted = -1;
		if (track->EncodedFormat(&format) == B_OK) {
			switch (format.type) {
			case B_MEDIA_ENCODED_AUDIO: {
				// Asks for raw audio on a copy of the format, to learn whether the track can be
				// decoded before it is adopted.
				media_format decoded = format;
				decoded.type = B_MEDIA_RAW_AUDIO;
				decoded.u.raw_audio = media_raw_audio_format();
				if (track->DecodedFormat(&decoded) == B_OK)
					adopted = SetAudioTrack(info, path, track, &format);
				break;
			}
			case B_MEDIA_RAW_AUDIO:
				adopted = SetAudioTrack(info, path, track, &format);
				break;
			case B_MEDIA_ENCODED_VIDEO:
				adopted = SetVideoTrack(info, path, track, &format);
				// SetVideoTrack also fails when another track is adopted already, and that one
				// must stay. Only a pointer to this track is cleared, since the track is released
				// below. Audio needs no such step because SetAudioTrack fails only before it
				// stores anything.
				if (adopted != 0 && info->fInputVideoTrack == track)
					info->fInputVideoTrack = nullptr;
				break;
			default:
				break;
			}
		}
		if (adopted != 0)
			file->ReleaseTrack(track);
	}
	return 0;
}

// The writable file format of that short name.
static bool FindFileFormat(const char* shortName, media_file_format* format)
{
	// The search uses *format as its scratch space, so it is meaningful only on true.
	int32 cookie = 0;
	while (get_next_file_format(&cookie, format) == B_OK) {
		if (strcmp(format->short_name, shortName) == 0)
			return true;
	}
	return false;
}

// The encoder of the video rules for the input's video track in a file of format; *matched
// when a rule chose it for the input's codec rather than as the fallback.
static bool ChooseVideoEncoder(VideoInfo* info, const media_file_format& format,
                               media_format* decoded, media_codec_info* chosen, bool* matched)
{
	media_codec_info input;
	// The agreed format serves twice: it selects the encoders listed below and becomes the format
	// of the output track in LoadVideo.
	BuildMediaFormat(info->fFrameBitmap, decoded);
	if (info->fInputVideoTrack->DecodedFormat(decoded) != B_OK)
		return false;
	info->fInputVideoTrack->GetCodecInfo(&input);
	media_codec_info encoder, pjpeg, iv50, match;
	bool havePjpeg = false, haveIv50 = false, haveMatch = false;
	int32 cookie = 0;
	// The whole list is walked because the rules below choose by name, not by position; among
	// encoders of one name the first wins.
	while (get_next_encoder(&cookie, &format, decoded, nullptr, &encoder) == B_OK) {
		if (strcmp(encoder.short_name, "pjpeg") == 0 && !havePjpeg) {
			pjpeg = encoder;
			havePjpeg = true;
		}
		if (strcmp(encoder.short_name, "iv50") == 0 && !haveIv50) {
			iv50 = encoder;
			haveIv50 = true;
		}
		if (strcmp(encoder.short_name, input.short_name) == 0 && !haveMatch) {
			match = encoder;
			haveMatch = true;
		}
	}
	// No Indeo 5 encoder exists here: Indeo 5 falls to Motion JPEG like the other rules.
	if (strcmp(input.short_name, "indeo5") == 0 && haveIv50) {
		*chosen = iv50;
	} else if (strcmp(input.short_name, "indeo5") != 0 && strcmp(input.short_name, "mpeg1") != 0 &&
	           haveMatch) {
		*chosen = match;
	} else if (havePjpeg) {
		*chosen = pjpeg;
		*matched = false;
		// MPEG-1 input ends up here even when its own encoder is listed, as does a codec that has
		// no encoder for this container.
		return true;
	} else {
		return false;
	}
	*matched = true;
	return true;
}

// The encoder of the audio rules, whether the audio is decoded for it, and whether it is the
// input codec's own.
static bool ChooseAudioEncoder(VideoInfo* info, const media_file_format& format,
                               media_format* decoded, media_codec_info* chosen, bool* decode,
                               bool* matched)
{
	media_codec_info input;
	*decoded = media_format();
	decoded->type = B_MEDIA_RAW_AUDIO;
	if (info->fInputAudioTrack->DecodedFormat(decoded) != B_OK)
		return false;
	info->fInputAudioTrack->GetCodecInfo(&input);
	media_codec_info encoder, raw, match;
	bool haveRaw = false, haveMatch = false;
	int32 cookie = 0;
	while (get_next_encoder(&cookie, &format, decoded, nullptr, &encoder) == B_OK) {
		if (strcmp(encoder.short_name, "raw-audio") == 0 && !haveRaw) {
			raw = encoder;
			haveRaw = true;
		}
		if (strcmp(encoder.short_name, input.short_name) == 0 && !haveMatch) {
			match = encoder;
			haveMatch = true;
		}
	}
	// With the input's own codec WriteAudio can copy the chunks undecoded, except for raw audio,
	// which takes the decoding path. MP3 is kept out of this even when its encoder is listed: it
	// is decoded and written as raw audio.
	if (strcmp(input.short_name, "mp3") != 0 && haveMatch) {
		*chosen = match;
		*decode = strcmp(match.short_name, "raw-audio") == 0;
		*matched = true;
		return true;
	}
	// Raw audio is the only fallback, so a container without it is refused here and PlanVideo may
	// still turn to AVI.
	if (!haveRaw)
		return false;
	*chosen = raw;
	*decode = true;
	*matched = false;
	return true;
}

// The output's container: the input's own, else "avi".
static bool ChooseContainer(const VideoInfo* info, media_file_format* format)
{
	media_file_format avi;
	// Looked up into a variable of its own, since a failed search for the input's format may
	// overwrite *format.
	bool haveAvi = FindFileFormat("avi", &avi);
	if (FindFileFormat(info->fInputFileFormat.short_name, format))
		return true;
	*format = avi;
	return haveAvi;
}

// The encoders for a container; false when it cannot hold the tracks' codecs.
struct TrackPlan {
	// Each half is filled only when the input has that track, so LoadVideo checks for the track
	// before it uses the half.
	media_format videoFormat, audioFormat;
	media_codec_info videoEncoder, audioEncoder;
	bool decodeAudio = false;
	bool videoMatched = false, audioMatched = false;
};

// May run a second time on the same plan: a chooser that succeeds writes format, encoder and flags
// anew, so nothing chosen for the first container remains.
static bool PlanTracks(VideoInfo* info, const media_file_format& format, TrackPlan* plan)
{
	if (info->fInputVideoTrack != nullptr &&
	    !ChooseVideoEncoder(info, format, &plan->videoFormat, &plan->videoEncoder,
	                        &plan->videoMatched))
		return false;
	if (info->fInputAudioTrack != nullptr &&
	    !ChooseAudioEncoder(info, format, &plan->audioFormat, &plan->audioEncoder,
	                        &plan->decodeAudio, &plan->audioMatched))
		return false;
	return true;
}

// Opens the input, adopts its tracks and chooses the output's container and encoders.
static status_t PlanVideo(VideoInfo* info, const char* input, media_file_format* format,
                          TrackPlan* plan)
{
	entry_ref ref;
	status_t status = get_ref_for_path(input, &ref);
	// This error reaches the caller as it is; the later failures become -1.
	if (status != B_OK)
		return status;
	// Held by info from here on, so the returns below need no cleanup of their own.
	info->fInputFile = new BMediaFile(&ref);
	if (info->fInputFile->InitCheck() != B_OK)
		return -1;
	info->fInputFile->GetFileFormatInfo(&info->fInputFileFormat);
	if (AdoptTracks(info, input) != 0)
		return -1;
	if (info->fInputVideoTrack == nullptr && info->fInputAudioTrack == nullptr)
		return -1;

	if (!ChooseContainer(info, format))
		return -1;
	// When the input's container has no fitting encoder, both tracks are planned again for AVI and
	// *format then describes AVI. If the container was AVI already, the second pass is skipped
	// because it would ask the same question.
	if (!PlanTracks(info, *format, plan)) {
		if (strcmp(format->short_name, "avi") == 0 || !FindFileFormat("avi", format) ||
		    !PlanTracks(info, *format, plan)) {
			printf("no encoder can write the tracks of %s\n", input);
			return -1;
		}
	}
	return 0;
}

status_t ChooseVideoContainer(const char* input, media_file_format* format,
                              media_file_format* inputFormat)
{
	VideoInfo info;
	TrackPlan plan;
	// info is destroyed when this function returns, which closes the input again. Both formats are
	// to be read only when the status is 0.
	status_t status = PlanVideo(&info, input, format, &plan);
	*inputFormat = info.fInputFileFormat;
	return status;
}

status_t LoadVideo(VideoInfo* info, const char* input, BDataIO* output)
{
	media_file_format format;
	TrackPlan plan;
	status_t status = PlanVideo(info, input, &format, &plan);
	if (status != 0)
		return status;
	if (gTellVideoEncoders && plan.videoMatched) {
		printf("found matching video encoder %s (%ld)\n", plan.videoEncoder.pretty_name,
		       (long)plan.videoEncoder.id);
	}
	if (gTellVideoEncoders && plan.audioMatched) {
		printf("found matching audio encoder %s (%ld)\n", plan.audioEncoder.pretty_name,
		       (long)plan.audioEncoder.id);
	}

	// The media file writes into output, so output must outlive info; ProcessVideo arranges this
	// with an inner scope.
	info->fOutputFile = new BMediaFile(output, &format);
	status = info->fOutputFile->InitCheck();
	if (status != B_OK) {
		printf("failed to properly init the output file... (%s)\n", strerror(status));
		// Deleted and cleared here so that the destructor does not try to close a file that never
		// initialised.
		delete info->fOutputFile;
		info->fOutputFile = nullptr;
		return -1;
	}
	if (info->fInputVideoTrack != nullptr) {
		info->fOutputVideoTrack =
		    info->fOutputFile->CreateTrack(&plan.videoFormat, &plan.videoEncoder);
		if (info->fOutputVideoTrack == nullptr)
			return -1;
	}
	if (info->fInputAudioTrack != nullptr) {
		info->fOutputAudioTrack =
		    info->fOutputFile->CreateTrack(&plan.audioFormat, &plan.audioEncoder);
		if (info->fOutputAudioTrack == nullptr)
			return -1;
		if (plan.decodeAudio) {
			info->fDecodeAudio = true;
			// One buffer in the size the decoder agreed to, reused for each ReadFrames call in
			// WriteAudio.
			info->fAudioBuffer = (char*)malloc(plan.audioFormat.u.raw_audio.buffer_size);
			if (info->fAudioBuffer == nullptr)
				return -1;
		}
	}
	if (const char* copyright = info->fInputFile->Copyright())
		info->fOutputFile->AddCopyright(copyright);
	return info->fOutputFile->CommitHeader() == B_OK ? 0 : -1;
}
