/*
 * Lists the containers and encoders that can be used for writing, as far as the loaded FFmpeg
 * build supports them. A fixed table is filtered once into Available, whose indices serve as the
 * cookies of get_next_file_format. For get_next_encoder the file format's short name is looked up
 * in that list, and EncodersFor then gathers the codecs its muxer can hold for the raw input. Both
 * calls check that FFmpeg is loaded before they touch these lists, which are built on first use
 * and then kept.
 */
#include "MediaPrivate.h"

#include <Errors.h>

#include <vector>

namespace BPrivate {

// The muxer name is also the short_name given to callers, and MuxerNamed finds the entry again by
// it.
struct Container {
	const char* muxer;
	const char* prettyName;
	const char* mimeType;
	const char* extension;
	media_format_family family;
};

// The containers offered for writing, by their muxer names; one missing from the FFmpeg build is
// left out.
static const Container kContainers[] = {
    {"avi", "AVI (Audio Video Interleaved)", "video/x-msvideo", "avi", B_AVI_FORMAT_FAMILY},
    {"mov", "QuickTime movie", "video/quicktime", "mov", B_QUICKTIME_FORMAT_FAMILY},
    {"mp4", "MPEG-4 Part 14", "video/mp4", "mp4", B_QUICKTIME_FORMAT_FAMILY},
    {"matroska", "Matroska", "video/x-matroska", "mkv", B_MISC_FORMAT_FAMILY},
    {"webm", "WebM", "video/webm", "webm", B_MISC_FORMAT_FAMILY},
    {"mpeg", "MPEG-1 system stream", "video/mpeg", "mpg", B_MPEG_FORMAT_FAMILY},
    {"ogg", "Ogg", "video/ogg", "ogv", B_MISC_FORMAT_FAMILY},
    {"asf", "Advanced Systems Format", "video/x-ms-asf", "asf", B_ASF_FORMAT_FAMILY},
    {"flv", "Flash video", "video/x-flv", "flv", B_MISC_FORMAT_FAMILY},
    {"wav", "WAVE audio", "audio/x-wav", "wav", B_WAV_FORMAT_FAMILY},
};

static const std::vector<const Container*>& Available()
{
	// Built once, on the first call, so FFmpeg must be loaded by then. The pointers stay valid
	// because kContainers is static.
	static const std::vector<const Container*> available = [] {
		std::vector<const Container*> list;
		for (const Container& container : kContainers) {
			if (ffmpeg().av_guess_format(container.muxer, nullptr, nullptr) != nullptr)
				list.push_back(&container);
		}
		return list;
	}();
	return available;
}

int32 count_file_formats()
{
	return (int32)Available().size();
}

const AVOutputFormat* file_format_muxer(int32 index)
{
	if (index < 0 || index >= count_file_formats())
		return nullptr;
	return ffmpeg().av_guess_format(Available()[index]->muxer, nullptr, nullptr);
}

// The index must lie in 0 to count_file_formats() - 1; it is not checked here. The muxer is then
// found, since Available lists only names that FFmpeg knows.
void fill_file_format(int32 index, media_file_format* format)
{
	const Container& container = *Available()[index];
	const AVOutputFormat* muxer = file_format_muxer(index);
	*format = media_file_format();
	format->capabilities =
	    media_file_format_can_read | media_file_format_can_write | media_file_format_audio;
	// A muxer without a default video codec, such as "wav", is offered for audio only.
	if (muxer->video_codec != AV_CODEC_ID_NONE)
		format->capabilities |= media_file_format_video;
	format->family = container.family;
	copy_name(format->short_name, container.muxer);
	copy_name(format->pretty_name, container.prettyName);
	copy_name(format->mime_type, container.mimeType);
	copy_name(format->file_extension, container.extension);
}

// Searches the offered containers, so a muxer that FFmpeg has but the table lacks gives null.
static const AVOutputFormat* MuxerNamed(const char* shortName)
{
	for (int32 i = 0; i < count_file_formats(); i++) {
		if (strcmp(Available()[i]->muxer, shortName) == 0)
			return file_format_muxer(i);
	}
	return nullptr;
}

static bool Holds(const AVOutputFormat* muxer, AVCodecID id)
{
	// FFmpeg answers 1 for yes, 0 for no and a negative value when it cannot tell; the last counts
	// as no.
	return ffmpeg().avformat_query_codec(muxer, id, FF_COMPLIANCE_NORMAL) == 1;
}

// The video encoders the kit offers: FFmpeg's preferred encoder of each codec, software only.
static const std::vector<const AVCodec*>& VideoEncoders()
{
	static const std::vector<const AVCodec*> encoders = [] {
		std::vector<const AVCodec*> list;
		void* opaque = nullptr;
		while (const AVCodec* codec = ffmpeg().av_codec_iterate(&opaque)) {
			if (!ffmpeg().av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO)
				continue;
			// Several encoders may share one codec id; keeping the one that FFmpeg finds by id
			// lists each codec once.
			if (ffmpeg().avcodec_find_encoder(codec->id) != codec)
				continue;
			// A codec whose preferred encoder is dropped here is not offered at all, as its other
			// encoders fail the test above.
			if ((codec->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE)) != 0)
				continue;
			list.push_back(codec);
		}
		return list;
	}();
	return encoders;
}

