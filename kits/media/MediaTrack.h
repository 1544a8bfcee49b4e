// One track of a media file. A read track gives its encoded format, decodes frames into a raw
// format negotiated with DecodedFormat, or hands out its encoded chunks; a written track
// (BMediaFile::CreateTrack) encodes raw frames or stores encoded chunks. Tracks are made and
// destroyed by their BMediaFile.
#pragma once

#include <MediaFormats.h>

#include <memory>

namespace BPrivate {
class TrackReader;
class TrackWriter;
} // namespace BPrivate

class BMediaTrack {
public:
	~BMediaTrack();
	BMediaTrack(const BMediaTrack&) = delete;
	BMediaTrack& operator=(const BMediaTrack&) = delete;

	status_t InitCheck() const;

	// The track's format as stored (for a written track: the format it was made with).
	status_t EncodedFormat(media_format* format) const;
	// Negotiates the raw format ReadFrames gives: the caller proposes (a raw video colour space
	// and row length, a raw audio sample format and buffer size; zero fields are left to the
	// decoder) and gets back what the decoder will deliver.
	status_t DecodedFormat(media_format* format, uint32 flags = 0);
	status_t GetCodecInfo(media_codec_info* info) const;

	// Frames (audio: samples of every channel) in the track; for a written track, so far.
	int64 CountFrames() const;
	bigtime_t Duration() const;
	int64 CurrentFrame() const;
	// Moves the read position to *frame exactly; *frame is where it ended up.
	status_t SeekToFrame(int64* frame, int32 flags = 0);

	// Decodes the next frames into buffer (video: one frame; audio: up to the negotiated buffer
	// size). B_LAST_BUFFER_ERROR at the end of the track.
	status_t ReadFrames(void* buffer, int64* frameCount, media_header* header = nullptr,
	                    media_decode_info* info = nullptr);
	// The next encoded chunk, lent until the next call. B_LAST_BUFFER_ERROR at the end.
	status_t ReadChunk(char** buffer, int32* size, media_header* header = nullptr);

	// Encodes raw frames in the track's format; B_MEDIA_KEY_FRAME in flags makes a key frame.
	status_t WriteFrames(const void* data, int32 frameCount, int32 flags = 0);
	status_t WriteFrames(const void* data, int64 frameCount, media_encode_info* info);
	// Stores an encoded chunk unchanged.
	status_t WriteChunk(const void* data, size_t size, uint32 flags = 0);
	status_t WriteChunk(const void* data, size_t size, media_encode_info* info);
	// Writes out what the encoder still holds; a written track takes no frames after it.
	status_t Flush();

private:
	friend class BMediaFile;
	explicit BMediaTrack(std::unique_ptr<BPrivate::TrackReader> reader);
	explicit BMediaTrack(std::unique_ptr<BPrivate::TrackWriter> writer);

	std::unique_ptr<BPrivate::TrackReader> fReader;
	std::unique_ptr<BPrivate::TrackWriter> fWriter;
};
