// The media kit's reading path on any bytes: open the file, look at every track, negotiate raw
// formats and read a few frames and chunks, as the thumbnail and a batch do.
#include <Entry.h>
#include <MediaFile.h>
#include <MediaTrack.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

static std::string TemporaryFile(const uint8_t* data, size_t size)
{
	std::string path = (std::filesystem::temp_directory_path() / "quernix-media-XXXXXX").string();
	int fd = mkstemp(path.data());
	if (fd < 0)
		return std::string();
	bool written = write(fd, data, size) == (ssize_t)size;
	close(fd);
	if (!written) {
		unlink(path.c_str());
		return std::string();
	}
	return path;
}

static void ReadTrack(BMediaTrack* track)
{
	media_format encoded;
	media_codec_info codec;
	if (track->EncodedFormat(&encoded) != B_OK || track->GetCodecInfo(&codec) != B_OK)
		return;
	track->CountFrames();
	media_format decoded;
	if (encoded.IsVideo()) {
		decoded.type = B_MEDIA_RAW_VIDEO;
		decoded.u.raw_video.display.format = B_RGB32;
	} else {
		decoded.type = B_MEDIA_RAW_AUDIO;
	}
	if (track->DecodedFormat(&decoded) != B_OK)
		return;
	size_t bytes = encoded.IsVideo() ? (size_t)decoded.u.raw_video.display.bytes_per_row *
	                                       decoded.u.raw_video.display.line_count
	                                 : decoded.u.raw_audio.buffer_size;
	// Frames larger than this are read by the real program, not by the fuzzer.
	if (bytes == 0 || bytes > 64 * 1024 * 1024)
		return;
	std::vector<uint8_t> buffer(bytes);
	for (int i = 0; i < 3; i++) {
		int64 count = 0;
		media_header header;
		if (track->ReadFrames(buffer.data(), &count, &header) != B_OK)
			break;
	}
	int64 start = 0;
	track->SeekToFrame(&start);
	for (int i = 0; i < 3; i++) {
		char* chunk = nullptr;
		int32 size = 0;
		if (track->ReadChunk(&chunk, &size) != B_OK)
			break;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string path = TemporaryFile(data, size);
	if (path.empty())
		return 0;
	entry_ref ref;
	if (get_ref_for_path(path.c_str(), &ref) == B_OK) {
		BMediaFile file(&ref);
		if (file.InitCheck() == B_OK) {
			media_file_format format;
			file.GetFileFormatInfo(&format);
			file.Copyright();
			for (int32 i = 0; i < file.CountTracks() && i < 8; i++) {
				if (BMediaTrack* track = file.TrackAt(i))
					ReadTrack(track);
			}
			file.ReleaseAllTracks();
		}
	}
	unlink(path.c_str());
	return 0;
}
