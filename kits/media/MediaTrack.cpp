/*
 * Forwards calls on a track to one of two backends, the reader or the writer that its constructor
 * was given. Which pointer is set decides what the track can do: reading and seeking need fReader,
 * writing needs fWriter, and the wrong kind mostly gets B_NOT_ALLOWED. The forwarding methods
 * check InitCheck first, so a backend whose set-up failed is not asked for work.
 */
#include "MediaTrack.h"

#include "TrackReader.h"
#include "TrackWriter.h"

#include <Errors.h>

using BPrivate::TrackReader;
using BPrivate::TrackWriter;

BMediaTrack::BMediaTrack(std::unique_ptr<TrackReader> reader) : fReader(std::move(reader)) {}

BMediaTrack::BMediaTrack(std::unique_ptr<TrackWriter> writer) : fWriter(std::move(writer)) {}

// Defined here and not in the header, where the two backends are only forward declared: unique_ptr
// needs their complete types to delete them.
BMediaTrack::~BMediaTrack() = default;

status_t BMediaTrack::InitCheck() const
{
	if (fReader)
		return fReader->InitCheck();
	// With neither backend the answer is B_NO_INIT, so once InitCheck gives B_OK a null fReader
	// means that fWriter is set. The methods below rely on this when they use fWriter without a
	// test.
	return fWriter ? fWriter->InitCheck() : B_NO_INIT;
}

status_t BMediaTrack::EncodedFormat(media_format* format) const
{
	if (format == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	if (fReader)
		return fReader->EncodedFormat(format);
	*format = fWriter->Format();
	return B_OK;
}

status_t BMediaTrack::DecodedFormat(media_format* format, uint32 /*flags*/)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	return fReader ? fReader->DecodedFormat(format) : B_NOT_ALLOWED;
}

status_t BMediaTrack::GetCodecInfo(media_codec_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	if (fReader)
		fReader->GetCodecInfo(info);
	else
		fWriter->GetCodecInfo(info);
	return B_OK;
}

int64 BMediaTrack::CountFrames() const
{
	if (InitCheck() != B_OK)
		return 0;
	return fReader ? fReader->CountFrames() : fWriter->CountFrames();
}

bigtime_t BMediaTrack::Duration() const
{
	// A written track reports 0 here even after frames were written.
	return InitCheck() == B_OK && fReader ? fReader->Duration() : 0;
}

int64 BMediaTrack::CurrentFrame() const
{
	if (InitCheck() != B_OK)
		return 0;
	// Writing only appends, so the position of a written track is its frame count.
	return fReader ? fReader->CurrentFrame() : fWriter->CountFrames();
}

status_t BMediaTrack::SeekToFrame(int64* frame, int32 /*flags*/)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	return fReader ? fReader->SeekToFrame(frame) : B_NOT_ALLOWED;
}

status_t BMediaTrack::ReadFrames(void* buffer, int64* frameCount, media_header* header,
                                 media_decode_info* /*info*/)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	return fReader ? fReader->ReadFrames(buffer, frameCount, header) : B_NOT_ALLOWED;
}

status_t BMediaTrack::ReadChunk(char** buffer, int32* size, media_header* header)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	return fReader ? fReader->ReadChunk(buffer, size, header) : B_NOT_ALLOWED;
}

status_t BMediaTrack::WriteFrames(const void* data, int32 frameCount, int32 flags)
{
	media_encode_info info;
	info.flags = (uint32)flags;
	return WriteFrames(data, (int64)frameCount, &info);
}

status_t BMediaTrack::WriteFrames(const void* data, int64 frameCount, media_encode_info* info)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	return fWriter ? fWriter->WriteFrames(data, frameCount, info) : B_NOT_ALLOWED;
}

status_t BMediaTrack::WriteChunk(const void* data, size_t size, uint32 flags)
{
	media_encode_info info;
	info.flags = flags;
	return WriteChunk(data, size, &info);
}

status_t BMediaTrack::WriteChunk(const void* data, size_t size, media_encode_info* info)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	return fWriter ? fWriter->WriteChunk(data, size, info) : B_NOT_ALLOWED;
}

status_t BMediaTrack::Flush()
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// A read track holds nothing to write out, so flushing it succeeds and is not refused.
	return fWriter ? fWriter->Flush() : B_OK;
}
