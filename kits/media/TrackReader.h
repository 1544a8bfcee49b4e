// Reads one track of a media file: its encoded chunks, or frames decoded into a negotiated raw
// format. Each track has its own demuxer on the file, so tracks are read independently.
#pragma once

#include "FramesAhead.h"
#include "MediaPrivate.h"

#include <vector>

namespace BPrivate {

class TrackReader {
public:
	TrackReader(const std::string& path, int32 streamIndex);
	~TrackReader();
	TrackReader(const TrackReader&) = delete;
	TrackReader& operator=(const TrackReader&) = delete;
	status_t InitCheck() const { return fStatus; }

	status_t EncodedFormat(media_format* format) const;
	status_t DecodedFormat(media_format* format);
	void GetCodecInfo(media_codec_info* info) const;
	int64 CountFrames();
	bigtime_t Duration() const;
	int64 CurrentFrame() const { return fCurrent; }
	status_t SeekToFrame(int64* frame);
	status_t ReadFrames(void* buffer, int64* frameCount, media_header* header);
	status_t ReadChunk(char** buffer, int32* size, media_header* header);

private:
	status_t Open();
	status_t OpenDecoder();
	status_t NextPacket(AVPacket* packet);
	status_t ReceiveFrame();
	status_t ConvertNextFrame(FramesAhead::Made* made);
	status_t ReadVideoFrame(void* buffer, media_header* header);
	status_t ReadAudioFrames(void* buffer, int64* frameCount, media_header* header);
	status_t Resample();
	int64 SamplesIn(const AVPacket* packet) const;
	int64 ScanFrameCount() const;
	bigtime_t StartTimeOf(int64 timestamp) const;
	void NegotiateVideo(media_format* format) const;
	void NegotiateAudio(media_format* format) const;

	std::string fPath;
	int32 fIndex;
	status_t fStatus = B_NO_INIT;
	InputContext fContext;
	AVStream* fStream = nullptr;
	CodecContext fDecoder;
	Packet fPacket{ffmpeg().av_packet_alloc()};
	Packet fChunk{ffmpeg().av_packet_alloc()}; // the chunk ReadChunk lent out
	Frame fFrame{ffmpeg().av_frame_alloc()};
	Scaler fScaler;
	int fScaledFrom = AV_PIX_FMT_NONE; // the decoded frames fScaler takes
	int fScaledWidth = 0;
	int fScaledHeight = 0;
	Resampler fResampler;
	int fResampledFrom = AV_SAMPLE_FMT_NONE; // the decoded frames fResampler takes
	int fResampledRate = 0;
	AVChannelLayout fResampledLayout{};
	media_format fDecoded;
	bool fNegotiated = false;
	bool fDraining = false;
	int64 fCurrent = 0;
	int64 fFrameCount = -1;
	std::vector<uint8> fPending; // decoded audio not handed out yet
	// Video frames decoded ahead; last, so that its thread stops before the decoder goes.
	std::unique_ptr<FramesAhead> fAhead;
};

} // namespace BPrivate
