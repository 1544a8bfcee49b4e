/*
 * Demuxes one stream of a media file, decodes it and hands out raw frames or the stored chunks.
 * NextPacket takes packets from the demuxer, ReceiveFrame feeds them to the decoder, and the frame
 * goes through ConvertNextFrame for video, on the thread behind fAhead, or through Resample into
 * fPending for audio. DecodedFormat settles the output format both conversions aim at; ReadFrames
 * calls it if the caller has not. The thread ahead shares demuxer, decoder and negotiated format
 * with the caller, so fAhead is dropped before these are replaced.
 */
#include "TrackReader.h"

#include <Errors.h>

#include <cmath>
#include <cstring>

namespace BPrivate {

// Audio frames one ReadFrames call gives when the caller leaves the buffer size open.
static const size_t kAudioBufferFrames = 4096;

static bool IsPCM(AVCodecID id)
{
	return codec_short_name(id) == "raw-audio";
}

TrackReader::~TrackReader()
{
	// The thread ahead runs a lambda that uses this object's decoder, demuxer and frame, so it
	// must end before any member is destroyed.
	fAhead.reset();
	ffmpeg().av_channel_layout_uninit(&fResampledLayout);
}

TrackReader::TrackReader(const std::string& path, int32 streamIndex)
    : fPath(path), fIndex(streamIndex)
{
	// If either packet or the frame could not be allocated the file is not opened, and fStream
	// must not be used.
	fStatus = fPacket && fChunk && fFrame ? Open() : B_NO_MEMORY;
}

// Also the rewind of SeekToFrame: it replaces the demuxer and resets the read position, but leaves
// decoder, scaler and resampler to the caller. Pointers into the old context, fStream among them,
// are invalid once fContext is assigned.
status_t TrackReader::Open()
{
	fAhead.reset();
	status_t status;
	fContext = open_input(fPath, &status);
	if (!fContext)
		return status;
	if (fIndex < 0 || fIndex >= (int32)fContext->nb_streams)
		return B_BAD_INDEX;
	// Lets the demuxer skip the data of the other streams. This is only a hint to it, so
	// NextPacket still checks the stream index.
	for (unsigned int i = 0; i < fContext->nb_streams; i++) {
		if ((int32)i != fIndex)
			fContext->streams[i]->discard = AVDISCARD_ALL;
	}
	fStream = fContext->streams[fIndex];
	fCurrent = 0;
	fDraining = false;
	fPending.clear();
	return B_OK;
}

status_t TrackReader::EncodedFormat(media_format* format) const
{
	const AVCodecParameters* codec = fStream->codecpar;
	*format = media_format();
	format->source = std::make_shared<MediaSource>(fStream);
	if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
		format->type = B_MEDIA_ENCODED_VIDEO;
		media_encoded_video_format& video = format->u.encoded_video;
		AVRational rate = ffmpeg().av_guess_frame_rate(fContext.get(), fStream, nullptr);
		// A rate of 30000/1001 becomes 29.97. Zero stands for an unknown rate, and ReadVideoFrame
		// then does not compute times from it.
		video.output.field_rate = rate.num > 0 && rate.den > 0 ? (float)av_q2d(rate) : 0;
		video.output.display.line_width = codec->width;
		video.output.display.line_count = codec->height;
		// The last line counts from 0, so 480 lines give 479. The test keeps a height of 0 from
		// wrapping round.
		video.output.last_active = codec->height > 0 ? codec->height - 1 : 0;
		video.output.orientation = B_VIDEO_TOP_LEFT_RIGHT;
		// FFmpeg gives an unknown aspect ratio a numerator of 0, which becomes 1 here, so 0/1 is
		// reported as square pixels.
		video.output.pixel_width_aspect =
		    codec->sample_aspect_ratio.num > 0 ? codec->sample_aspect_ratio.num : 1;
		video.output.pixel_height_aspect =
		    codec->sample_aspect_ratio.den > 0 ? codec->sample_aspect_ratio.den : 1;
		video.avg_bit_rate = (float)codec->bit_rate;
		video.encoding = (uint32)codec->codec_id;
		return B_OK;
	}
	if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
		media_raw_audio_format raw;
		raw.frame_rate = (float)codec->sample_rate;
		raw.channel_count = codec->ch_layout.nb_channels;
		// Stored PCM is described as raw audio with only its rate and channel count filled in; it
		// still passes through the decoder when frames are read.
		if (IsPCM(codec->codec_id)) {
			format->type = B_MEDIA_RAW_AUDIO;
			format->u.raw_audio = raw;
			return B_OK;
		}
		format->type = B_MEDIA_ENCODED_AUDIO;
		format->u.encoded_audio.output = raw;
		format->u.encoded_audio.encoding = (uint32)codec->codec_id;
		format->u.encoded_audio.bit_rate = (float)codec->bit_rate;
		format->u.encoded_audio.frame_size = codec->frame_size;
		return B_OK;
	}
	return B_MEDIA_BAD_FORMAT;
}

