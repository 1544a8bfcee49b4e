// The media kit on small videos made with FFmpeg: reading tracks, negotiating raw formats,
// seeking, writing frames and chunks that read back, and the containers and encoders offered.
#include "../../support/TestVideos.h"

#include <DataIO.h>
#include <Entry.h>
#include <MediaFile.h>
#include <MediaTrack.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

// Left half red, right half blue: shows both the colour order and a mirror.
const char* kTwoColours = "color=c=red:s=32x24:r=25:d=0.4,"
                          "drawbox=x=16:y=0:w=16:h=24:color=blue:t=fill";

// Gives each test a temporary folder and helpers to make a clip, open a file and pick a track from
// it.
class MediaKitTest : public testing::Test {
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/media-kit-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		// mkdtemp has filled in the pattern. The slash at the end lets the tests append bare file
		// names.
		fFolder = std::string(pattern) + "/";
	}
	void TearDown() override { fs::remove_all(fFolder); }

	// An MJPEG AVI of 10 frames at 25 fps with 0.4 s of 8 kHz mono PCM.
	std::string MotionJPEG()
	{
		std::string path = fFolder + "clip.avi";
		// Recorded with EXPECT because ASSERT cannot be used in a method that returns a value; a
		// failed run shows again when the clip is opened.
		EXPECT_TRUE(RunFFmpeg({"-f", "lavfi", "-i", kTwoColours, "-f", "lavfi", "-i",
		                       "sine=r=8000:d=0.4", "-c:v", "mjpeg", "-c:a", "pcm_s16le", path}));
		return path;
	}
	// Leaves InitCheck to the caller, since some tests open files that have to be refused. A path
	// to a missing file still gives a ref, so that error too comes from the media file.
	std::unique_ptr<BMediaFile> Open(const std::string& path)
	{
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		return std::make_unique<BMediaFile>(&ref);
	}
	// The file's tracks of type video (else audio), by their encoded formats.
	BMediaTrack* TrackOf(BMediaFile* file, bool video)
	{
		// Searches by type because a container may order its tracks as it likes. The result is
		// null if no track fits; the tests use it while the file object lives and do not delete
		// it.
		for (int32 i = 0; i < file->CountTracks(); i++) {
			media_format format;
			BMediaTrack* track = file->TrackAt(i);
			if (track != nullptr && track->EncodedFormat(&format) == B_OK &&
			    format.IsVideo() == video)
				return track;
		}
		return nullptr;
	}

	std::string fFolder;
};

// Builds a request for raw video with four bytes per pixel. The frame size is left unset, for the
// decoder to fill in or for a caller that writes to add.
media_format RawVideoProposal(color_space space, uint32 width)
{
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	format.u.raw_video.display.format = space;
	format.u.raw_video.display.bytes_per_row = width * 4;
	return format;
}

// Blue, green, red of pixel x of row y in a 32-bit frame.
void ExpectColour(const std::vector<uint8>& frame, uint32 row, int32 x, int32 y, uint8 blue,
                  uint8 green, uint8 red)
{
	// Rows are row bytes apart, which may be more than the pixels need. With rows of 128 bytes,
	// pixel 29 of row 12 starts at 12 * 128 + 29 * 4 = 1652.
	const uint8* pixel = frame.data() + y * row + x * 4;
	// JPEG loses some precision, so a channel may be off by up to 12.
	EXPECT_NEAR(pixel[0], blue, 12) << "at " << x << "," << y;
	EXPECT_NEAR(pixel[1], green, 12) << "at " << x << "," << y;
	EXPECT_NEAR(pixel[2], red, 12) << "at " << x << "," << y;
}

