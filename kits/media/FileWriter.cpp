/*
 * Writes encoded packets into a media file through FFmpeg's muxer, either to a path or to a
 * BDataIO. A constructor sets up the format context and its output, and leaves any failure in
 * fStatus. Streams must be in the context before CommitHeader; packets are taken between
 * CommitHeader and Close, which writes the trailer and releases the output. The first failed write
 * is kept in fWriteStatus, so that Close reports it too.
 */
#include "FileWriter.h"

#include <DataIO.h>
#include <Errors.h>

#include <cstdio>

namespace BPrivate {

static const int kIOBufferSize = 64 * 1024;

// FFmpeg 5 declares the buffer non-const.
static int WriteData(void* opaque, uint8* buffer, int size)
{
	BDataIO* io = static_cast<BDataIO*>(opaque);
	ssize_t written = io->Write(buffer, size);
	if (written < 0)
		return AVERROR(EIO);
	return (int)written;
}

static int64 SeekData(void* opaque, int64 offset, int whence)
{
	// The pointer went in as a BDataIO, so it must come back as one before the cast to
	// BPositionIO; a direct static cast from void could give a wrong address.
	BPositionIO* io = dynamic_cast<BPositionIO*>(static_cast<BDataIO*>(opaque));
	if (io == nullptr)
		return -1;
	// FFmpeg asks for the size through this same callback; the position is not moved.
	if ((whence & AVSEEK_SIZE) != 0) {
		off_t size = 0;
		return io->GetSize(&size) == B_OK ? size : -1;
	}
	// AVSEEK_FORCE is a flag mixed into whence and would hide the SEEK_ value in the comparisons
	// below.
	whence &= ~AVSEEK_FORCE;
	uint32 mode = whence == SEEK_CUR ? SEEK_CUR : (whence == SEEK_END ? SEEK_END : SEEK_SET);
	off_t position = io->Seek(offset, mode);
	return position < 0 ? -1 : position;
}

FileWriter::FileWriter(const std::string& path, const char* shortName)
{
	fStatus = Init(shortName);
	if (fStatus != B_OK)
		return;
	int result = ffmpeg().avio_open(&fContext->pb, path.c_str(), AVIO_FLAG_WRITE);
	if (result < 0)
		fStatus = media_status(result);
}

FileWriter::FileWriter(BDataIO* destination, const char* shortName)
{
	if (destination == nullptr) {
		fStatus = B_BAD_VALUE;
		return;
	}
	fStatus = Init(shortName);
	if (fStatus != B_OK)
		return;
	// The buffer has to come from av_malloc, because FFmpeg may free it and put another in its
	// place.
	uint8* buffer = static_cast<uint8*>(ffmpeg().av_malloc(kIOBufferSize));
	bool seekable = dynamic_cast<BPositionIO*>(destination) != nullptr;
	fOwnIO = buffer != nullptr
	             ? ffmpeg().avio_alloc_context(buffer, kIOBufferSize, 1, destination, nullptr,
	                                           WriteData, seekable ? SeekData : nullptr)
	             : nullptr;
	if (fOwnIO == nullptr) {
		// Covers both failures: av_free ignores null when the buffer itself could not be had.
		ffmpeg().av_free(buffer);
		fStatus = B_NO_MEMORY;
		return;
	}
	// Muxers look at this to decide whether they can go back and fill in sizes or an index.
	fOwnIO->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
	fContext->pb = fOwnIO;
}

status_t FileWriter::Init(const char* shortName)
{
	if (shortName == nullptr)
		return B_BAD_VALUE;
	int result = ffmpeg().avformat_alloc_output_context2(&fContext, nullptr, shortName, nullptr);
	if (result < 0 || fContext == nullptr)
		return B_MEDIA_BAD_FORMAT;
	return B_OK;
}

FileWriter::~FileWriter()
{
	// Close still needs fContext to write the trailer and release the output, and freeing the
	// context does not close its pb.
	Close();
	ffmpeg().avformat_free_context(fContext);
}

status_t FileWriter::SetCopyright(const char* copyright)
{
	if (fStatus != B_OK)
		return fStatus;
	if (copyright == nullptr)
		return B_BAD_VALUE;
	// The metadata goes out with the header, so a later change would not reach the file.
	if (fCommitted)
		return B_NOT_ALLOWED;
	return media_status(ffmpeg().av_dict_set(&fContext->metadata, "copyright", copyright, 0));
}

status_t FileWriter::CommitHeader()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fCommitted)
		return B_NOT_ALLOWED;
	if (fContext->nb_streams == 0)
		return B_MEDIA_BAD_FORMAT;
	int result = ffmpeg().avformat_write_header(fContext, nullptr);
	if (result < 0)
		return media_status(result);
	// Set only after success, since Close may write a trailer only behind a written header.
	fCommitted = true;
	return B_OK;
}

status_t FileWriter::WritePacket(AVPacket* packet)
{
	if (!fCommitted || fClosed)
		return B_NOT_ALLOWED;
	// The muxer takes over the packet's reference, even on failure, and leaves the packet blank;
	// the caller must not count on its data afterwards.
	int result = ffmpeg().av_interleaved_write_frame(fContext, packet);
	if (result < 0 && fWriteStatus == B_OK)
		fWriteStatus = media_status(result);
	return result < 0 ? media_status(result) : B_OK;
}

status_t FileWriter::Close()
{
	// A second call, such as the destructor's after an explicit Close, does no work and repeats
	// the stored result.
	if (fContext == nullptr || fClosed)
		return fStatus != B_OK ? fStatus : fWriteStatus;
	fClosed = true;
	status_t status = fStatus != B_OK ? fStatus : fWriteStatus;
	if (fCommitted) {
		// This also writes the packets still queued for interleaving, so it has to come before the
		// flush and the release.
		int result = ffmpeg().av_write_trailer(fContext);
		if (result < 0 && status == B_OK)
			status = media_status(result);
	}
	if (fContext->pb != nullptr) {
		ffmpeg().avio_flush(fContext->pb);
		// Buffered writes can fail without a call having reported it; the context remembers such
		// an error.
		if (fContext->pb->error < 0 && status == B_OK)
			status = media_status(fContext->pb->error);
	}
	if (fOwnIO != nullptr) {
		// Freed through fOwnIO, as the buffer may no longer be the one allocated in the
		// constructor. The destination itself is not deleted and has to live until Close is done.
		ffmpeg().av_freep(&fOwnIO->buffer);
		ffmpeg().avio_context_free(&fOwnIO);
		fContext->pb = nullptr;
	} else if (fContext->pb != nullptr) {
		ffmpeg().avio_closep(&fContext->pb);
	}
	fWriteStatus = status;
	return status;
}

} // namespace BPrivate