void TrackReader::GetCodecInfo(media_codec_info* info) const
{
	fill_codec_info(fStream->codecpar->codec_id, info);
}

status_t TrackReader::OpenDecoder()
{
	// The decoder survives a new negotiation, since the output format concerns only the conversion
	// after it. SeekToFrame drops it to begin again from the start.
	if (fDecoder)
		return B_OK;
	const AVCodec* codec = ffmpeg().avcodec_find_decoder(fStream->codecpar->codec_id);
	if (codec == nullptr)
		return B_NOT_SUPPORTED;
	CodecContext decoder(ffmpeg().avcodec_alloc_context3(codec));
	if (!decoder)
		return B_NO_MEMORY;
	int result = ffmpeg().avcodec_parameters_to_context(decoder.get(), fStream->codecpar);
	if (result < 0)
		return media_status(result);
	// The decoder needs the stream's time base to interpret packet timestamps. A thread count of 0
	// lets FFmpeg choose the number of threads.
	decoder->pkt_timebase = fStream->time_base;
	decoder->thread_count = 0;
	result = ffmpeg().avcodec_open2(decoder.get(), codec, nullptr);
	if (result < 0)
		return media_status(result);
	// Stored only once it is open, so a non-null fDecoder can be used at once and a failed attempt
	// can be repeated.
	fDecoder = std::move(decoder);
	return B_OK;
}

void TrackReader::NegotiateVideo(media_format* format) const
{
	media_raw_video_format proposal = format->u.raw_video;
	media_format encoded;
	EncodedFormat(&encoded);
	media_raw_video_format& video = format->u.raw_video;
	video = encoded.u.encoded_video.output;
	// The decoder gives frames of the stream's own size in any colour space it can convert to.
	color_space space = proposal.display.format;
	// A colour space the kit cannot decode into is answered with B_RGB32, not with an error; the
	// caller has to look at the format it gets back.
	if (pixel_format_for(space) == AV_PIX_FMT_NONE)
		space = B_RGB32;
	video.display.format = space;
	uint32 row = (uint32)get_bytes_per_row(space, video.display.line_width);
	// The caller may ask for longer rows but not for shorter ones. For 100 pixels of B_RGB32 a row
	// takes 400 bytes: a proposal of 512 is kept, one of 0 becomes 400.
	video.display.bytes_per_row = std::max(row, proposal.display.bytes_per_row);
	video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
	format->type = B_MEDIA_RAW_VIDEO;
}

void TrackReader::NegotiateAudio(media_format* format) const
{
	media_raw_audio_format proposal = format->u.raw_audio;
	media_raw_audio_format& audio = format->u.raw_audio;
	audio = media_raw_audio_format();
	audio.frame_rate = (float)fStream->codecpar->sample_rate;
	audio.channel_count = fStream->codecpar->ch_layout.nb_channels;
	audio.format = sample_format_for(proposal.format) != AV_SAMPLE_FMT_NONE ? proposal.format
	                                                                        : (uint32)B_AUDIO_SHORT;
	audio.byte_order = B_MEDIA_LITTLE_ENDIAN;
	// The size bits of the format give the bytes of one sample, so stereo B_AUDIO_SHORT takes 2 *
	// 2 = 4 bytes a frame. DecodedFormat has already refused a channel count of 0, which would
	// make the remainder below divide by zero.
	size_t frameBytes = (audio.format & B_AUDIO_SIZE_MASK) * audio.channel_count;
	size_t buffer = proposal.buffer_size;
	// A buffer too small for one frame counts as left open: with 4-byte frames a proposal of 0
	// gives 4096 * 4 = 16384 bytes. Others are cut to whole frames, so 1002 becomes 1000.
	if (buffer < frameBytes)
		buffer = kAudioBufferFrames * frameBytes;
	audio.buffer_size = buffer - buffer % frameBytes;
	format->type = B_MEDIA_RAW_AUDIO;
}