TEST_F(MediaKitTest, ReadsTheTracksOfAMotionJPEGAVI)
{
	auto file = Open(MotionJPEG());
	ASSERT_EQ(file->InitCheck(), B_OK);
	media_file_format container;
	ASSERT_EQ(file->GetFileFormatInfo(&container), B_OK);
	EXPECT_STREQ(container.short_name, "avi");
	EXPECT_STREQ(container.mime_type, "video/x-msvideo");
	// Fatal, since the rest relies on one video and one audio track.
	ASSERT_EQ(file->CountTracks(), 2);

	BMediaTrack* video = TrackOf(file.get(), true);
	ASSERT_NE(video, nullptr);
	media_format encoded;
	ASSERT_EQ(video->EncodedFormat(&encoded), B_OK);
	EXPECT_EQ(encoded.type, B_MEDIA_ENCODED_VIDEO);
	EXPECT_EQ(encoded.u.encoded_video.output.display.line_width, 32u);
	EXPECT_EQ(encoded.u.encoded_video.output.display.line_count, 24u);
	EXPECT_FLOAT_EQ(encoded.u.encoded_video.output.field_rate, 25);
	media_codec_info codec;
	ASSERT_EQ(video->GetCodecInfo(&codec), B_OK);
	// The kit's short name for Motion JPEG, which the encoder lists further down use as well.
	EXPECT_STREQ(codec.short_name, "pjpeg");
	EXPECT_EQ(video->CountFrames(), 10);

	// A colour space the decoder cannot give is answered with one it can.
	media_format decoded = RawVideoProposal(B_CMYK32, 32);
	ASSERT_EQ(video->DecodedFormat(&decoded), B_OK);
	EXPECT_EQ(decoded.u.raw_video.display.format, B_RGB32);
	// The call above wrote its answer into the format, so a fresh request is needed.
	decoded = RawVideoProposal(B_RGB32, 32);
	ASSERT_EQ(video->DecodedFormat(&decoded), B_OK);
	EXPECT_EQ(decoded.type, B_MEDIA_RAW_VIDEO);
	EXPECT_EQ(decoded.u.raw_video.display.line_width, 32u);
	uint32 row = decoded.u.raw_video.display.bytes_per_row;
	// 32 pixels of 4 bytes, with no padding. This value also sizes the frame buffer, 128 * 24 =
	// 3072 bytes.
	ASSERT_EQ(row, 128u);

	std::vector<uint8> frame(row * 24);
	for (int64 i = 0; i < 10; i++) {
		int64 count = 0;
		media_header header;
		ASSERT_EQ(video->ReadFrames(frame.data(), &count, &header), B_OK) << "frame " << i;
		EXPECT_EQ(count, 1);
		// Times are in microseconds and 25 frames a second are 40000 apart, so the last frame,
		// number 9, starts at 360000.
		EXPECT_EQ(header.start_time, i * 40000);
		// In Motion JPEG each picture is coded by itself, so all ten are key frames.
		EXPECT_EQ(header.u.encoded_video.field_flags & B_MEDIA_KEY_FRAME, B_MEDIA_KEY_FRAME);
		// The position names the frame to be read next, one past the frame just read.
		EXPECT_EQ(video->CurrentFrame(), i + 1);
	}
	// Looks at the last frame read. Columns 2 and 29 lie well away from the edge at column 16,
	// where compression blends the colours.
	ExpectColour(frame, row, 2, 12, 0, 0, 255);
	ExpectColour(frame, row, 29, 12, 255, 0, 0);
	int64 count = 0;
	// Reading past the end is told apart from other errors and sets the count to 0.
	EXPECT_EQ(video->ReadFrames(frame.data(), &count), B_LAST_BUFFER_ERROR);
	EXPECT_EQ(count, 0);

	BMediaTrack* audio = TrackOf(file.get(), false);
	ASSERT_NE(audio, nullptr);
	ASSERT_EQ(audio->EncodedFormat(&encoded), B_OK);
	// Uncompressed sound counts as raw even as the encoded format, and its codec is called
	// raw-audio.
	EXPECT_EQ(encoded.type, B_MEDIA_RAW_AUDIO);
	ASSERT_EQ(audio->GetCodecInfo(&codec), B_OK);
	EXPECT_STREQ(codec.short_name, "raw-audio");
	// 0.4 seconds at 8000 samples a second.
	EXPECT_EQ(audio->CountFrames(), 3200);
	media_format raw;
	// Naming just the type asks for whatever the track gives; the call fills in the rest.
	raw.type = B_MEDIA_RAW_AUDIO;
	ASSERT_EQ(audio->DecodedFormat(&raw), B_OK);
	EXPECT_EQ(raw.u.raw_audio.format, (uint32)B_AUDIO_SHORT);
	EXPECT_EQ(raw.u.raw_audio.channel_count, 1u);
	EXPECT_FLOAT_EQ(raw.u.raw_audio.frame_rate, 8000);
	// The negotiated buffer size is what a read may fill, so the buffer is made from it.
	std::vector<uint8> buffer(raw.u.raw_audio.buffer_size);
	int64 samples = 0;
	while (audio->ReadFrames(buffer.data(), &count) == B_OK) {
		// A frame of mono 16-bit sound takes two bytes, so count frames have to fit the buffer.
		EXPECT_LE((size_t)count * 2, buffer.size());
		samples += count;
	}
	EXPECT_EQ(samples, 3200);
}

