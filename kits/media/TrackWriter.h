// Writes one track of a media file: raw frames through an encoder, or encoded chunks as they
// are (a track made for its source's own codec copies that codec's set-up).
#pragma once

#include "FileWriter.h"

namespace BPrivate {

class FullRangeConverter;

class TrackWriter {
public:
	TrackWriter(FileWriter* file, const media_format& format, const media_codec_info& codec);
	~TrackWriter();
	status_t InitCheck() const { return fStatus; }

	const media_format& Format() const { return fFormat; }
	void GetCodecInfo(media_codec_info* info) const { *info = fCodec; }
	int64 CountFrames() const { return fWritten; }

	status_t WriteFrames(const void* data, int64 frameCount, const media_encode_info* info);
	status_t WriteChunk(const void* data, size_t size, const media_encode_info* info);
	// Drains the encoder into the file; no frames can follow.
	status_t Flush();

private:
	status_t InitEncoder(const AVCodec* encoder);
	status_t InitVideo(const AVCodec* encoder);
	status_t InitAudio(const AVCodec* encoder);
	status_t InitCopy();
	status_t CarryDisplayMatrix();
	status_t PrepareVideoFrame(const void* data);
	status_t PrepareAudioFrame(const void* data, int64 frameCount);
	status_t Encode(AVFrame* frame);
	int64 NextTimestamp(const media_encode_info* info, int64 step);

	FileWriter* fFile;
	media_format fFormat;
	media_codec_info fCodec;
	status_t fStatus = B_NO_INIT;
	AVStream* fStream = nullptr;
	CodecContext fEncoder; // null for a track of copied chunks
	AVRational fTimeBase{1, 1000000};
	Frame fFrame{ffmpeg().av_frame_alloc()};
	Packet fPacket{ffmpeg().av_packet_alloc()};
	Scaler fScaler;
	std::unique_ptr<FullRangeConverter> fFullRange; // for Motion JPEG's planes
	int64 fLastTimestamp = AV_NOPTS_VALUE;
	int64 fWritten = 0;
	bool fFlushed = false;
};

} // namespace BPrivate