status_t TrackReader::DecodedFormat(media_format* format)
{
	if (format == nullptr)
		return B_BAD_VALUE;
	status_t status = OpenDecoder();
	if (status != B_OK)
		return status;
	// Frames made ahead in the old format are dropped with the thread that made them.
	fAhead.reset();
	// Works on a copy, so that a failure leaves the caller's format and fDecoded as they were.
	media_format answer = *format;
	answer.source = std::make_shared<MediaSource>(fStream);
	if (fStream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
		if (fStream->codecpar->width <= 0 || fStream->codecpar->height <= 0)
			return B_MEDIA_BAD_FORMAT;
		NegotiateVideo(&answer);
	} else if (fStream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
		if (fStream->codecpar->ch_layout.nb_channels <= 0 || fStream->codecpar->sample_rate <= 0)
			return B_MEDIA_BAD_FORMAT;
		NegotiateAudio(&answer);
	} else {
		return B_MEDIA_BAD_FORMAT;
	}
	*format = answer;
	fDecoded = answer;
	fNegotiated = true;
	// Both converters were built for the previous output format; the next frame makes new ones.
	fScaler.reset();
	fResampler.reset();
	return B_OK;
}

// On B_OK the packet holds a reference that the caller must release. The end of the file comes
// back as B_LAST_BUFFER_ERROR, which ReceiveFrame tells apart from real read errors.
status_t TrackReader::NextPacket(AVPacket* packet)
{
	for (;;) {
		int result = ffmpeg().av_read_frame(fContext.get(), packet);
		if (result < 0)
			return result == AVERROR_EOF ? B_LAST_BUFFER_ERROR : media_status(result);
		if (packet->stream_index == fIndex)
			return B_OK;
		ffmpeg().av_packet_unref(packet);
	}
}

// Asks the decoder for a frame first and feeds it a packet only when it wants more input, because
// one packet may yield several frames or none. On B_OK the frame is in fFrame and the caller must
// unref it.
status_t TrackReader::ReceiveFrame()
{
	for (;;) {
		int result = ffmpeg().avcodec_receive_frame(fDecoder.get(), fFrame.get());
		if (result == 0)
			return B_OK;
		if (result == AVERROR_EOF)
			return B_LAST_BUFFER_ERROR;
		if (result != AVERROR(EAGAIN))
			return media_status(result);
		if (fDraining)
			return B_LAST_BUFFER_ERROR;
		status_t status = NextPacket(fPacket.get());
		if (status == B_LAST_BUFFER_ERROR) {
			// The end of the file is not yet the end of the frames: a decoder may hold some back
			// for reordering. The null packet makes it release them, and fDraining keeps the loop
			// from reading the demuxer again.
			fDraining = true;
			ffmpeg().avcodec_send_packet(fDecoder.get(), nullptr);
			continue;
		}
		if (status != B_OK)
			return status;
		result = ffmpeg().avcodec_send_packet(fDecoder.get(), fPacket.get());
		ffmpeg().av_packet_unref(fPacket.get());
		if (result < 0 && result != AVERROR(EAGAIN))
			return media_status(result);
	}
}

// Times count from the stream's own start. With a time base of 1/90000 and a start of 9000,
// timestamp 99000 is 90000 ticks in, or 1000000 microseconds. A missing timestamp gives -1.
bigtime_t TrackReader::StartTimeOf(int64 timestamp) const
{
	if (timestamp == AV_NOPTS_VALUE)
		return -1;
	int64 start = fStream->start_time != AV_NOPTS_VALUE ? fStream->start_time : 0;
	return to_microseconds(timestamp - start, fStream->time_base);
}