TEST_F(MediaKitTest, SeeksToAFrameExactly)
{
	auto file = Open(MotionJPEG());
	BMediaTrack* video = TrackOf(file.get(), true);
	ASSERT_NE(video, nullptr);
	media_format decoded = RawVideoProposal(B_RGB32, 32);
	ASSERT_EQ(video->DecodedFormat(&decoded), B_OK);
	std::vector<uint8> frame(decoded.u.raw_video.display.bytes_per_row * 24);
	int64 count;
	media_header header;
	// Moves the position to 4 first, so that the seek to frame 0 really has to go back.
	for (int i = 0; i < 4; i++)
		ASSERT_EQ(video->ReadFrames(frame.data(), &count, &header), B_OK);
	struct Case {
		int64 frame;
		bigtime_t time;
	};
	// Goes to the start, then ahead, then back again. The times are the frame numbers times 40000,
	// so frame 7 is at 280000.
	for (Case c : {Case{0, 0}, Case{7, 280000}, Case{2, 80000}}) {
		// Passed in and out: the call writes the frame it reached, which has to be the one asked
		// for.
		int64 target = c.frame;
		ASSERT_EQ(video->SeekToFrame(&target), B_OK);
		EXPECT_EQ(target, c.frame);
		EXPECT_EQ(video->CurrentFrame(), c.frame);
		ASSERT_EQ(video->ReadFrames(frame.data(), &count, &header), B_OK);
		// The time of the frame read proves where the track stands, beyond what it says of its
		// position.
		EXPECT_EQ(header.start_time, c.time);
	}
}

TEST_F(MediaKitTest, OffersContainersAndTheEncodersTheyHold)
{
	std::set<std::string> containers;
	media_file_format format;
	// The cookie starts at 0 and is moved on by the call, until a status other than B_OK ends the
	// list.
	for (int32 cookie = 0; get_next_file_format(&cookie, &format) == B_OK;) {
		containers.insert(format.short_name);
		EXPECT_NE(format.capabilities & media_file_format_can_write, 0);
	}
	for (const char* name : {"avi", "mov", "mp4", "matroska", "mpeg", "ogg", "wav"})
		EXPECT_EQ(containers.count(name), 1u) << name;

	media_format video = RawVideoProposal(B_RGB32, 32);
	// The request leaves the size open, but an encoder's input has to say how large its pictures
	// are.
	video.u.raw_video.display.line_width = 32;
	video.u.raw_video.display.line_count = 24;
	media_format audio;
	audio.type = B_MEDIA_RAW_AUDIO;
	audio.u.raw_audio.format = B_AUDIO_SHORT;
	// Points at the two formats above and says whether the container should offer that encoder for
	// them.
	struct Case {
		const char* container;
		const media_format* input;
		const char* encoder;
		bool offered;
	};
	// WebM does not hold Motion JPEG, Ogg is not given raw sound, and a sound encoder must not be
	// offered for pictures.
	for (Case c : {Case{"avi", &video, "pjpeg", true}, Case{"webm", &video, "pjpeg", false},
	               Case{"avi", &audio, "raw-audio", true}, Case{"ogg", &audio, "raw-audio", false},
	               Case{"avi", &video, "raw-audio", false}}) {
		media_file_format file;
		// The container is named by its short name; no other field is set here.
		strcpy(file.short_name, c.container);
		bool found = false;
		media_codec_info encoder;
		media_format output;
		for (int32 cookie = 0;
		     get_next_encoder(&cookie, &file, c.input, &output, &encoder) == B_OK;) {
			if (strcmp(encoder.short_name, c.encoder) == 0)
				found = true;
		}
		EXPECT_EQ(found, c.offered) << c.container << " " << c.encoder;
	}
}

