// Writes a media file: a muxer on a path or on a BDataIO, its streams, header, packets in
// interleaved order, and its trailer.
#pragma once

#include "MediaPrivate.h"

class BDataIO;

namespace BPrivate {

class FileWriter {
public:
	FileWriter(const std::string& path, const char* shortName);
	FileWriter(BDataIO* destination, const char* shortName);
	~FileWriter();
	FileWriter(const FileWriter&) = delete;
	FileWriter& operator=(const FileWriter&) = delete;

	status_t InitCheck() const { return fStatus; }
	AVFormatContext* Context() const { return fContext; }
	bool Committed() const { return fCommitted; }

	status_t SetCopyright(const char* copyright);
	status_t CommitHeader();
	// Takes the packet's data; its timestamps are in its stream's time base.
	status_t WritePacket(AVPacket* packet);
	// Writes the trailer and closes the output; the streams must be flushed before.
	status_t Close();

private:
	status_t Init(const char* shortName);

	status_t fStatus = B_NO_INIT;
	AVFormatContext* fContext = nullptr;
	AVIOContext* fOwnIO = nullptr; // over a BDataIO; null when FFmpeg opened the path
	bool fCommitted = false;
	bool fClosed = false;
	status_t fWriteStatus = B_OK;
};

} // namespace BPrivate