// Decodes the next frame and converts it into made's frame (the negotiated colour space, rows
// padded: the converter writes whole vector blocks past a row's end). On the thread ahead.
status_t TrackReader::ConvertNextFrame(FramesAhead::Made* made)
{
	status_t status = ReceiveFrame();
	if (status != B_OK)
		return status;
	const media_video_display_info& display = fDecoded.u.raw_video.display;
	AVPixelFormat target = pixel_format_for(display.format);
	AVFrame* frame = fFrame.get();
	// A frame that already has the negotiated size and pixel format is filled again, which spares
	// an allocation for each picture.
	if (!made->frame || made->frame->width != (int)display.line_width ||
	    made->frame->height != (int)display.line_count || made->frame->format != target) {
		made->frame.reset(ffmpeg().av_frame_alloc());
		if (!made->frame) {
			ffmpeg().av_frame_unref(frame);
			return B_NO_MEMORY;
		}
		made->frame->width = display.line_width;
		made->frame->height = display.line_count;
		made->frame->format = target;
		// Aligns the rows to 64 bytes: 100 pixels of 4 bytes take 400 bytes, padded to 448. This
		// is why ReadVideoFrame copies row by row into the caller's layout.
		if (ffmpeg().av_frame_get_buffer(made->frame.get(), 64) < 0) {
			ffmpeg().av_frame_unref(frame);
			return B_NO_MEMORY;
		}
	}
	// The stream may change its picture size or pixel format midway. The scaler is then rebuilt
	// for the new source, while the output keeps the negotiated size.
	if (!fScaler || frame->format != fScaledFrom || frame->width != fScaledWidth ||
	    frame->height != fScaledHeight) {
		fScaler = make_scaler(frame->width, frame->height, (AVPixelFormat)frame->format,
		                      display.line_width, display.line_count, target);
		fScaledFrom = frame->format;
		fScaledWidth = frame->width;
		fScaledHeight = frame->height;
	}
	// A failed conversion does not return at once, so that the decoded frame is still released
	// below.
	status = B_OK;
	if (!fScaler || ffmpeg().sws_scale_frame(fScaler.get(), made->frame.get(), frame) < 0)
		status = B_NOT_SUPPORTED;
	// Must be read before the unref, which resets the frame's fields.
	made->timestamp = frame->best_effort_timestamp;
	made->key = frame->key_frame != 0;
	ffmpeg().av_frame_unref(frame);
	return status;
}

status_t TrackReader::ReadVideoFrame(void* buffer, media_header* header)
{
	// The thread starts with the first video read. From then on it uses demuxer, decoder and
	// fFrame, and the caller must leave them alone until fAhead is reset.
	if (!fAhead) {
		fAhead = std::make_unique<FramesAhead>(
		    [this](FramesAhead::Made* made) { return ConvertNextFrame(made); });
	}
	FramesAhead::Made made = fAhead->Next();
	if (made.status != B_OK)
		return made.status;
	const media_video_display_info& display = fDecoded.u.raw_video.display;
	AVPixelFormat target = pixel_format_for(display.format);
	// Copies only the visible bytes of each row. With 448-byte source rows and 512-byte rows in
	// the buffer, 400 bytes move per line and the caller's padding stays untouched.
	ffmpeg().av_image_copy_plane(static_cast<uint8*>(buffer), display.bytes_per_row,
	                             made.frame->data[0], made.frame->linesize[0],
	                             ffmpeg().av_image_get_linesize(target, display.line_width, 0),
	                             display.line_count);
	if (header != nullptr) {
		*header = media_header();
		header->type = B_MEDIA_RAW_VIDEO;
		header->size_used = (size_t)display.bytes_per_row * display.line_count;
		bigtime_t time = StartTimeOf(made.timestamp);
		// Without a timestamp the time follows from the frame number: frame 50 at 25 frames a
		// second starts at 2000000 microseconds.
		if (time < 0 && fDecoded.u.raw_video.field_rate > 0)
			time = (bigtime_t)std::llround(fCurrent * 1e6 / fDecoded.u.raw_video.field_rate);
		header->start_time = time;
		header->u.encoded_video.field_flags = made.key ? B_MEDIA_KEY_FRAME : 0;
		header->u.encoded_video.line_count = display.line_count;
	}
	fAhead->GiveBack(std::move(made.frame));
	// Counts frames handed to the caller, not those the thread has already decoded, so
	// CurrentFrame is not affected by the work ahead.
	fCurrent++;
	return B_OK;
}