// The encoders for one file format and raw format, in the order get_next_encoder gives them.
static std::vector<media_codec_info> EncodersFor(const AVOutputFormat* muxer,
                                                 const media_format& input)
{
	std::vector<media_codec_info> list;
	// A subId of 0 stands for encoding raw data, 1 for copying the source track's chunks.
	auto add = [&](AVCodecID id, int32 subId) {
		media_codec_info info;
		fill_codec_info(id, &info);
		info.sub_id = subId;
		list.push_back(info);
	};
	if (input.type == B_MEDIA_RAW_VIDEO) {
		for (const AVCodec* codec : VideoEncoders()) {
			if (Holds(muxer, codec->id))
				add(codec->id, 0);
		}
	} else if (input.type == B_MEDIA_RAW_AUDIO) {
		uint32 sample = input.u.raw_audio.format;
		// At most one PCM entry is added: little-endian if the muxer holds it, else big-endian.
		// For 8-bit samples both lookups give the same codec.
		AVCodecID little = pcm_codec_for(sample, false);
		AVCodecID big = pcm_codec_for(sample, true);
		if (little != AV_CODEC_ID_NONE && Holds(muxer, little))
			add(little, 0);
		else if (big != AV_CODEC_ID_NONE && Holds(muxer, big))
			add(big, 0);
		// The track the format came from: its chunks go in as they are.
		if (input.source != nullptr && input.source->parameters != nullptr) {
			// A PCM source gets no copying entry. For 16-bit audio read from an MP3 track and an
			// "avi" file, cookie 0 gives "raw-audio" with sub_id 0, cookie 1 gives "mp3" with
			// sub_id 1, and cookie 2 gives B_BAD_INDEX.
			AVCodecID id = input.source->parameters->codec_id;
			if (codec_short_name(id) != "raw-audio" && Holds(muxer, id))
				add(id, 1);
		}
	}
	return list;
}

} // namespace BPrivate

using namespace BPrivate;

status_t BPrivate::media_libraries_status(std::string* reason)
{
	const FFmpegLibrary& library = ffmpeg();
	if (reason != nullptr)
		*reason = library.Error();
	return library.Status();
}

status_t get_next_file_format(int32* cookie, media_file_format* format)
{
	if (cookie == nullptr || format == nullptr)
		return B_BAD_VALUE;
	if (ffmpeg().Status() != B_OK)
		return ffmpeg().Status();
	if (*cookie < 0 || *cookie >= count_file_formats())
		return B_BAD_INDEX;
	// The cookie moves on only when a format is delivered; an error leaves it as it was.
	fill_file_format((*cookie)++, format);
	return B_OK;
}

status_t get_next_encoder(int32* cookie, const media_file_format* fileFormat,
                          const media_format* inputFormat, media_format* outputFormat,
                          media_codec_info* encoder)
{
	if (cookie == nullptr || fileFormat == nullptr || inputFormat == nullptr || encoder == nullptr)
		return B_BAD_VALUE;
	if (ffmpeg().Status() != B_OK)
		return ffmpeg().Status();
	const AVOutputFormat* muxer = MuxerNamed(fileFormat->short_name);
	if (muxer == nullptr)
		return B_MEDIA_BAD_FORMAT;
	// The list is made anew on each call, so a cookie keeps its meaning only while the file format
	// and input format stay the same.
	std::vector<media_codec_info> encoders = EncodersFor(muxer, *inputFormat);
	if (*cookie < 0 || *cookie >= (int32)encoders.size())
		return B_BAD_INDEX;
	*encoder = encoders[(*cookie)++];
	// Starts as a copy of the input, which keeps its source for a track that copies chunks. With
	// "raw-audio" the copy is left as it is, so the type stays B_MEDIA_RAW_AUDIO.
	if (outputFormat != nullptr) {
		*outputFormat = *inputFormat;
		if (inputFormat->type == B_MEDIA_RAW_VIDEO) {
			outputFormat->type = B_MEDIA_ENCODED_VIDEO;
			outputFormat->u.encoded_video.output = inputFormat->u.raw_video;
			outputFormat->u.encoded_video.encoding = (uint32)encoder->id;
		} else if (encoder->short_name != std::string("raw-audio")) {
			outputFormat->type = B_MEDIA_ENCODED_AUDIO;
			outputFormat->u.encoded_audio.output = inputFormat->u.raw_audio;
			outputFormat->u.encoded_audio.encoding = (uint32)encoder->id;
		}
	}
	return B_OK;
}
