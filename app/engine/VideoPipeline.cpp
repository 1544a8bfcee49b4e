/*
 * Produces one output video, either as a plain copy or by running each frame through a chain of
 * filters. ProcessVideo builds the result in an OutputFile and passes it to Place only once
 * everything was written, so a failure or a cancellation returns before the file gets its name.
 * With an empty chain the bytes are copied; otherwise LoadVideo sets up the tracks, the audio is
 * written first and the frames follow. Along the frame path *in is what the next filter reads and
 * *out what the last one gave. VideoOutputName works out the resulting name in advance, without
 * writing anything.
 */
#include "VideoPipeline.h"

#include "FileIcons.h"
#include "OutputFile.h"
#include "OutputPath.h"
#include "VideoInfo.h"

#include <Bitmap.h>
#include <Errors.h>
#include <FilterHost.h>
#include <MediaFormats.h>
#include <Node.h>
#include <NodeInfo.h>
#include <StoragePrivate.h>
#include <View.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static bool IsCancelled(const WriteOptions& options)
{
	// Without a cancel flag the work simply runs to its end.
	return options.cancel != nullptr && options.cancel->load();
}

// True when path names the very file input is (a video is never read and written at once).
static bool SameFile(const std::string& input, const std::string& path)
{
	struct stat a, b;
	// Device and inode identify the file, so hard and symbolic links to the input match as well.
	// An output that does not exist yet makes stat fail, which gives false.
	return stat(input.c_str(), &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
	       a.st_ino == b.st_ino;
}

// The input's bytes unchanged into file.
static status_t CopyContents(const std::string& input, OutputFile* file,
                             const WriteOptions& options)
{
	int fd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return status_from_last_errno();
	static const size_t kBlock = 1 << 20;
	std::unique_ptr<char[]> block(new char[kBlock]);
	status_t status = B_OK;
	for (;;) {
		// Tested once per block, so a cancellation waits for one read and write of at most 1 MiB.
		if (IsCancelled(options)) {
			status = B_CANCELED;
			break;
		}
		ssize_t done = read(fd, block.get(), kBlock);
		// A signal arrived before any data did; the read is repeated rather than reported.
		if (done < 0 && errno == EINTR)
			continue;
		if (done < 0) {
			status = status_from_last_errno();
			break;
		}
		if (done == 0)
			break;
		ssize_t written = file->Write(block.get(), done);
		// A short write is a failure too: a negative result is itself the error, a smaller count
		// becomes B_IO_ERROR.
		if (written != done) {
			status = written < 0 ? (status_t)written : B_IO_ERROR;
			break;
		}
	}
	// The loop is left by break only, so the descriptor is closed after errors and cancellation as
	// well.
	close(fd);
	return status;
}

// A filter's result of another size drawn back into the frame's size.
static BBitmap* ScaledBack(BBitmap* result, BRect frame, color_space space)
{
	// The last argument lets the bitmap accept views, which drawing into it requires. The attached
	// view belongs to the canvas and goes with it.
	BBitmap canvas(frame, space, true);
	BView* view = new BView(frame, "_bmv", 0, B_WILL_DRAW);
	canvas.AddChild(view);
	if (canvas.Lock()) {
		view->DrawBitmap(result, result->Bounds(), canvas.Bounds());
		// Drawing is queued; Sync waits until it is done, so that the copy below sees the finished
		// pixels.
		view->Sync();
		canvas.Unlock();
	}
	// The canvas is gone on return, so its pixels move to a plain bitmap that the caller owns.
	BBitmap* scaled = new BBitmap(frame, space);
	memcpy(scaled->Bits(), canvas.Bits(), std::min(scaled->BitsLength(), canvas.BitsLength()));
	return scaled;
}

// Runs the chain over one frame. Every result keeps the frame's size; between steps a result
// becomes the next step's input (copied into the frame's colour space).
static void FilterFrame(const std::vector<std::string>& chain, BBitmap** in, BBitmap** out,
                        color_space space)
{
	// With two filters, the first result is copied into a new *in and *out is cleared; the second
	// filter then reads *in, and its result stays in *out for the caller. A filter that is not
	// found is skipped, and the next one reads the same *in.
	size_t count = chain.size();
	for (size_t i = 0; i < count; i++) {
		int32 slot = FindFilter(chain[i].c_str());
		if (slot >= 0)
			gExternalFilters[slot]->Process(*in, out);
		if (*out != nullptr && (*out)->Bounds() != (*in)->Bounds()) {
			BBitmap* scaled = ScaledBack(*out, (*in)->Bounds(), space);
			delete *out;
			*out = scaled;
		}
		if (count > 1 && i != count - 1 && *out != nullptr) {
			// The replacement keeps the frame's size and colour space, so WriteVideo can read the
			// next frame into *in without making a new bitmap.
			BBitmap* next = new BBitmap((*out)->Bounds(), space);
			memcpy(next->Bits(), (*out)->Bits(),
			       std::min(next->BitsLength(), (*out)->BitsLength()));
			delete *in;
			*in = next;
			delete *out;
			*out = nullptr;
		}
	}
}

// Whether the audio read goes on after status; the end of the track is no error.
static bool AudioGoesOn(status_t status, bool* whole)
{
	if (status == B_OK)
		return true;
	if (status != B_LAST_BUFFER_ERROR) {
		printf("audio: GetNextChunk error -- %s\n", strerror(status));
		*whole = false;
	}
	return false;
}

// Copies or decodes the audio into the output track; false when it was cut short.
static bool WriteAudio(VideoInfo* info)
{
	BMediaTrack* input = info->fInputAudioTrack;
	BMediaTrack* output = info->fOutputAudioTrack;
	bool whole = true;
	media_header header;
	if (info->fDecodeAudio) {
		int64 total = input->CountFrames();
		while (input->CurrentFrame() < total) {
			int64 frames = 0;
			status_t status = input->ReadFrames(info->fAudioBuffer, &frames, &header);
			if (!AudioGoesOn(status, &whole))
				break;
			media_encode_info encode;
			// The time that was read goes along with the data, so the audio keeps its place
			// against the video.
			encode.start_time = header.start_time;
			status = output->WriteFrames(info->fAudioBuffer, frames, &encode);
			if (status != B_OK) {
				printf("err %s (0x%lx) writing audio frame %lld\n", strerror(status),
				       (unsigned long)status, (long long)input->CurrentFrame());
				whole = false;
				break;
			}
		}
	} else {
		for (;;) {
			// The chunk stays encoded and is passed on as it came, which works only because
			// ChooseAudioEncoder gave the output track the input's own codec.
			char* chunk = nullptr;
			int32 size = 0;
			status_t status = input->ReadChunk(&chunk, &size, &header);
			if (!AudioGoesOn(status, &whole))
				break;
			media_encode_info encode;
			encode.start_time = header.start_time;
			status = output->WriteChunk(chunk, size, &encode);
			if (status != B_OK) {
				printf("err %s (0x%lx) writing audio chunk %lld\n", strerror(status),
				       (unsigned long)status, (long long)input->CurrentFrame());
				whole = false;
				break;
			}
		}
	}
	// Flush stands first so that it also runs after the audio was cut short; the other order would
	// skip it.
	return output->Flush() == B_OK && whole;
}

// Every frame through the chain into the output track. B_OK when all were written.
static status_t WriteVideo(VideoInfo* info, BBitmap** in, BBitmap** out,
                           const std::vector<std::string>& chain, const WriteOptions& options,
                           const std::string& nodePath, const VideoProgress& progress)
{
	BMediaTrack* input = info->fInputVideoTrack;
	int64 total = input->CountFrames();
	bool firstFrame = true;
	color_space space = info->fFrameColorSpace;
	// The caller's bitmap need not fit this video, so it is replaced by one in the agreed size and
	// colour space.
	delete *in;
	*in = new BBitmap(info->fFrameBitmap->Bounds(), space);
	status_t result = B_OK;
	while (input->CurrentFrame() < total) {
		// Returns without a flush, since ProcessVideo does not place a cancelled file.
		if (IsCancelled(options))
			return B_CANCELED;
		int64 frames = 0;
		media_header header;
		(*in)->LockBits();
		status_t status = input->ReadFrames((*in)->Bits(), &frames, &header);
		(*in)->UnlockBits();
		// B_OK with zero frames has to stop the loop too, or it could go on without CurrentFrame
		// ever reaching total.
		if (status != B_OK || frames == 0) {
			// The track ends before the frames it claims: a damaged video.
			printf("video ends at frame %lld of %lld -- %s\n", (long long)input->CurrentFrame(),
			       (long long)total, strerror(status != B_OK ? status : B_LAST_BUFFER_ERROR));
			result = status != B_OK ? status : B_LAST_BUFFER_ERROR;
			break;
		}
		FilterFrame(chain, in, out, space);
		// A frame the chain gave nothing for is written as it was read.
		const BBitmap* frame = *out != nullptr ? *out : *in;
		media_encode_info encode;
		encode.flags = header.u.encoded_video.field_flags;
		encode.start_time = header.start_time;
		status = info->fOutputVideoTrack->WriteFrames(frame->Bits(), frames, &encode);
		// The icons show the first frame after filtering, so they are made before *out is deleted.
		// They go to the node of the unfinished file, which has not got its final name yet.
		if (options.icons && firstFrame) {
			BNode node(nodePath.c_str());
			BNodeInfo nodeInfo(&node);
			CreateIcons(frame, &nodeInfo);
			firstFrame = false;
		}
		// Freed before the status is tested, so a failed write does not leave it behind and the
		// next frame starts without an old result.
		delete *out;
		*out = nullptr;
		if (status != B_OK) {
			printf("error writing video frame %lld -- %s\n", (long long)input->CurrentFrame(),
			       strerror(status));
			result = status;
			break;
		}
		if (progress)
			progress(input->CurrentFrame(), total);
	}
	status_t flushed = info->fOutputVideoTrack->Flush();
	// An error from the loop came first and is reported in preference to the flush's.
	return result != B_OK ? result : flushed;
}

// The name with its leaf's extension replaced (or added).
static OutputName WithExtension(const OutputName& name, const char* extension)
{
	auto replaced = [extension](const std::string& path) {
		size_t slash = path.rfind('/');
		size_t dot = path.rfind('.');
		size_t leaf = slash == std::string::npos ? 0 : slash + 1;
		// A dot that opens the leaf is part of the name: with "avi", "/out/clip.mov" becomes
		// "/out/clip.avi", but "/out/.clip" becomes "/out/.clip.avi".
		size_t end = dot != std::string::npos && dot > leaf ? dot : path.size();
		return path.substr(0, end) + "." + extension;
	};
	OutputName renamed = name;
	renamed.path = replaced(name.path);
	// Both paths change, so a copy number counted later from the unnumbered path keeps the new
	// extension.
	renamed.unnumberedPath = replaced(name.unnumberedPath);
	return renamed;
}

// A video that goes into another container says so by its extension.
static OutputName NameInContainer(const OutputName& name, const media_file_format& format,
                                  const media_file_format& inputFormat)
{
	// In the same container the name stays as the rules made it, whatever its extension.
	if (strcmp(format.short_name, inputFormat.short_name) == 0)
		return name;
	return WithExtension(name, format.file_extension);
}

OutputName VideoOutputName(const std::string& input, const OutputName& name,
                           const std::vector<std::string>& chain)
{
	media_file_format format, inputFormat;
	// An empty chain copies the video, so its container and name stay. Otherwise the container
	// comes from the same planning that LoadVideo uses, which makes the predicted extension agree
	// with the one ProcessVideo gives; when planning fails the name is returned unchanged.
	if (chain.empty() || BPrivate::media_libraries_status(nullptr) != B_OK ||
	    ChooseVideoContainer(input.c_str(), &format, &inputFormat) != 0)
		return name;
	return NameInContainer(name, format, inputFormat);
}

// Gives the finished file its type and its name.
static status_t Place(OutputFile* file, const char* type, const OutputName& name,
                      const WriteOptions& options, std::string* placed)
{
	if (IsCancelled(options))
		return B_CANCELED;
	// Set before PlaceFinished, so the file has its type by the time it gets its name.
	if (type != nullptr && type[0] != '\0') {
		BNode node(file->NodePath().c_str());
		BNodeInfo(&node).SetType(type);
	}
	return PlaceFinished(file, name, options, placed);
}

status_t ProcessVideo(const std::string& input, const OutputName& name, BBitmap** in, BBitmap** out,
                      const std::vector<std::string>& chain, const WriteOptions& options,
                      std::string* placed, const VideoProgress& progress)
{
	// Tested before an output is begun. It counts as success, and the input itself is reported as
	// the placed file.
	if (options.overwrite && SameFile(input, name.path)) {
		printf("%s: the output would be the video itself; left as it is\n", input.c_str());
		if (placed != nullptr)
			*placed = input;
		return B_OK;
	}
	OutputFile file(OutputFile::FolderOf(name.path));
	if (file.InitCheck() != B_OK)
		return file.InitCheck();

	if (chain.empty()) {
		status_t status = CopyContents(input, &file, options);
		if (status != B_OK)
			return status;
		return Place(&file, BPrivate::file_type(input.c_str()).c_str(), name, options, placed);
	}

	// Without its codec libraries the media kit reads no video; the failure names what is missing.
	status_t status = BPrivate::media_libraries_status(nullptr);
	if (status != B_OK)
		return status;
	media_file_format format, inputFormat;
	{
		// The inner scope matters: info, and with it the media file that writes into file, must be
		// gone before Place names the file. Both formats are declared outside because the naming
		// still needs them.
		VideoInfo info;
		if (LoadVideo(&info, input.c_str(), &file) != 0)
			return B_MEDIA_BAD_FORMAT;
		info.fOutputFile->GetFileFormatInfo(&format);
		inputFormat = info.fInputFileFormat;
		status = B_OK;
		// The audio is written whole before the first frame; when it is cut short, the video is
		// not started.
		if (info.fInputAudioTrack != nullptr && !WriteAudio(&info))
			status = B_MEDIA_BAD_FORMAT;
		if (status == B_OK && info.fInputVideoTrack != nullptr)
			status = WriteVideo(&info, in, out, chain, options, file.NodePath(), progress);
		// The destructor would close the file too, but only here can the error be seen. An earlier
		// error is kept.
		status_t closed = info.fOutputFile->CloseFile();
		if (status == B_OK)
			status = closed;
	}
	if (status != B_OK)
		return status;
	return Place(&file, format.mime_type, NameInContainer(name, format, inputFormat), options,
	             placed);
}