// Converts the decoded frame into fPending in the negotiated sample format.
status_t TrackReader::Resample()
{
	const media_raw_audio_format& audio = fDecoded.u.raw_audio;
	AVFrame* frame = fFrame.get();
	// A stream may change its sample format, rate or channels between frames.
	bool changed = frame->format != fResampledFrom || frame->sample_rate != fResampledRate ||
	               ffmpeg().av_channel_layout_compare(&frame->ch_layout, &fResampledLayout) != 0;
	// The new source settings are remembered even if the frame turns out to be empty, so the next
	// frame is compared with the latest state.
	if (changed) {
		fResampler.reset();
		fResampledFrom = frame->format;
		fResampledRate = frame->sample_rate;
		ffmpeg().av_channel_layout_uninit(&fResampledLayout);
		ffmpeg().av_channel_layout_copy(&fResampledLayout, &frame->ch_layout);
	}
	if (frame->nb_samples <= 0 || frame->sample_rate <= 0) {
		ffmpeg().av_frame_unref(frame);
		return B_OK;
	}
	// Built on the first frame after a reset. A frame that names no channels is taken to have the
	// default layout for the output's channel count.
	if (!fResampler) {
		SwrContext* context = nullptr;
		AVChannelLayout layout;
		ffmpeg().av_channel_layout_default(&layout, audio.channel_count);
		AVChannelLayout* source = frame->ch_layout.nb_channels > 0 ? &frame->ch_layout : &layout;
		int result = ffmpeg().swr_alloc_set_opts2(
		    &context, &layout, sample_format_for(audio.format), (int)audio.frame_rate, source,
		    (AVSampleFormat)frame->format, frame->sample_rate, 0, nullptr);
		ffmpeg().av_channel_layout_uninit(&layout);
		if (result < 0 || ffmpeg().swr_init(context) < 0) {
			ffmpeg().swr_free(&context);
			return B_NOT_SUPPORTED;
		}
		fResampler.reset(context);
	}
	size_t frameBytes = (audio.format & B_AUDIO_SIZE_MASK) * audio.channel_count;
	// This is an upper bound that includes samples the resampler still holds from earlier frames.
	// fPending grows by it and is then cut to what was written: with 4-byte frames, a bound of
	// 1056 and 1024 done, 4224 bytes are added and 4096 kept.
	int capacity = ffmpeg().swr_get_out_samples(fResampler.get(), frame->nb_samples);
	size_t old = fPending.size();
	fPending.resize(old + (size_t)capacity * frameBytes);
	uint8* out = fPending.data() + old;
	int done = ffmpeg().swr_convert(fResampler.get(), &out, capacity,
	                                (const uint8**)frame->extended_data, frame->nb_samples);
	ffmpeg().av_frame_unref(frame);
	if (done < 0) {
		// Takes the unwritten space away again, so fPending holds converted samples only.
		fPending.resize(old);
		return media_status(done);
	}
	fPending.resize(old + (size_t)done * frameBytes);
	return B_OK;
}

status_t TrackReader::ReadAudioFrames(void* buffer, int64* frameCount, media_header* header)
{
	const media_raw_audio_format& audio = fDecoded.u.raw_audio;
	size_t frameBytes = (audio.format & B_AUDIO_SIZE_MASK) * audio.channel_count;
	// Decoded frames seldom match the buffer size, so they collect in fPending until one buffer is
	// full; what is left over waits for the next call.
	while (fPending.size() < audio.buffer_size) {
		status_t status = ReceiveFrame();
		// At the end of the track the remaining samples still go out as a short buffer. The call
		// after that finds nothing and returns B_LAST_BUFFER_ERROR.
		if (status == B_LAST_BUFFER_ERROR)
			break;
		if (status != B_OK)
			return status;
		status = Resample();
		if (status != B_OK)
			return status;
	}
	size_t bytes = std::min(fPending.size(), audio.buffer_size);
	bytes -= bytes % frameBytes;
	if (bytes == 0)
		return B_LAST_BUFFER_ERROR;
	memcpy(buffer, fPending.data(), bytes);
	fPending.erase(fPending.begin(), fPending.begin() + bytes);
	if (header != nullptr) {
		*header = media_header();
		header->type = B_MEDIA_RAW_AUDIO;
		header->size_used = bytes;
		// The time comes from the sample position and not from stream timestamps: position 44100
		// at 44100 Hz is 1000000 microseconds. It is taken before fCurrent moves on, so it is the
		// time of the first frame in the buffer.
		header->start_time = (bigtime_t)std::llround(fCurrent * 1e6 / audio.frame_rate);
		header->u.raw_audio.frame_count = (uint32)(bytes / frameBytes);
	}
	*frameCount = (int64)(bytes / frameBytes);
	fCurrent += *frameCount;
	return B_OK;
}

