// A media file: opened from an entry_ref for reading its tracks, or made for writing in a file
// format (get_next_file_format) on an entry_ref or a BDataIO, with tracks made by CreateTrack,
// then CommitHeader, the tracks' writes, and CloseFile.
#pragma once

#include <MediaFormats.h>

#include <memory>
#include <string>
#include <vector>

class BDataIO;
class BMediaTrack;
struct entry_ref;

namespace BPrivate {
class FileWriter;
}

class BMediaFile {
public:
	explicit BMediaFile(const entry_ref* ref, int32 flags = 0);
	BMediaFile(const entry_ref* ref, const media_file_format* format, int32 flags = 0);
	// Writes into destination (not owned); a container that goes back to fill in its header
	// needs a BPositionIO.
	BMediaFile(BDataIO* destination, const media_file_format* format, int32 flags = 0);
	virtual ~BMediaFile();
	BMediaFile(const BMediaFile&) = delete;
	BMediaFile& operator=(const BMediaFile&) = delete;

	status_t InitCheck() const { return fStatus; }
	// The container: for a read file, that of the container it was read from.
	status_t GetFileFormatInfo(media_file_format* format) const;

	// The file's rights notice; null when it has none.
	const char* Copyright() const;
	// Gives a file being written a rights notice (before CommitHeader).
	status_t AddCopyright(const char* copyright);

	int32 CountTracks() const;
	// The track of index, made on the first call and kept until released; null if none.
	BMediaTrack* TrackAt(int32 index);
	status_t ReleaseTrack(BMediaTrack* track);
	status_t ReleaseAllTracks();

	// A new track of a file being written: raw frames in format go through encoder; an
	// encoder that copies (sub_id 1, offered for a format read from a track) stores chunks.
	BMediaTrack* CreateTrack(media_format* format, const media_codec_info* encoder,
	                         uint32 flags = 0);
	status_t CommitHeader();
	// Finishes the file: drains the tracks, writes the container's index, closes it. The
	// status tells whether everything was written.
	status_t CloseFile();

private:
	void InitReading(const entry_ref* ref);
	void InitWriting(const media_file_format* format);

	status_t fStatus = B_NO_INIT;
	std::string fPath;
	media_file_format fFormat;
	std::string fCopyright;
	bool fHasCopyright = false;
	int32 fStreamCount = 0;
	std::vector<std::unique_ptr<BMediaTrack>> fTracks; // by index when reading
	std::unique_ptr<BPrivate::FileWriter> fWriter;
	bool fClosed = false;
};