// Frames of a known picture and a tone written through the kit, in a few containers, read
// back with the same size, count, times and colours.
TEST_F(MediaKitTest, WrittenTracksReadBack)
{
	for (const char* container : {"avi", "matroska", "mov"}) {
		SCOPED_TRACE(container);
		media_file_format format;
		bool found = false;
		for (int32 cookie = 0; get_next_file_format(&cookie, &format) == B_OK;) {
			if (strcmp(format.short_name, container) == 0) {
				found = true;
				// Leaves format holding the container found; another round would overwrite it with
				// the next one.
				break;
			}
		}
		ASSERT_TRUE(found);
		// Half of them through a path, half into a BDataIO.
		std::string path = fFolder + "out-" + container;
		// Declared before the file object so that it is destroyed after it, as the file writes
		// into this memory.
		BMallocIO memory;
		std::unique_ptr<BMediaFile> file;
		if (strcmp(container, "matroska") == 0) {
			file = std::make_unique<BMediaFile>(&memory, &format);
		} else {
			// Creates an empty file for the ref to name.
			std::ofstream(path).close();
			entry_ref ref;
			ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
			file = std::make_unique<BMediaFile>(&ref, &format);
		}
		ASSERT_EQ(file->InitCheck(), B_OK);

		media_format video = RawVideoProposal(B_RGB32, 48);
		video.u.raw_video.display.line_width = 48;
		video.u.raw_video.display.line_count = 32;
		// At 10 frames a second the pictures are 100000 microseconds apart, which the times read
		// back have to show.
		video.u.raw_video.field_rate = 10;
		media_codec_info encoder;
		int32 cookie = 0;
		// Goes through the encoders until the wanted one is in encoder. If the list ends first,
		// the assertion stops the test.
		do {
			ASSERT_EQ(get_next_encoder(&cookie, &format, &video, nullptr, &encoder), B_OK);
		} while (strcmp(encoder.short_name, "pjpeg") != 0);
		BMediaTrack* videoTrack = file->CreateTrack(&video, &encoder);
		ASSERT_NE(videoTrack, nullptr);

		media_format audio;
		audio.type = B_MEDIA_RAW_AUDIO;
		// In order: frames a second, channels, sample format, byte order and buffer size in bytes.
		audio.u.raw_audio = {11025, 2, B_AUDIO_SHORT, B_MEDIA_LITTLE_ENDIAN, 4410};
		cookie = 0;
		ASSERT_EQ(get_next_encoder(&cookie, &format, &audio, nullptr, &encoder), B_OK);
		EXPECT_STREQ(encoder.short_name, "raw-audio");
		BMediaTrack* audioTrack = file->CreateTrack(&audio, &encoder);
		ASSERT_NE(audioTrack, nullptr);
		ASSERT_EQ(file->AddCopyright("(c) the test"), B_OK);
		ASSERT_EQ(file->CommitHeader(), B_OK);

		std::vector<uint8> samples(4410, 0);
		for (int i = 0; i < 5; i++)
			ASSERT_EQ(audioTrack->WriteFrames(samples.data(), 1102), B_OK);
		// On a little-endian machine the value lies in memory as 00 ff 00 00: blue, green, red and
		// the unused byte.
		std::vector<uint32> pixels(48 * 32, 0x0000ff00u); // green
		for (int i = 0; i < 6; i++)
			ASSERT_EQ(videoTrack->WriteFrames(pixels.data(), 1, B_MEDIA_KEY_FRAME), B_OK);
		ASSERT_EQ(file->CloseFile(), B_OK);
		// Ends the file object before its output is read back, from the memory or from disk.
		file.reset();
		if (strcmp(container, "matroska") == 0) {
			// The Matroska file exists in memory so far; saving it lets all three be opened by
			// path.
			std::ofstream(path, std::ios::binary)
			    .write(static_cast<const char*>(memory.Buffer()), memory.BufferLength());
		}

		auto read = Open(path);
		ASSERT_EQ(read->InitCheck(), B_OK);
		media_file_format readFormat;
		read->GetFileFormatInfo(&readFormat);
		EXPECT_STREQ(readFormat.short_name, container == std::string("mov") ? "mov" : container);
		// Fatal, because comparing a null text below would not show what went wrong.
		ASSERT_NE(read->Copyright(), nullptr);
		EXPECT_STREQ(read->Copyright(), "(c) the test");
		BMediaTrack* back = TrackOf(read.get(), true);
		ASSERT_NE(back, nullptr);
		EXPECT_EQ(back->CountFrames(), 6);
		media_format decoded = RawVideoProposal(B_RGB32, 48);
		ASSERT_EQ(back->DecodedFormat(&decoded), B_OK);
		EXPECT_EQ(decoded.u.raw_video.display.line_width, 48u);
		EXPECT_EQ(decoded.u.raw_video.display.line_count, 32u);
		std::vector<uint8> frame(48 * 4 * 32);
		int64 count;
		media_header header;
		for (int i = 0; i < 6; i++) {
			ASSERT_EQ(back->ReadFrames(frame.data(), &count, &header), B_OK);
			EXPECT_EQ(header.start_time, i * 100000);
		}
		// The picture is one flat colour, so any pixel would do.
		ExpectColour(frame, 48 * 4, 20, 20, 0, 255, 0);
		BMediaTrack* tone = TrackOf(read.get(), false);
		ASSERT_NE(tone, nullptr);
		media_codec_info codec;
		tone->GetCodecInfo(&codec);
		EXPECT_STREQ(codec.short_name, "raw-audio");
		// Five writes of 1102 frames make 5510, with nothing padded or dropped.
		EXPECT_EQ(tone->CountFrames(), 5 * 1102);
	}
}