// No buffer size is passed, so the buffer must hold what was negotiated: buffer_size bytes for
// audio, bytes_per_row * line_count for video. On an error *frameCount stays 0.
status_t TrackReader::ReadFrames(void* buffer, int64* frameCount, media_header* header)
{
	if (buffer == nullptr || frameCount == nullptr)
		return B_BAD_VALUE;
	*frameCount = 0;
	if (!fNegotiated) {
		// Frames in the decoder's own choice of format.
		media_format format;
		status_t status = DecodedFormat(&format);
		if (status != B_OK)
			return status;
	}
	if (fDecoded.type == B_MEDIA_RAW_VIDEO) {
		status_t status = ReadVideoFrame(buffer, header);
		if (status == B_OK)
			*frameCount = 1;
		return status;
	}
	return ReadAudioFrames(buffer, frameCount, header);
}

// Codecs with a fixed sample size are counted by bytes: 4096 bytes of 16-bit stereo are 32768 / 32
// = 1024 samples. Others go by packet duration, where 20 ticks of 1/1000 at 48000 Hz make 960, and
// last by the codec's frame size.
int64 TrackReader::SamplesIn(const AVPacket* packet) const
{
	const AVCodecParameters* codec = fStream->codecpar;
	int bits = ffmpeg().av_get_bits_per_sample(codec->codec_id);
	if (bits > 0 && codec->ch_layout.nb_channels > 0)
		return (int64)packet->size * 8 / (bits * codec->ch_layout.nb_channels);
	if (packet->duration > 0 && codec->sample_rate > 0)
		return ffmpeg().av_rescale_q(packet->duration, fStream->time_base,
		                             AVRational{1, codec->sample_rate});
	return codec->frame_size;
}

status_t TrackReader::ReadChunk(char** buffer, int32* size, media_header* header)
{
	if (buffer == nullptr || size == nullptr)
		return B_BAD_VALUE;
	// Chunks and decoded frames share the demuxer: no frames are made ahead beside chunks.
	fAhead.reset();
	// Ends the loan of the previous chunk, whose data the caller's pointer refers to. fChunk is
	// separate from fPacket, so decoding does not disturb a chunk on loan.
	ffmpeg().av_packet_unref(fChunk.get());
	status_t status = NextPacket(fChunk.get());
	if (status != B_OK)
		return status;
	AVPacket* chunk = fChunk.get();
	*buffer = reinterpret_cast<char*>(chunk->data);
	*size = chunk->size;
	bool video = fStream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
	if (header != nullptr) {
		*header = media_header();
		header->type = video ? B_MEDIA_ENCODED_VIDEO : B_MEDIA_ENCODED_AUDIO;
		header->size_used = chunk->size;
		// Some containers store no presentation time for a chunk; the decoding time then stands
		// in. With neither, the start time is -1.
		header->start_time = StartTimeOf(chunk->pts != AV_NOPTS_VALUE ? chunk->pts : chunk->dts);
		uint32 key = (chunk->flags & AV_PKT_FLAG_KEY) != 0 ? B_MEDIA_KEY_FRAME : 0;
		if (video)
			header->u.encoded_video.field_flags = key;
		else
			header->u.encoded_audio.buffer_flags = key;
	}
	fCurrent += video ? 1 : SamplesIn(chunk);
	return B_OK;
}

// Counts the track's frames (audio: samples) by reading its chunks through a demuxer of its own.
int64 TrackReader::ScanFrameCount() const
{
	// A second demuxer leaves the read position and the thread ahead undisturbed. The scan goes
	// through the whole file, so CountFrames turns to it only when the stream's own figures do not
	// settle the count.
	status_t status;
	InputContext context = open_input(fPath, &status);
	if (!context)
		return 0;
	for (unsigned int i = 0; i < context->nb_streams; i++) {
		if ((int32)i != fIndex)
			context->streams[i]->discard = AVDISCARD_ALL;
	}
	Packet packet(ffmpeg().av_packet_alloc());
	bool video = fStream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
	int64 count = 0;
	while (packet && ffmpeg().av_read_frame(context.get(), packet.get()) >= 0) {
		if (packet->stream_index == fIndex)
			count += video ? 1 : SamplesIn(packet.get());
		ffmpeg().av_packet_unref(packet.get());
	}
	return count;
}

