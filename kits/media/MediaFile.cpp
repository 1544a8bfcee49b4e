#include "MediaFile.h"

#include "FileWriter.h"
#include "MediaTrack.h"
#include "TrackReader.h"
#include "TrackWriter.h"

#include <Entry.h>
#include <Errors.h>
#include <Path.h>

#include <algorithm>
#include <cstring>

using namespace BPrivate;

// The short name of the container a file was read from: of the demuxer's names, the one its
// extension asks for ("mp4" for a .mp4 read by the "mov,mp4,..." demuxer), else the first.
static std::string ContainerName(const AVInputFormat* demuxer, const std::string& path)
{
	std::string names = demuxer->name;
	std::string first = names.substr(0, names.find(','));
	const AVOutputFormat* byName = ffmpeg().av_guess_format(nullptr, path.c_str(), nullptr);
	if (byName == nullptr)
		return first;
	std::string wanted = byName->name;
	size_t start = 0;
	// Walks the comma-separated names whole, so a partial match does not count. For "mov,mp4" and
	// wanted "mp4", the first pass compares "mov" (start 0, end 3) and the second "mp4" (start 4,
	// end 7). After the last name start becomes size + 1, which ends the loop.
	while (start <= names.size()) {
		size_t end = names.find(',', start);
		if (end == std::string::npos)
			end = names.size();
		if (names.compare(start, end - start, wanted) == 0)
			return wanted;
		start = end + 1;
	}
	return first;
}

BMediaFile::BMediaFile(const entry_ref* ref, int32 /*flags*/)
{
	InitReading(ref);
}

BMediaFile::BMediaFile(const entry_ref* ref, const media_file_format* format, int32 /*flags*/)
{
	BPath path;
	fStatus = ref != nullptr ? path.SetTo(ref) : B_BAD_VALUE;
	if (fStatus != B_OK)
		return;
	fPath = path.Path();
	if (format == nullptr) {
		fStatus = B_BAD_VALUE;
		return;
	}
	// The libraries must be loaded before a FileWriter is made. On this early return fWriter stays
	// null, so CloseFile has nothing to finish.
	if ((fStatus = ffmpeg().Status()) != B_OK)
		return;
	fWriter = std::make_unique<FileWriter>(fPath, format->short_name);
	InitWriting(format);
}

BMediaFile::BMediaFile(BDataIO* destination, const media_file_format* format, int32 /*flags*/)
{
	if (format == nullptr) {
		fStatus = B_BAD_VALUE;
		return;
	}
	if ((fStatus = ffmpeg().Status()) != B_OK)
		return;
	fWriter = std::make_unique<FileWriter>(destination, format->short_name);
	InitWriting(format);
}

void BMediaFile::InitReading(const entry_ref* ref)
{
	BPath path;
	fStatus = ref != nullptr ? path.SetTo(ref) : B_BAD_VALUE;
	if (fStatus != B_OK)
		return;
	fPath = path.Path();
	if ((fStatus = ffmpeg().Status()) != B_OK)
		return;
	// This context serves only to probe the file and goes away with this method; track readers are
	// given the path instead.
	InputContext input = open_input(fPath, &fStatus);
	if (!input)
		return;
	fStreamCount = (int32)input->nb_streams;
	fTracks.resize(fStreamCount);

	std::string name = ContainerName(input->iformat, fPath);
	fFormat = media_file_format();
	media_file_format known;
	// get_next_file_format advances the cookie itself, so the loop has no step of its own.
	for (int32 cookie = 0; get_next_file_format(&cookie, &known) == B_OK;) {
		if (name == known.short_name) {
			fFormat = known;
			break;
		}
	}
	// An empty short name means that the kit's table has no such container: it can be read but is
	// not offered for writing, so the description is built from the demuxer.
	if (fFormat.short_name[0] == '\0') {
		fFormat.capabilities = media_file_format_can_read;
		fFormat.family = B_MISC_FORMAT_FAMILY;
		copy_name(fFormat.short_name, name);
		copy_name(fFormat.pretty_name,
		          input->iformat->long_name != nullptr ? input->iformat->long_name : name);
		if (input->iformat->mime_type != nullptr)
			copy_name(fFormat.mime_type, input->iformat->mime_type);
	}
	if (const AVDictionaryEntry* entry =
	        ffmpeg().av_dict_get(input->metadata, "copyright", nullptr, 0)) {
		fCopyright = entry->value;
		fHasCopyright = true;
	}
}

