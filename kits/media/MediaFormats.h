// Containers and codecs the media kit can write: the file formats by their short names (the
// muxer names "avi", "mov", "mp4", "matroska", ...) and the encoders that fit a file format and a
// raw format. Codecs go by short names of the kit's own ("pjpeg" for Motion JPEG, "raw-audio"
// for PCM, "mpeg1", "indeo5", "mp3", else FFmpeg's codec name).
#pragma once

#include <MediaDefs.h>

#include <string>

enum media_file_capability {
	media_file_format_can_read = 0x1,
	media_file_format_can_write = 0x2,
	media_file_format_audio = 0x10,
	media_file_format_video = 0x20,
};

enum media_format_family {
	B_ANY_FORMAT_FAMILY = 0,
	B_BEOS_FORMAT_FAMILY = 1,
	B_QUICKTIME_FORMAT_FAMILY = 2,
	B_AVI_FORMAT_FAMILY = 3,
	B_ASF_FORMAT_FAMILY = 4,
	B_MPEG_FORMAT_FAMILY = 5,
	B_WAV_FORMAT_FAMILY = 6,
	B_AIFF_FORMAT_FAMILY = 7,
	B_AVR_FORMAT_FAMILY = 8,
	B_MISC_FORMAT_FAMILY = 99999,
};

struct media_file_format {
	int32 capabilities = 0; // media_file_capability bits
	media_format_family family = B_ANY_FORMAT_FAMILY;
	int32 version = 100;
	char mime_type[64] = {};
	char pretty_name[64] = {};
	char short_name[32] = {};
	char file_extension[8] = {};
};

struct media_codec_info {
	char pretty_name[96] = {};
	char short_name[32] = {};
	int32 id = 0;     // the codec's number
	int32 sub_id = 0; // which of the codec's encoders
};

// The next file format the kit can write, from *cookie 0 on; B_BAD_INDEX after the last.
status_t get_next_file_format(int32* cookie, media_file_format* format);

// The next encoder that a file of format fileFormat can hold and that takes inputFormat (raw
// video or raw audio), from *cookie 0 on; B_BAD_INDEX after the last. outputFormat (may be null)
// gets the encoded format it makes. Audio encoders are "raw-audio" and, for a format read from a
// track, that track's own codec, whose chunks are then written unchanged.
status_t get_next_encoder(int32* cookie, const media_file_format* fileFormat,
                          const media_format* inputFormat, media_format* outputFormat,
                          media_codec_info* encoder);

namespace BPrivate {

// Whether the kit can read and write media files: B_OK once its codec libraries are loaded (on
// the first call of any of the kit's functions), else B_MISSING_LIBRARY or B_MISSING_SYMBOL with
// what is missing in *reason (may be null), and every file and format call fails with it.
status_t media_libraries_status(std::string* reason);

} // namespace BPrivate
