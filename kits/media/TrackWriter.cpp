/*
 * Turns raw frames or ready-made chunks into the packets of one stream in a media file. The
 * constructor adds a stream and sets it up for copying, from the source's codec parameters, or for
 * encoding, with an encoder opened to match the raw format. A track can be added only before the
 * file is committed, and written only after. Raw frames are brought into fFrame, stamped and sent
 * through Encode, while chunks skip the encoder; both paths end in fPacket and the file writer.
 * Flush empties the encoder at the end.
 */
#include "TrackWriter.h"

#include "FullRangeConverter.h"

#include <Errors.h>

#include <cstring>

namespace BPrivate {

// Motion JPEG frames at this quantiser look like the sources the program is given.
static const int kMotionJPEGQuality = 2;
// The quantiser of codecs that would otherwise fall back to a low default bit rate.
static const int kDefaultQuality = 3;

TrackWriter::TrackWriter(FileWriter* file, const media_format& format,
                         const media_codec_info& codec)
    : fFile(file), fFormat(format), fCodec(codec)
{
	if (!fFrame || !fPacket) {
		fStatus = B_NO_MEMORY;
		return;
	}
	if (file->Committed()) {
		fStatus = B_NOT_ALLOWED;
		return;
	}
	fStream = ffmpeg().avformat_new_stream(file->Context(), nullptr);
	if (fStream == nullptr) {
		fStatus = B_NO_MEMORY;
		return;
	}
	AVCodecID id = (AVCodecID)codec.id;
	bool copy = codec.sub_id == 1;
	if (copy) {
		fStatus = InitCopy();
	} else {
		const AVCodec* encoder = ffmpeg().avcodec_find_encoder(id);
		if (encoder == nullptr) {
			fStatus = B_NOT_SUPPORTED;
			return;
		}
		fStatus = InitEncoder(encoder);
	}
	if (fStatus == B_OK)
		fStatus = CarryDisplayMatrix();
}

// Defined here because the header only declares FullRangeConverter, and its unique_ptr needs the
// whole type to destroy it.
TrackWriter::~TrackWriter() = default;

status_t TrackWriter::InitCopy()
{
	const MediaSource* source = fFormat.source.get();
	// The copied parameters describe the source's own codec, so asking for another codec id would
	// label the chunks wrongly; that is refused.
	if (source == nullptr || source->parameters == nullptr ||
	    source->parameters->codec_id != (AVCodecID)fCodec.id)
		return B_BAD_VALUE;
	int result = ffmpeg().avcodec_parameters_copy(fStream->codecpar, source->parameters);
	if (result < 0)
		return media_status(result);
	// The tag comes from the source's container and may mean nothing in this one; zero lets the
	// muxer choose its own.
	fStream->codecpar->codec_tag = 0;
	fTimeBase = source->timeBase;
	// Only a wish: the muxer may pick another time base when the header is written, which is why
	// fTimeBase is kept apart and packets are rescaled from it.
	fStream->time_base = fTimeBase;
	return B_OK;
}

status_t TrackWriter::InitEncoder(const AVCodec* encoder)
{
	CodecContext context(ffmpeg().avcodec_alloc_context3(encoder));
	if (!context)
		return B_NO_MEMORY;
	fEncoder = std::move(context);
	status_t status;
	if (fFormat.type == B_MEDIA_RAW_VIDEO && encoder->type == AVMEDIA_TYPE_VIDEO)
		status = InitVideo(encoder);
	else if (fFormat.type == B_MEDIA_RAW_AUDIO && encoder->type == AVMEDIA_TYPE_AUDIO)
		status = InitAudio(encoder);
	else
		status = B_MEDIA_BAD_FORMAT;
	if (status != B_OK)
		return status;
	// Such containers keep the codec's set-up in the file header, not in the packets. The encoder
	// reads the flag when it opens, so it has to be set before avcodec_open2.
	if ((fFile->Context()->oformat->flags & AVFMT_GLOBALHEADER) != 0)
		fEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
	int result = ffmpeg().avcodec_open2(fEncoder.get(), encoder, nullptr);
	if (result < 0)
		return media_status(result);
	// Taken after opening, because the encoder fills in its extradata only then.
	result = ffmpeg().avcodec_parameters_from_context(fStream->codecpar, fEncoder.get());
	if (result < 0)
		return media_status(result);
	fTimeBase = fEncoder->time_base;
	fStream->time_base = fTimeBase;
	return B_OK;
}

// The turn a player gives the source's frames goes with the frames, which are written as stored.
status_t TrackWriter::CarryDisplayMatrix()
{
	const MediaSource* source = fFormat.source.get();
	if (source == nullptr || source->displayMatrix.empty())
		return B_OK;
	size_t size = source->displayMatrix.size();
	uint8* matrix = ffmpeg().av_stream_new_side_data(fStream, AV_PKT_DATA_DISPLAYMATRIX, size);
	if (matrix == nullptr)
		return B_NO_MEMORY;
	memcpy(matrix, source->displayMatrix.data(), size);
	return B_OK;
}

// The source's pixel format when the encoder takes it (same codec: same chroma), else the
// encoder's best match for the frames' colour space.
static AVPixelFormat EncoderPixelFormat(const AVCodec* encoder, const MediaSource* source,
                                        AVPixelFormat input)
{
	if (encoder->pix_fmts == nullptr)
		return input;
	if (source != nullptr && source->parameters != nullptr &&
	    source->parameters->codec_id == encoder->id) {
		for (const AVPixelFormat* format = encoder->pix_fmts; *format != AV_PIX_FMT_NONE;
		     format++) {
			if (*format == source->parameters->format)
				return *format;
		}
	}
	return ffmpeg().avcodec_find_best_pix_fmt_of_list(encoder->pix_fmts, input, 0, nullptr);
}

status_t TrackWriter::InitVideo(const AVCodec* encoder)
{
	const media_raw_video_format& video = fFormat.u.raw_video;
	AVPixelFormat input = pixel_format_for(video.display.format);
	if (input == AV_PIX_FMT_NONE || video.display.line_width == 0 || video.display.line_count == 0)
		return B_MEDIA_BAD_FORMAT;
	AVCodecContext* context = fEncoder.get();
	context->width = (int)video.display.line_width;
	context->height = (int)video.display.line_count;
	context->pix_fmt = EncoderPixelFormat(encoder, fFormat.source.get(), input);
	// One tick is one frame: at 25 frames a second the time base is 1/25, so the frame stamped 3
	// starts at 120 ms. Without a field rate, 25 is assumed.
	AVRational rate =
	    video.field_rate > 0 ? ffmpeg().av_d2q(video.field_rate, 1001000) : AVRational{25, 1};
	context->framerate = rate;
	context->time_base = av_inv_q(rate);
	if (video.pixel_width_aspect > 0 && video.pixel_height_aspect > 0 &&
	    video.pixel_width_aspect != video.pixel_height_aspect) {
		context->sample_aspect_ratio = {video.pixel_width_aspect, video.pixel_height_aspect};
		fStream->sample_aspect_ratio = context->sample_aspect_ratio;
	}
	context->thread_count = 0;
	const MediaSource* source = fFormat.source.get();
	int64 sourceRate =
	    source != nullptr && source->parameters != nullptr ? source->parameters->bit_rate : 0;
	// Motion JPEG goes by quality, whatever the source's bit rate. Other codecs take over the
	// source's rate when it is known, else a fixed quantiser. Global quality is in lambda units,
	// hence the factor FF_QP2LAMBDA.
	if (encoder->id == AV_CODEC_ID_MJPEG) {
		context->flags |= AV_CODEC_FLAG_QSCALE;
		context->global_quality = FF_QP2LAMBDA * kMotionJPEGQuality;
	} else if (sourceRate > 0) {
		context->bit_rate = sourceRate;
	} else {
		context->flags |= AV_CODEC_FLAG_QSCALE;
		context->global_quality = FF_QP2LAMBDA * kDefaultQuality;
	}
	// The J formats hold full-range values; the context has to say so too, or a reader could take
	// them for limited range and show the wrong contrast.
	if (context->pix_fmt == AV_PIX_FMT_YUVJ420P || context->pix_fmt == AV_PIX_FMT_YUVJ422P ||
	    context->pix_fmt == AV_PIX_FMT_YUVJ444P)
		context->color_range = AVCOL_RANGE_JPEG;
	return B_OK;
}

status_t TrackWriter::InitAudio(const AVCodec* encoder)
{
	const media_raw_audio_format& audio = fFormat.u.raw_audio;
	AVSampleFormat sample = sample_format_for(audio.format);
	if (sample == AV_SAMPLE_FMT_NONE || audio.channel_count == 0 || audio.frame_rate <= 0)
		return B_MEDIA_BAD_FORMAT;
	// Raw frames are written as they come, so the encoder must take any count at once.
	if (encoder->sample_fmts == nullptr || encoder->sample_fmts[0] != sample ||
	    (encoder->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) == 0)
		return B_NOT_SUPPORTED;
	AVCodecContext* context = fEncoder.get();
	context->sample_fmt = sample;
	context->sample_rate = (int)audio.frame_rate;
	ffmpeg().av_channel_layout_default(&context->ch_layout, (int)audio.channel_count);
	context->time_base = {1, context->sample_rate};
	return B_OK;
}

// Picks a video frame's time in fTimeBase ticks: the caller's start time if there is one, else
// step after the last, beginning at 0. With 5 used last, a start time that rounds to 5 becomes 6,
// and a following frame without a time gets 7.
int64 TrackWriter::NextTimestamp(const media_encode_info* info, int64 step)
{
	int64 timestamp;
	if (info != nullptr && info->start_time >= 0)
		timestamp = from_microseconds(info->start_time, fTimeBase);
	else
		timestamp = fLastTimestamp == AV_NOPTS_VALUE ? 0 : fLastTimestamp + step;
	// Rounded times of a variable frame rate may meet; the stream's must rise.
	if (fLastTimestamp != AV_NOPTS_VALUE && timestamp <= fLastTimestamp)
		timestamp = fLastTimestamp + 1;
	fLastTimestamp = timestamp;
	return timestamp;
}

status_t TrackWriter::PrepareVideoFrame(const void* data)
{
	AVFrame* frame = fFrame.get();
	AVCodecContext* context = fEncoder.get();
	if (frame->buf[0] == nullptr) {
		frame->format = context->pix_fmt;
		frame->width = context->width;
		frame->height = context->height;
		int result = ffmpeg().av_frame_get_buffer(frame, 0);
		if (result < 0)
			return media_status(result);
	} else {
		// The encoder may still hold a reference to the previous picture. In that case this gives
		// the frame a buffer of its own, so that writing the new picture cannot change one not yet
		// encoded.
		int result = ffmpeg().av_frame_make_writable(frame);
		if (result < 0)
			return media_status(result);
	}
	const media_video_display_info& display = fFormat.u.raw_video.display;
	AVPixelFormat input = pixel_format_for(display.format);
	if (FullRangeConverter::Handles(input, context->pix_fmt)) {
		if (!fFullRange)
			fFullRange = std::make_unique<FullRangeConverter>();
		return fFullRange->Convert(data, (int)display.bytes_per_row, input, frame);
	}
	if (!fScaler) {
		fScaler = make_scaler(context->width, context->height, input, context->width,
		                      context->height, context->pix_fmt);
		if (!fScaler)
			return B_NOT_SUPPORTED;
	}
	// The caller's frame, lent to the converter (which copies it: it reads past row ends).
	Frame source(ffmpeg().av_frame_alloc());
	if (!source)
		return B_NO_MEMORY;
	source->width = context->width;
	source->height = context->height;
	source->format = input;
	source->data[0] = static_cast<uint8*>(const_cast<void*>(data));
	source->linesize[0] = (int)display.bytes_per_row;
	if (ffmpeg().sws_scale_frame(fScaler.get(), frame, source.get()) < 0)
		return B_NOT_SUPPORTED;
	return B_OK;
}

status_t TrackWriter::PrepareAudioFrame(const void* data, int64 frameCount)
{
	AVFrame* frame = fFrame.get();
	// The count can differ from call to call, so the old buffer is let go and one of the right
	// size is made. This also clears the pts, so WriteFrames sets it afterwards.
	ffmpeg().av_frame_unref(frame);
	frame->format = fEncoder->sample_fmt;
	frame->nb_samples = (int)frameCount;
	frame->sample_rate = fEncoder->sample_rate;
	int result = ffmpeg().av_channel_layout_copy(&frame->ch_layout, &fEncoder->ch_layout);
	if (result >= 0)
		result = ffmpeg().av_frame_get_buffer(frame, 0);
	if (result < 0)
		return media_status(result);
	// Interleaved samples fill one plane: 1024 stereo frames of 16-bit samples take 1024 x 2 x 2 =
	// 4096 bytes.
	size_t bytes = (size_t)frameCount * ffmpeg().av_get_bytes_per_sample(fEncoder->sample_fmt) *
	               fEncoder->ch_layout.nb_channels;
	memcpy(frame->data[0], data, bytes);
	return B_OK;
}

// Sends one frame, or null to start draining, then writes each packet that is ready, which may be
// none or several. EAGAIN means that the encoder wants more input and EOF that it is drained, so
// both end the loop with success.
status_t TrackWriter::Encode(AVFrame* frame)
{
	int result = ffmpeg().avcodec_send_frame(fEncoder.get(), frame);
	if (result < 0)
		return media_status(result);
	for (;;) {
		result = ffmpeg().avcodec_receive_packet(fEncoder.get(), fPacket.get());
		if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
			return B_OK;
		if (result < 0)
			return media_status(result);
		fPacket->stream_index = fStream->index;
		// A frame lasts one frame time: containers that store durations keep the last one.
		if (fPacket->duration <= 0 && fEncoder->codec_type == AVMEDIA_TYPE_VIDEO)
			fPacket->duration = 1;
		// The stream's time base is settled once the header is written: going from 1/25 to
		// 1/12800, a pts of 3 becomes 1536.
		ffmpeg().av_packet_rescale_ts(fPacket.get(), fTimeBase, fStream->time_base);
		status_t status = fFile->WritePacket(fPacket.get());
		ffmpeg().av_packet_unref(fPacket.get());
		if (status != B_OK)
			return status;
	}
}

status_t TrackWriter::WriteFrames(const void* data, int64 frameCount, const media_encode_info* info)
{
	if (fStatus != B_OK)
		return fStatus;
	if (data == nullptr || frameCount <= 0)
		return B_BAD_VALUE;
	if (!fEncoder || fFlushed || !fFile->Committed())
		return B_NOT_ALLOWED;
	if (fEncoder->codec_type == AVMEDIA_TYPE_VIDEO) {
		if (frameCount != 1)
			return B_BAD_VALUE;
		status_t status = PrepareVideoFrame(data);
		if (status != B_OK)
			return status;
		// fFrame is reused, so the type is set both ways; otherwise one forced key frame would
		// make the later ones key frames too.
		bool key = info != nullptr && (info->flags & B_MEDIA_KEY_FRAME) != 0;
		fFrame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
		fFrame->pts = NextTimestamp(info, 1);
	} else {
		status_t status = PrepareAudioFrame(data, frameCount);
		if (status != B_OK)
			return status;
		// Audio times run on by the sample count, gapless.
		fFrame->pts = fWritten;
	}
	status_t status = Encode(fFrame.get());
	// For audio fWritten is also the next pts, so it moves on only when the frames went through:
	// after 1024 and then 512 frames the next pts is 1536.
	if (status == B_OK)
		fWritten += frameCount;
	return status;
}

status_t TrackWriter::WriteChunk(const void* data, size_t size, const media_encode_info* info)
{
	if (fStatus != B_OK)
		return fStatus;
	if (data == nullptr || size == 0 || size > INT32_MAX)
		return B_BAD_VALUE;
	if (fFlushed || !fFile->Committed())
		return B_NOT_ALLOWED;
	AVPacket* packet = fPacket.get();
	int result = ffmpeg().av_new_packet(packet, (int)size);
	if (result < 0)
		return media_status(result);
	memcpy(packet->data, data, size);
	packet->stream_index = fStream->index;
	if (info != nullptr && info->start_time >= 0) {
		packet->pts = from_microseconds(info->start_time, fTimeBase);
		if (fLastTimestamp != AV_NOPTS_VALUE && packet->pts <= fLastTimestamp)
			packet->pts = fLastTimestamp + 1;
		packet->dts = packet->pts;
		fLastTimestamp = packet->pts;
	}
	// Audio chunks all count as key frames; for other tracks the caller's flag decides.
	bool audio = fStream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
	if (audio || (info != nullptr && (info->flags & B_MEDIA_KEY_FRAME) != 0))
		packet->flags |= AV_PKT_FLAG_KEY;
	ffmpeg().av_packet_rescale_ts(packet, fTimeBase, fStream->time_base);
	status_t status = fFile->WritePacket(packet);
	ffmpeg().av_packet_unref(packet);
	if (status == B_OK)
		fWritten++;
	return status;
}

status_t TrackWriter::Flush()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fFlushed || !fEncoder || !fFile->Committed())
		return B_OK;
	fFlushed = true;
	// Once it has been sent null the encoder takes no more frames, which is why fFlushed is set
	// first and blocks later writes.
	return Encode(nullptr);
}

} // namespace BPrivate