// A track made with the copying encoder of a read track stores its chunks unchanged.
TEST_F(MediaKitTest, ChunksOfAReadTrackAreCopied)
{
	std::string source = fFolder + "tone.avi";
	ASSERT_TRUE(RunFFmpeg({"-f", "lavfi", "-i", "sine=r=22050:d=0.5", "-c:a", "mp2", source}));
	auto in = Open(source);
	BMediaTrack* audio = TrackOf(in.get(), false);
	ASSERT_NE(audio, nullptr);
	media_format decoded;
	decoded.type = B_MEDIA_RAW_AUDIO;
	// The format filled in here is handed to the encoder search and to CreateTrack below, which is
	// how the new track is tied to the one read.
	ASSERT_EQ(audio->DecodedFormat(&decoded), B_OK);

	media_file_format format;
	for (int32 cookie = 0; get_next_file_format(&cookie, &format) == B_OK;) {
		if (strcmp(format.short_name, "matroska") == 0)
			break;
	}
	media_codec_info encoder;
	bool found = false;
	for (int32 cookie = 0;
	     get_next_encoder(&cookie, &format, &decoded, nullptr, &encoder) == B_OK;) {
		// The tone was made as MP2, so an encoder of that name has to be among those offered for
		// its decoded format.
		if (strcmp(encoder.short_name, "mp2") == 0) {
			found = true;
			break;
		}
	}
	ASSERT_TRUE(found) << "the read track's own codec is offered";
	std::string path = fFolder + "copy.mkv";
	std::ofstream(path).close();
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	BMediaFile out(&ref, &format);
	BMediaTrack* copy = out.CreateTrack(&decoded, &encoder);
	ASSERT_NE(copy, nullptr);
	ASSERT_EQ(out.CommitHeader(), B_OK);
	std::vector<std::string> chunks;
	char* chunk;
	int32 size;
	media_header header;
	while (audio->ReadChunk(&chunk, &size, &header) == B_OK) {
		// Copied with its size, since the data may hold zero bytes and chunk is set anew by the
		// next read.
		chunks.emplace_back(chunk, size);
		media_encode_info info;
		// Carries the chunk's own time over, as the copied bytes are not decoded to work one out.
		info.start_time = header.start_time;
		ASSERT_EQ(copy->WriteChunk(chunk, size, &info), B_OK);
	}
	// Finishes the file before it is opened again for reading.
	ASSERT_EQ(out.CloseFile(), B_OK);

	auto back = Open(path);
	BMediaTrack* copied = TrackOf(back.get(), false);
	ASSERT_NE(copied, nullptr);
	media_codec_info codec;
	copied->GetCodecInfo(&codec);
	EXPECT_STREQ(codec.short_name, "mp2");
	size_t i = 0;
	while (copied->ReadChunk(&chunk, &size, &header) == B_OK) {
		// Stops before a surplus chunk would index past the end of the list.
		ASSERT_LT(i, chunks.size());
		EXPECT_EQ(std::string(chunk, size), chunks[i]) << "chunk " << i;
		i++;
	}
	// Catches chunks missing at the end, which the loop alone would not notice.
	EXPECT_EQ(i, chunks.size());
}

TEST_F(MediaKitTest, FilesThatAreNoMediaAreRefused)
{
	std::string text = fFolder + "notes.avi";
	std::ofstream(text) << "not a video at all";
	// The name ends in .avi, so the refusal has to come from the content.
	EXPECT_NE(Open(text)->InitCheck(), B_OK);
	EXPECT_NE(Open(fFolder + "missing.avi")->InitCheck(), B_OK);

	media_file_format format;
	// For writing, a container the kit does not know has to fail at InitCheck as well.
	strcpy(format.short_name, "no-such-container");
	BMallocIO memory;
	EXPECT_NE(BMediaFile(&memory, &format).InitCheck(), B_OK);
}

} // namespace
