/*
 * Translates between the kit's terms and FFmpeg's: codec names, error codes, pixel and sample
 * formats, and times. It also keeps what a stream's chunks need in order to be written elsewhere,
 * opens inputs with their streams probed, and sets up scalers. Formats without a counterpart map
 * to FFmpeg's NONE values, which callers must test for. FFmpeg is reached through ffmpeg(), so its
 * libraries must be loaded before these helpers call into it.
 */
#include "MediaPrivate.h"

#include <Errors.h>

#include <cerrno>

namespace BPrivate {

// Copies the parameters and the display matrix, since the stream's own go away with its context
// while a media_format may keep this object longer.
MediaSource::MediaSource(const AVStream* stream)
    : parameters(ffmpeg().avcodec_parameters_alloc()), timeBase(stream->time_base)
{
	// If the allocation failed, parameters stays null; EncodersFor tests for that before it offers
	// to copy chunks.
	if (parameters != nullptr)
		ffmpeg().avcodec_parameters_copy(parameters, stream->codecpar);
	size_t size = 0;
	const uint8* matrix =
	    ffmpeg().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
	if (matrix != nullptr)
		displayMatrix.assign(matrix, matrix + size);
}

MediaSource::~MediaSource()
{
	ffmpeg().avcodec_parameters_free(&parameters);
}

static bool IsPCM(AVCodecID id)
{
	// FFmpeg numbers its PCM codecs in one block that starts the audio ids and ends before the
	// ADPCM ones, so a range test covers them.
	return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

// The codecs the program knows by a name of its own; FFmpeg's names serve the rest.
struct CodecName {
	AVCodecID id;
	const char* shortName;
	const char* prettyName;
};

static const CodecName kCodecNames[] = {
    {AV_CODEC_ID_MJPEG, "pjpeg", "Motion JPEG"},
    {AV_CODEC_ID_MPEG1VIDEO, "mpeg1", "MPEG-1 video"},
    {AV_CODEC_ID_INDEO5, "indeo5", "Indeo 5"},
    {AV_CODEC_ID_MP3, "mp3", "MPEG layer 3 audio"},
};

// PCM is tested first, so all its variants share the name "raw-audio"; EncodersFor and
// get_next_encoder compare against that text.
std::string codec_short_name(AVCodecID id)
{
	if (IsPCM(id))
		return "raw-audio";
	for (const CodecName& name : kCodecNames) {
		if (name.id == id)
			return name.shortName;
	}
	return ffmpeg().avcodec_get_name(id);
}

std::string codec_pretty_name(AVCodecID id)
{
	if (IsPCM(id))
		return "Raw audio";
	for (const CodecName& name : kCodecNames) {
		if (name.id == id)
			return name.prettyName;
	}
	const AVCodecDescriptor* descriptor = ffmpeg().avcodec_descriptor_get(id);
	return descriptor != nullptr && descriptor->long_name != nullptr
	           ? descriptor->long_name
	           : ffmpeg().avcodec_get_name(id);
}

// The reset leaves sub_id at 0, so a caller that wants another value must set it afterwards, as
// EncodersFor does.
void fill_codec_info(AVCodecID id, media_codec_info* info)
{
	*info = media_codec_info();
	copy_name(info->short_name, codec_short_name(id));
	copy_name(info->pretty_name, codec_pretty_name(id));
	info->id = (int32)id;
}

// Zero and positive results count as success, because many FFmpeg calls return a count or size.
status_t media_status(int averror)
{
	if (averror >= 0)
		return B_OK;
	if (averror == AVERROR_EOF)
		return B_LAST_BUFFER_ERROR;
	if (averror == AVERROR(ENOMEM))
		return B_NO_MEMORY;
	if (averror == AVERROR_INVALIDDATA)
		return B_MEDIA_BAD_FORMAT;
	if (averror == AVERROR_DECODER_NOT_FOUND || averror == AVERROR_ENCODER_NOT_FOUND ||
	    averror == AVERROR_DEMUXER_NOT_FOUND || averror == AVERROR_MUXER_NOT_FOUND)
		return B_NOT_SUPPORTED;
	// FFmpeg's own codes are tags far below -4096, while system errors are small negated errno
	// values. Where errno values are positive, -2 passes this test, puts 2 into errno and is
	// translated from there.
	if (averror > -4096 && averror < 0 && AVUNERROR(averror) < 4096) {
		errno = AVUNERROR(averror);
		return status_from_last_errno();
	}
	return B_ERROR;
}

// FFmpeg names the packed 8-bit formats by byte order in memory. B_RGB32 stores blue first and an
// unused byte last, hence BGR0; the big-endian form reverses the bytes, hence 0RGB.
AVPixelFormat pixel_format_for(color_space space)
{
	switch (space) {
	case B_RGB32:
		return AV_PIX_FMT_BGR0;
	case B_RGBA32:
		return AV_PIX_FMT_BGRA;
	case B_RGB32_BIG:
		return AV_PIX_FMT_0RGB;
	case B_RGBA32_BIG:
		return AV_PIX_FMT_ARGB;
	case B_RGB24:
		return AV_PIX_FMT_BGR24;
	case B_RGB24_BIG:
		return AV_PIX_FMT_RGB24;
	case B_RGB16:
		return AV_PIX_FMT_RGB565LE;
	case B_RGB15:
		return AV_PIX_FMT_RGB555LE;
	case B_GRAY8:
		return AV_PIX_FMT_GRAY8;
	default:
		return AV_PIX_FMT_NONE;
	}
}

// B_AUDIO_CHAR has no case here or in pcm_codec_for, so signed 8-bit samples are reported as
// unsupported.
AVSampleFormat sample_format_for(uint32 format)
{
	switch (format) {
	case B_AUDIO_UCHAR:
		return AV_SAMPLE_FMT_U8;
	case B_AUDIO_SHORT:
		return AV_SAMPLE_FMT_S16;
	case B_AUDIO_INT:
		return AV_SAMPLE_FMT_S32;
	case B_AUDIO_FLOAT:
		return AV_SAMPLE_FMT_FLT;
	default:
		return AV_SAMPLE_FMT_NONE;
	}
}

AVCodecID pcm_codec_for(uint32 format, bool bigEndian)
{
	switch (format) {
	case B_AUDIO_UCHAR:
		return AV_CODEC_ID_PCM_U8;
	case B_AUDIO_SHORT:
		return bigEndian ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_S16LE;
	case B_AUDIO_INT:
		return bigEndian ? AV_CODEC_ID_PCM_S32BE : AV_CODEC_ID_PCM_S32LE;
	case B_AUDIO_FLOAT:
		return bigEndian ? AV_CODEC_ID_PCM_F32BE : AV_CODEC_ID_PCM_F32LE;
	default:
		return AV_CODEC_ID_NONE;
	}
}

// Rescales with rounding to the nearest value: timestamp 3 in a time base of 1/25 gives 120000.
bigtime_t to_microseconds(int64 timestamp, AVRational timeBase)
{
	return ffmpeg().av_rescale_q(timestamp, timeBase, AVRational{1, 1000000});
}

// Rounding to the nearest also absorbs the loss in whole microseconds: 33333 in a time base of
// 1/30 is 0.99999 and gives 1, where truncation would give 0.
int64 from_microseconds(bigtime_t time, AVRational timeBase)
{
	return ffmpeg().av_rescale_q(time, AVRational{1, 1000000}, timeBase);
}

} // namespace BPrivate

namespace BPrivate {

InputContext open_input(const std::string& path, status_t* status)
{
	// A static initialiser, so the log level is set once, on the first open.
	static const bool quiet = [] {
		// Damaged files make FFmpeg talk on standard error; the kit reports through statuses.
		ffmpeg().av_log_set_level(AV_LOG_FATAL);
		return true;
	}();
	(void)quiet;
	AVFormatContext* context = nullptr;
	int result = ffmpeg().avformat_open_input(&context, path.c_str(), nullptr, nullptr);
	if (result < 0) {
		*status = result == AVERROR_INVALIDDATA ? B_MEDIA_BAD_FORMAT : media_status(result);
		return nullptr;
	}
	// Takes ownership only now, since avformat_open_input frees the context itself when it fails.
	InputContext input(context);
	// Reads some packets to fill in stream parameters that the container's header may lack.
	result = ffmpeg().avformat_find_stream_info(context, nullptr);
	if (result < 0) {
		*status = media_status(result);
		return nullptr;
	}
	*status = B_OK;
	return input;
}

} // namespace BPrivate

namespace BPrivate {

// The context is allocated bare and set up through options because the thread count can only be
// given that way; 0 lets FFmpeg choose it. The options must be set before sws_init_context, and a
// failure in any of them gives a null scaler.
Scaler make_scaler(int width, int height, AVPixelFormat from, int toWidth, int toHeight,
                   AVPixelFormat to)
{
	Scaler scaler(ffmpeg().sws_alloc_context());
	if (!scaler)
		return nullptr;
	SwsContext* context = scaler.get();
	// Frames keep their size but for a stream that changes it: the pixel format changes, for
	// which the fast filter loses nothing.
	if (ffmpeg().av_opt_set_int(context, "srcw", width, 0) < 0 ||
	    ffmpeg().av_opt_set_int(context, "srch", height, 0) < 0 ||
	    ffmpeg().av_opt_set_int(context, "dstw", toWidth, 0) < 0 ||
	    ffmpeg().av_opt_set_int(context, "dsth", toHeight, 0) < 0 ||
	    ffmpeg().av_opt_set_pixel_fmt(context, "src_format", from, 0) < 0 ||
	    ffmpeg().av_opt_set_pixel_fmt(context, "dst_format", to, 0) < 0 ||
	    ffmpeg().av_opt_set_int(context, "sws_flags", SWS_FAST_BILINEAR, 0) < 0 ||
	    ffmpeg().av_opt_set_int(context, "threads", 0, 0) < 0 ||
	    ffmpeg().sws_init_context(context, nullptr, nullptr) < 0)
		return nullptr;
	return scaler;
}

} // namespace BPrivate
