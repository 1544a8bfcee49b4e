// The media kit's FFmpeg side, shared by its files: codec names, status codes, the source of a
// read track's formats, and the pixel and sample formats behind the kit's raw formats.
#pragma once

#include "FFmpegLibrary.h"

#include <MediaFormats.h>

#include <string>
#include <vector>

namespace BPrivate {

// A read track's codec set-up, carried by the formats it gives (media_format::source).
struct MediaSource {
	explicit MediaSource(const AVStream* stream);
	~MediaSource();
	MediaSource(const MediaSource&) = delete;
	MediaSource& operator=(const MediaSource&) = delete;

	AVCodecParameters* parameters = nullptr;
	AVRational timeBase{1, 1000000};
	// How a player turns the stored frames for showing them (a telephone's upright video).
	std::vector<uint8> displayMatrix;
};

// The kit's short and pretty names of a codec.
std::string codec_short_name(AVCodecID id);
std::string codec_pretty_name(AVCodecID id);
// Fills a codec description of the codec of id.
void fill_codec_info(AVCodecID id, media_codec_info* info);

// A status for an FFmpeg error code.
status_t media_status(int averror);

// The FFmpeg pixel format that holds a colour space in memory as a bitmap does;
// AV_PIX_FMT_NONE when the kit does not decode into it.
AVPixelFormat pixel_format_for(color_space space);
// The FFmpeg sample format (interleaved, native byte order) of a raw audio format; NONE if none.
AVSampleFormat sample_format_for(uint32 format);
// The PCM codec that stores the raw audio format (little-endian unless bigEndian).
AVCodecID pcm_codec_for(uint32 format, bool bigEndian);

// Copies a string into a fixed field, cut to fit and terminated.
template <size_t N>
void copy_name(char (&field)[N], const std::string& text)
{
	size_t length = std::min(text.size(), N - 1);
	text.copy(field, length);
	field[length] = '\0';
}

// The writable container formats, in the order get_next_file_format gives them.
int32 count_file_formats();
const AVOutputFormat* file_format_muxer(int32 index);
void fill_file_format(int32 index, media_file_format* format);

// Microseconds from a stream timestamp and back.
bigtime_t to_microseconds(int64 timestamp, AVRational timeBase);
int64 from_microseconds(bigtime_t time, AVRational timeBase);

} // namespace BPrivate

#include <memory>

namespace BPrivate {

// Owners of FFmpeg's objects.
struct InputContextFree {
	void operator()(AVFormatContext* context) const { ffmpeg().avformat_close_input(&context); }
};
struct CodecContextFree {
	void operator()(AVCodecContext* context) const { ffmpeg().avcodec_free_context(&context); }
};
struct PacketFree {
	void operator()(AVPacket* packet) const { ffmpeg().av_packet_free(&packet); }
};
struct FrameFree {
	void operator()(AVFrame* frame) const { ffmpeg().av_frame_free(&frame); }
};
struct ScalerFree {
	void operator()(SwsContext* context) const { ffmpeg().sws_freeContext(context); }
};
struct ResamplerFree {
	void operator()(SwrContext* context) const { ffmpeg().swr_free(&context); }
};
using InputContext = std::unique_ptr<AVFormatContext, InputContextFree>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Scaler = std::unique_ptr<SwsContext, ScalerFree>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFree>;

// A converter of frames from one size and pixel format to another, its work split over the
// processors.
Scaler make_scaler(int width, int height, AVPixelFormat from, int toWidth, int toHeight,
                   AVPixelFormat to);

// Opens a file for reading, its streams found; null with *status set when it cannot be read.
InputContext open_input(const std::string& path, status_t* status);

} // namespace BPrivate