int64 TrackReader::CountFrames()
{
	// A negative value means not counted yet; the result is kept because a scan is slow.
	if (fFrameCount >= 0)
		return fFrameCount;
	const AVCodecParameters* codec = fStream->codecpar;
	if (codec->codec_type == AVMEDIA_TYPE_VIDEO && fStream->nb_frames > 0) {
		// A header may count a frame that was never stored (an encoder's delay): an index
		// that knows every stored chunk is then right. An index the container builds while it
		// reads (a file cut before its index) knows fewer chunks than are stored, and the
		// header's count stands: the frames it misses make the video a damaged one.
		int64 entries = ffmpeg().avformat_index_get_entries_count(fStream);
		fFrameCount = fStream->nb_frames;
		// With a header count of 100 and 99 index entries, a scan that finds 99 chunks gives 99.
		// In a cut file with 40 entries and 60 stored chunks the 100 stays. The scan runs only
		// when the index falls short.
		if (entries < fStream->nb_frames && ScanFrameCount() <= entries)
			fFrameCount = entries;
	} else if (codec->codec_type == AVMEDIA_TYPE_AUDIO && fStream->duration != AV_NOPTS_VALUE &&
	           fStream->duration > 0 && codec->sample_rate > 0) {
		fFrameCount = ffmpeg().av_rescale_q(fStream->duration, fStream->time_base,
		                                    AVRational{1, codec->sample_rate});
	} else {
		fFrameCount = ScanFrameCount();
	}
	return fFrameCount;
}

bigtime_t TrackReader::Duration() const
{
	// The stream's own length comes first, since the length of the whole file may be that of a
	// longer track.
	if (fStream->duration != AV_NOPTS_VALUE && fStream->duration > 0)
		return to_microseconds(fStream->duration, fStream->time_base);
	if (fContext->duration != AV_NOPTS_VALUE && fContext->duration > 0)
		return ffmpeg().av_rescale_q(fContext->duration, AV_TIME_BASE_Q, AVRational{1, 1000000});
	return 0;
}

status_t TrackReader::SeekToFrame(int64* frame)
{
	if (frame == nullptr || *frame < 0)
		return B_BAD_VALUE;
	if (*frame == fCurrent)
		return B_OK;
	// From the start again, then forward frame by frame: exact for every codec and container.
	if (*frame < fCurrent) {
		// Saved before the reset, because a new negotiation with the old answer as its proposal
		// gives the same format again.
		media_format decoded = fDecoded;
		bool negotiated = fNegotiated;
		// The thread ahead must end before the decoder it uses is destroyed. The decoder goes too,
		// as it may hold frames of the old position or already be drained.
		fAhead.reset();
		fDecoder.reset();
		fScaler.reset();
		fResampler.reset();
		fNegotiated = false;
		status_t status = Open();
		if (status != B_OK)
			return status;
		if (negotiated) {
			status = DecodedFormat(&decoded);
			if (status != B_OK)
				return status;
		}
	}
	if (*frame == fCurrent)
		return B_OK;
	if (!fNegotiated) {
		media_format format;
		status_t status = DecodedFormat(&format);
		if (status != B_OK)
			return status;
	}
	// The skipped frames are decoded and converted like any others and then overwritten, so a seek
	// costs as much as reading the distance.
	std::vector<uint8> scratch;
	if (fDecoded.type == B_MEDIA_RAW_VIDEO) {
		const media_video_display_info& display = fDecoded.u.raw_video.display;
		scratch.resize((size_t)display.bytes_per_row * display.line_count);
	} else {
		scratch.resize(fDecoded.u.raw_audio.buffer_size);
	}
	while (fCurrent < *frame) {
		int64 count = 0;
		status_t status = ReadFrames(scratch.data(), &count, nullptr);
		// A target past the end stops here: for a video of 100 frames *frame becomes 100 and the
		// caller gets B_LAST_BUFFER_ERROR.
		if (status != B_OK) {
			*frame = fCurrent;
			return status;
		}
	}
	*frame = fCurrent;
	return B_OK;
}

} // namespace BPrivate