void BMediaFile::InitWriting(const media_file_format* format)
{
	fStatus = fWriter->InitCheck();
	fFormat = *format;
}

BMediaFile::~BMediaFile()
{
	// CloseFile must come first, since it drains the tracks into the writer. The tracks are then
	// dropped by hand because fWriter is declared after fTracks and would otherwise be destroyed
	// before them, while the TrackWriters were given a pointer to it.
	CloseFile();
	ReleaseAllTracks();
}

status_t BMediaFile::GetFileFormatInfo(media_file_format* format) const
{
	if (format == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	*format = fFormat;
	return B_OK;
}

const char* BMediaFile::Copyright() const
{
	return fHasCopyright ? fCopyright.c_str() : nullptr;
}

status_t BMediaFile::AddCopyright(const char* copyright)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!fWriter)
		return B_NOT_ALLOWED;
	status_t status = fWriter->SetCopyright(copyright);
	if (status == B_OK) {
		fCopyright = copyright;
		fHasCopyright = true;
	}
	return status;
}

int32 BMediaFile::CountTracks() const
{
	if (fStatus != B_OK)
		return 0;
	// When writing, released tracks still count, because their slots stay in fTracks.
	return fWriter ? (int32)fTracks.size() : fStreamCount;
}

BMediaTrack* BMediaFile::TrackAt(int32 index)
{
	if (fStatus != B_OK || index < 0 || index >= (int32)fTracks.size())
		return nullptr;
	// A failed reader leaves the slot empty, so the next call tries again. An empty slot of a file
	// being written is a released track and gives null.
	if (!fTracks[index] && !fWriter) {
		auto reader = std::make_unique<TrackReader>(fPath, index);
		if (reader->InitCheck() != B_OK)
			return nullptr;
		fTracks[index].reset(new BMediaTrack(std::move(reader)));
	}
	return fTracks[index].get();
}

status_t BMediaFile::ReleaseTrack(BMediaTrack* track)
{
	if (track == nullptr)
		return B_BAD_VALUE;
	for (auto& slot : fTracks) {
		if (slot.get() == track) {
			// A written track keeps its place: its stream stays in the file.
			if (fWriter)
				track->Flush();
			// The slot is emptied, not erased, so the indices of the other tracks do not shift.
			slot.reset();
			return B_OK;
		}
	}
	return B_BAD_VALUE;
}

status_t BMediaFile::ReleaseAllTracks()
{
	for (auto& slot : fTracks) {
		// After CloseFile the tracks have already been flushed and the trailer written, so nothing
		// more may go in.
		if (slot && fWriter && !fClosed)
			slot->Flush();
		slot.reset();
	}
	return B_OK;
}

BMediaTrack* BMediaFile::CreateTrack(media_format* format, const media_codec_info* encoder,
                                     uint32 /*flags*/)
{
	if (fStatus != B_OK || !fWriter || format == nullptr || encoder == nullptr)
		return nullptr;
	auto writer = std::make_unique<TrackWriter>(fWriter.get(), *format, *encoder);
	if (writer->InitCheck() != B_OK) {
		// The stream it added cannot be taken out again: the file is not to be written.
		fStatus = writer->InitCheck();
		return nullptr;
	}
	fTracks.emplace_back(new BMediaTrack(std::move(writer)));
	return fTracks.back().get();
}

status_t BMediaFile::CommitHeader()
{
	if (fStatus != B_OK)
		return fStatus;
	return fWriter ? fWriter->CommitHeader() : B_NOT_ALLOWED;
}

status_t BMediaFile::CloseFile()
{
	if (!fWriter || fClosed)
		return fStatus;
	// Set before the work, so that the destructor's call does not flush and close a second time.
	fClosed = true;
	status_t status = fStatus;
	// An error does not stop the sequence: the remaining tracks are still flushed and the writer
	// is still closed, but the first error is the one returned. Flushing must precede Close, which
	// writes the trailer.
	for (auto& track : fTracks) {
		if (track) {
			status_t flushed = track->Flush();
			if (status == B_OK)
				status = flushed;
		}
	}
	status_t closed = fWriter->Close();
	if (status == B_OK)
		status = closed;
	return status;
}
