// Media formats, buffer headers and the constants of the media kit: what a track's data is
// (raw or encoded audio and video) and what one read buffer or chunk carried.
#pragma once

#include <GraphicsDefs.h>
#include <OS.h>
#include <SupportDefs.h>

#include <memory>

enum media_type {
	B_MEDIA_NO_TYPE = -1,
	B_MEDIA_UNKNOWN_TYPE = 0,
	B_MEDIA_RAW_AUDIO = 1,
	B_MEDIA_RAW_VIDEO,
	B_MEDIA_VBL,
	B_MEDIA_TIMECODE,
	B_MEDIA_MIDI,
	B_MEDIA_TEXT,
	B_MEDIA_HTML,
	B_MEDIA_MULTISTREAM,
	B_MEDIA_PARAMETERS,
	B_MEDIA_ENCODED_AUDIO,
	B_MEDIA_ENCODED_VIDEO,
};

// Raw audio sample formats (the low nibble is the sample size in bytes).
enum {
	B_AUDIO_UCHAR = 0x11,
	B_AUDIO_CHAR = 0x1,
	B_AUDIO_SHORT = 0x2,
	B_AUDIO_INT = 0x4,
	B_AUDIO_FLOAT = 0x24,
	B_AUDIO_SIZE_MASK = 0xf,
};

enum { B_MEDIA_BIG_ENDIAN = 1, B_MEDIA_LITTLE_ENDIAN = 2 };

enum video_orientation {
	B_VIDEO_TOP_LEFT_RIGHT = 1,
	B_VIDEO_BOTTOM_LEFT_RIGHT,
};

// Flags of an encoded frame or chunk (media_header, media_encode_info).
enum { B_MEDIA_KEY_FRAME = 0x1 };

struct media_raw_audio_format {
	float frame_rate = 0; // frames (samples of every channel) per second
	uint32 channel_count = 0;
	uint32 format = 0;      // B_AUDIO_...
	uint32 byte_order = 0;  // B_MEDIA_..._ENDIAN
	size_t buffer_size = 0; // bytes one ReadFrames call fills at most
};

struct media_video_display_info {
	color_space format = B_NO_COLOR_SPACE;
	uint32 line_width = 0;
	uint32 line_count = 0;
	uint32 bytes_per_row = 0;
	uint32 pixel_offset = 0;
	uint32 line_offset = 0;
	uint32 flags = 0;
};

struct media_raw_video_format {
	float field_rate = 0; // frames per second
	uint32 interlace = 0;
	uint32 first_active = 0;
	uint32 last_active = 0;
	uint32 orientation = 0;
	uint16 pixel_width_aspect = 0;
	uint16 pixel_height_aspect = 0;
	media_video_display_info display;
};

struct media_encoded_audio_format {
	media_raw_audio_format output; // what decoding gives
	uint32 encoding = 0;           // the codec's own number
	float bit_rate = 0;
	size_t frame_size = 0; // samples per encoded frame, 0 when it varies
};

struct media_encoded_video_format {
	media_raw_video_format output; // what decoding gives
	float avg_bit_rate = 0;
	float max_bit_rate = 0;
	uint32 encoding = 0; // the codec's own number
	size_t frame_size = 0;
	int16 forward_history = 0;
	int16 backward_history = 0;
};

namespace BPrivate {
struct MediaSource;
}

struct media_format {
	media_type type = B_MEDIA_UNKNOWN_TYPE;
	struct {
		media_raw_audio_format raw_audio;
		media_raw_video_format raw_video;
		media_encoded_audio_format encoded_audio;
		media_encoded_video_format encoded_video;
	} u;

	bool IsAudio() const { return type == B_MEDIA_RAW_AUDIO || type == B_MEDIA_ENCODED_AUDIO; }
	bool IsVideo() const { return type == B_MEDIA_RAW_VIDEO || type == B_MEDIA_ENCODED_VIDEO; }

	// The track a format was read from, so that a written track can carry its chunks unchanged
	// (codec set-up included); kept by copies of the format, empty for formats made by hand.
	std::shared_ptr<const BPrivate::MediaSource> source;
};

// What one buffer read from a track (ReadFrames) or one chunk (ReadChunk) holds.
struct media_header {
	media_type type = B_MEDIA_UNKNOWN_TYPE;
	size_t size_used = 0;
	bigtime_t start_time = 0; // presentation time in microseconds from the start
	union {
		struct {
			uint32 frame_count;
		} raw_audio;
		struct {
			uint32 field_flags;
			uint32 line_count;
		} raw_video;
		struct {
			uint32 buffer_flags;
		} encoded_audio;
		struct {
			uint32 field_flags; // B_MEDIA_KEY_FRAME
			int16 forward_history;
			int16 backward_history;
			uint32 line_count;
		} encoded_video;
	} u{};
};

// How a written frame or chunk is to be stored.
struct media_encode_info {
	uint32 flags = 0;          // B_MEDIA_KEY_FRAME
	bigtime_t start_time = -1; // presentation time in microseconds; -1: right after the last one
};

struct media_decode_info {
	bigtime_t time_to_decode = 0;
};
