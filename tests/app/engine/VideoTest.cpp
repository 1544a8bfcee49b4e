// Videos through the engine, on small files made with FFmpeg's test sources: containers and
// codecs kept or replaced by the video rules, audio copied or decoded, frames mirrored or cut
// and scaled back, plain copies, the first frame, damaged files and cancelling.
#include "../../support/TestVideos.h"
#include "EngineTestSupport.h"

#include <ConversionGlobals.h>
#include <FilterHost.h>
#include <FirstFrame.h>
#include <Node.h>
#include <NodeInfo.h>
#include <OutputFormat.h>
#include <TranslatorRoster.h>
#include <VideoPipeline.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Left half red, right half blue, 10 frames at 25 fps.
const char* kTwoColours = "color=c=red:s=32x24:r=25:d=0.4,"
                          "drawbox=x=16:y=0:w=16:h=24:color=blue:t=fill";

// One "key=value" line of ffprobe's answer ("" when missing).
std::string Value(const std::string& answer, const std::string& key, int nth = 0)
{
	// Finds the line that starts with the whole key and its "=", so a longer key with the same
	// beginning does not match. nth picks among repeated keys: 0 is the first stream that has the
	// key, 1 the second.
	std::istringstream lines(answer);
	std::string line;
	while (std::getline(lines, line)) {
		// The order of the two tests matters: nth is only counted down on a line whose key
		// matches.
		if (line.rfind(key + "=", 0) == 0 && nth-- == 0)
			return line.substr(key.size() + 1);
	}
	return std::string();
}

// Red, green, blue of a pixel, each near its expected value.
void ExpectColour(const BBitmap* bitmap, int32 x, int32 y, uint8 red, uint8 green, uint8 blue)
{
	// The pixel is read as a number with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
	// 7. The wide tolerance of 40 is for lossy codecs and the conversion to YUV and back, which do
	// not return pure colours exactly.
	uint32 p = PixelOf(bitmap, x, y);
	EXPECT_NEAR((p >> 16) & 0xff, red, 40) << "at " << x << "," << y;
	EXPECT_NEAR((p >> 8) & 0xff, green, 40) << "at " << x << "," << y;
	EXPECT_NEAR(p & 0xff, blue, 40) << "at " << x << "," << y;
}

// The filters come from two folders and are loaded once for all the tests, while each test has its
// own temporary folder, with the inputs at its top and the outputs in out/. That is how a test can
// take an empty out/ to mean that nothing was written.
class VideoTest : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		LoadFilters(FilterFolder().c_str());
		LoadFilters(QUERNIX_TEST_ADDONS);
	}
	static void TearDownTestSuite() { UnloadFilters(); }

	void SetUp() override
	{
		// An ASSERT in SetUp keeps the test body from running, so no test goes on to make paths
		// from an empty root.
		ASSERT_FALSE(fRoot.Path().empty());
		fs::create_directories(Out());
	}
	std::string Out() const { return fRoot.Path() + "out/"; }

	// A video made by ffmpeg from the two-colour source (and a tone unless audio is empty).
	std::string Video(const std::string& leaf, std::vector<std::string> codecs,
	                  const std::string& audio = "sine=r=22050:d=0.4")
	{
		std::string path = fRoot.Path() + leaf;
		// The order is ffmpeg's: all inputs first, then the codec options, which apply to the
		// output file named after them.
		std::vector<std::string> args = {"-f", "lavfi", "-i", kTwoColours};
		if (!audio.empty())
			args.insert(args.end(), {"-f", "lavfi", "-i", audio});
		args.insert(args.end(), codecs.begin(), codecs.end());
		args.push_back(path);
		EXPECT_TRUE(RunFFmpeg(args)) << leaf;
		return path;
	}
	OutputName NameIn(const std::string& leaf)
	{
		OutputName name;
		name.path = name.unnumberedPath = Out() + leaf;
		return name;
	}
	// Runs one conversion and returns its status. The 6 x 6 bitmap only fills the in argument and
	// has nothing to do with the 32 x 24 frames. It is passed by address, so whatever in points to
	// afterwards is what gets deleted, and out has to be still null.
	status_t Convert(const std::string& input, const OutputName& name,
	                 const std::vector<std::string>& chain, std::string* placed,
	                 const WriteOptions& options = WriteOptions(),
	                 const VideoProgress& progress = VideoProgress())
	{
		BBitmap* in = new BBitmap(BRect(0, 0, 5, 5), B_RGB32);
		BBitmap* out = nullptr;
		status_t status = ProcessVideo(input, name, &in, &out, chain, options, placed, progress);
		EXPECT_EQ(out, nullptr);
		delete in;
		delete out;
		return status;
	}
	// The status alone does not promise a frame: a file without a video track also gives B_OK and
	// leaves the pointer as it was. Starting from null lets the callers test for that.
	std::unique_ptr<BBitmap> FirstFrame(const std::string& path)
	{
		BBitmap* bitmap = nullptr;
		EXPECT_EQ(GetFirstFrameVideo(path.c_str(), &bitmap), B_OK) << path;
		return std::unique_ptr<BBitmap>(bitmap);
	}
	std::vector<std::string> OutputLeaves()
	{
		// The order is whatever the folder gives, which is enough here because the tests only ask
		// whether the list is empty.
		std::vector<std::string> leaves;
		for (const auto& entry : fs::directory_iterator(Out()))
			leaves.push_back(entry.path().filename());
		return leaves;
	}

	TempFolder fRoot;
};

struct VideoCase {
	const char* what;
	const char* leaf;
	std::vector<std::string> codecs;
	const char* audio;      // the audio source, "" for none
	const char* outputLeaf; // the output's name after the container choice
	const char* format;     // ffprobe's format name of the output
	const char* videoCodec; // ffprobe's names of the output's codecs
	const char* audioCodec; // "" when the output has no audio
	const char* type;       // the output's stored type
};

TEST_F(VideoTest, ContainersAndCodecsFollowTheVideoRules)
{
	// Each input is asked for under its own leaf, and outputLeaf differs where the result does not
	// fit the container. The frames are encoded anew after the mirror, but mjpeg, mpeg4 and vp8
	// keep their codec, while mpeg1video turns into mjpeg. MP2 audio is passed on as it is, and
	// MP3 comes out as pcm_s16le, which is what moves clip.mp4 to AVI.
	const VideoCase cases[] = {
	    {"Motion JPEG and PCM keep container and codecs",
	     "mjpeg.avi",
	     {"-c:v", "mjpeg", "-c:a", "pcm_s16le"},
	     "sine=r=22050:d=0.4",
	     "mjpeg.avi",
	     "avi",
	     "mjpeg",
	     "pcm_s16le",
	     "video/x-msvideo"},
	    {"MPEG-1 becomes Motion JPEG, its MP3 audio raw audio",
	     "mpeg1.avi",
	     {"-c:v", "mpeg1video", "-c:a", "libmp3lame"},
	     "sine=r=22050:d=0.4",
	     "mpeg1.avi",
	     "avi",
	     "mjpeg",
	     "pcm_s16le",
	     "video/x-msvideo"},
	    {"a system stream cannot hold Motion JPEG: AVI, with its MP2 audio copied",
	     "system.mpg",
	     {"-c:v", "mpeg1video", "-c:a", "mp2"},
	     "sine=r=22050:d=0.4",
	     "system.avi",
	     "avi",
	     "mjpeg",
	     "mp2",
	     "video/x-msvideo"},
	    {"MPEG-4 cannot hold raw audio: AVI",
	     "clip.mp4",
	     {"-c:v", "mpeg1video", "-c:a", "libmp3lame"},
	     "sine=r=22050:d=0.4",
	     "clip.avi",
	     "avi",
	     "mjpeg",
	     "pcm_s16le",
	     "video/x-msvideo"},
	    {"a container that cannot be written: AVI, the codec kept",
	     "phone.3gp",
	     {"-c:v", "mpeg4"},
	     "",
	     "phone.avi",
	     "avi",
	     "mpeg4",
	     "",
	     "video/x-msvideo"},
	    {"a codec with an encoder of its own name keeps container and codec",
	     "clip.webm",
	     {"-c:v", "libvpx"},
	     "",
	     "clip.webm",
	     "matroska,webm",
	     "vp8",
	     "",
	     "video/webm"},
	    {"a video without audio stays without",
	     "silent.avi",
	     {"-c:v", "mjpeg"},
	     "",
	     "silent.avi",
	     "avi",
	     "mjpeg",
	     "",
	     "video/x-msvideo"},
	};
	for (const VideoCase& c : cases) {
		SCOPED_TRACE(c.what);
		std::string input = Video(c.leaf, c.codecs, c.audio);
		std::string placed;
		testing::internal::CaptureStdout();
		status_t status = Convert(input, NameIn(c.leaf), {"mirror"}, &placed);
		// The capture ends before the status is checked: a failed ASSERT leaves the function, and
		// gtest allows only one capture of stdout at a time.
		testing::internal::GetCapturedStdout();
		ASSERT_EQ(status, B_OK);
		EXPECT_EQ(placed, Out() + c.outputLeaf);
		EXPECT_EQ(StoredType(placed), c.type);

		// nb_read_frames is ffprobe's count of the frames it really read and not a number taken
		// from a header, so a frame missing from the data shows.
		std::string before = Probe(input, "stream=codec_type,nb_read_frames:format=duration");
		std::string after = Probe(placed, "stream=codec_name,codec_type,nb_read_frames:format="
		                                  "format_name,duration");
		EXPECT_EQ(Value(after, "format_name"), c.format) << after;
		EXPECT_EQ(Value(after, "codec_name"), c.videoCodec) << after;
		// The second codec_name belongs to the second stream, the audio. Without audio there is no
		// such line, and Value's empty string equals the "" of the case.
		EXPECT_EQ(Value(after, "codec_name", 1), c.audioCodec) << after;
		EXPECT_EQ(Value(after, "nb_read_frames"), Value(before, "nb_read_frames"))
		    << "every frame\n"
		    << before << after;
		// A system stream's clock starts late, so that its duration is no measure.
		if (fs::path(input).extension() != ".mpg") {
			// One frame at 25 fps lasts 0.04 s, so the tolerance of 0.03 s is too small to hide a
			// missing or an added frame.
			EXPECT_NEAR(std::stod(Value(after, "duration")), std::stod(Value(before, "duration")),
			            0.03)
			    << "plays as long\n"
			    << before << after;
		}
		if (c.audio[0] != '\0') {
			// Compares the amount of decoded audio and not its bytes, so the check holds whether
			// the audio was copied or encoded anew.
			EXPECT_EQ(DecodedAudio(placed).size(), DecodedAudio(input).size()) << "all the audio";
		}

		std::unique_ptr<BBitmap> frame = FirstFrame(placed);
		ASSERT_NE(frame, nullptr);
		EXPECT_EQ(frame->Bounds(), BRect(0, 0, 31, 23));
		// Columns 3 and 28 are each other's mirror image, as 3 + 28 = 31, and both lie well away
		// from the border at 16, where compression mixes the colours.
		ExpectColour(frame.get(), 3, 12, 0, 0, 255); // mirrored: blue on the left
		ExpectColour(frame.get(), 28, 12, 255, 0, 0);
	}
}

TEST_F(VideoTest, AFilterThatChangesTheSizeIsScaledBackToTheFrame)
{
	std::string input = Video("crop.avi", {"-c:v", "mjpeg"}, "");
	std::string placed;
	testing::internal::CaptureStdout();
	// The mirror runs on the cut picture, and the result is scaled to the frame size only after
	// that.
	ASSERT_EQ(Convert(input, NameIn("crop.avi"), {"halfcrop", "mirror"}, &placed), B_OK);
	testing::internal::GetCapturedStdout();
	std::string after = Probe(placed, "stream=width,height,nb_read_frames");
	EXPECT_EQ(Value(after, "width"), "32") << after;
	EXPECT_EQ(Value(after, "height"), "24") << after;
	// 0.4 s at 25 fps makes 10 frames.
	EXPECT_EQ(Value(after, "nb_read_frames"), "10") << after;
	std::unique_ptr<BBitmap> frame = FirstFrame(placed);
	ASSERT_NE(frame, nullptr);
	// The red left half, stretched over the whole frame.
	for (int32 x : {1, 16, 30})
		ExpectColour(frame.get(), x, 12, 255, 0, 0);
}

TEST_F(VideoTest, AVideoToBeShownTurnedIsWrittenToBeShownTurned)
{
	// As a telephone stores an upright video: sideways, with a turn for the player.
	std::string plain = Video("plain.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, "");
	std::string input = fRoot.Path() + "turned.mp4";
	// The streams are copied, so the stored frames are those of plain.mp4 and only the note to
	// turn them is added.
	ASSERT_TRUE(RunFFmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", input}));
	// Makes sure that ffmpeg really stored the turn, since without it in the input the checks
	// below would say nothing.
	ASSERT_EQ(Value(Probe(input, "stream_side_data=rotation"), "rotation"), "90");
	std::string placed;
	testing::internal::CaptureStdout();
	ASSERT_EQ(Convert(input, NameIn("turned.mp4"), {"mirror"}, &placed), B_OK);
	testing::internal::GetCapturedStdout();
	std::string after = Probe(placed, "stream=width,height:stream_side_data=rotation");
	EXPECT_EQ(Value(after, "rotation"), "90") << after;
	// A conversion that turned the pixels themselves would give frames 24 wide, and with the
	// rotation kept as well a player would turn them twice.
	EXPECT_EQ(Value(after, "width"), "32") << "the frames stay as stored";
}

TEST_F(VideoTest, WithoutFiltersTheFileIsCopied)
{
	std::string input = Video("plain.avi", {"-c:v", "mjpeg", "-c:a", "pcm_s16le"});
	std::string placed;
	ASSERT_EQ(Convert(input, NameIn("plain.avi"), {}, &placed), B_OK);
	ASSERT_EQ(placed, Out() + "plain.avi");
	std::ifstream a(input, std::ios::binary), b(placed, std::ios::binary);
	std::string original((std::istreambuf_iterator<char>(a)), {});
	std::string copy((std::istreambuf_iterator<char>(b)), {});
	// Two files that could not be read would compare equal as empty strings.
	EXPECT_FALSE(original.empty());
	// Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
	EXPECT_TRUE(original == copy) << "a byte copy";
	EXPECT_EQ(StoredType(placed), "video/x-msvideo");
}

TEST_F(VideoTest, TheInputItselfIsLeftUntouched)
{
	std::string input = Video("self.avi", {"-c:v", "mjpeg"}, "");
	auto written = fs::last_write_time(input);
	uintmax_t size = fs::file_size(input);
	WriteOptions options;
	// Overwriting is allowed and the output name is the input's own path, so neither the rules nor
	// a copy name keeps the input from being replaced.
	options.overwrite = true;
	OutputName name;
	name.path = name.unnumberedPath = input;
	// Once for the plain copy and once for the filtered conversion. Both report B_OK although they
	// write nothing.
	for (const std::vector<std::string>& chain :
	     {std::vector<std::string>{}, std::vector<std::string>{"mirror"}}) {
		std::string placed;
		testing::internal::CaptureStdout();
		EXPECT_EQ(Convert(input, name, chain, &placed, options), B_OK);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(fs::last_write_time(input), written);
		EXPECT_EQ(fs::file_size(input), size);
	}
	EXPECT_TRUE(OutputLeaves().empty());
}

TEST_F(VideoTest, TheFirstFrameComesAsABitmap)
{
	std::unique_ptr<BBitmap> frame = FirstFrame(Video("first.avi", {"-c:v", "mjpeg"}, ""));
	ASSERT_NE(frame, nullptr);
	EXPECT_EQ(frame->Bounds(), BRect(0, 0, 31, 23));
	EXPECT_EQ(frame->ColorSpace(), B_RGB32);
	ExpectColour(frame.get(), 3, 12, 255, 0, 0);
	ExpectColour(frame.get(), 28, 12, 0, 0, 255);

	std::string tone = fRoot.Path() + "tone.wav";
	ASSERT_TRUE(RunFFmpeg({"-f", "lavfi", "-i", "sine=d=0.1", tone}));
	std::string text = fRoot.Path() + "text.avi";
	std::ofstream(text) << "no video in here";
	// A marker that is neither null nor a real bitmap, and that is only compared and never
	// followed. It shows that the function leaves the pointer alone, where a null could also have
	// been written by it.
	BBitmap* untouched = reinterpret_cast<BBitmap*>(0x1);
	BBitmap* bitmap = untouched;
	// A readable file with only sound is no error, while a text file under a video name gives -1.
	// In both cases no bitmap arrives, so a caller has to set its pointer beforehand and look at
	// it afterwards.
	EXPECT_EQ(GetFirstFrameVideo(tone.c_str(), &bitmap), B_OK) << "no video track";
	EXPECT_EQ(bitmap, untouched);
	EXPECT_EQ(GetFirstFrameVideo(text.c_str(), &bitmap), -1);
	EXPECT_EQ(bitmap, untouched);
	EXPECT_NE(GetFirstFrameVideo((fRoot.Path() + "missing/clip.avi").c_str(), &bitmap), B_OK);
	EXPECT_EQ(bitmap, untouched);
}

// Adds the frame reports to what RecordingObserver gathers. Each call replaces the entry of its
// input, so only the last report of each video is kept.
class FrameObserver : public RecordingObserver {
public:
	void FrameProgress(int32, const char* input, int64 frame, int64 total) override
	{
		// Uses the lock inherited from RecordingObserver. The test itself reads the map without
		// it, but only after converter.Wait() has returned.
		std::lock_guard<std::mutex> locker(lock);
		frames[input] = {frame, total};
	}
	std::map<std::string, std::pair<int64, int64>> frames;
};

BatchSettings VideoBatch(const std::vector<std::string>& inputs, const std::string& out)
{
	BatchSettings settings;
	settings.inputs = inputs;
	settings.naming.outputFolder = out;
	// With the folder structure off, the outputs land directly in out/, where the tests look for
	// them by leaf name.
	settings.naming.maintainDirStructure = false;
	settings.filters = {"mirror"};
	OutputFormat format;
	EXPECT_TRUE(ResolveFormat(BTranslatorRoster::Default(), "PNG image", &format));
	// The PNG type is meant for the pictures in the batch; the videos beside them keep their .avi
	// names.
	settings.outputType = format.type;
	settings.outputMime = format.mime;
	settings.finishDelay = 0;
	return settings;
}

TEST_F(VideoTest, ABatchConvertsVideosBesidePictures)
{
	// The colour is x * 40 + y with full alpha. For 6 x 4 that is at most 203, so it stays within
	// the blue byte and does not run over into green.
	auto gradient = [](int32 x, int32 y) { return 0xff000000u | (uint32)(x * 40 + y); };
	// Videos and pictures alternate, so the batch has to change between the two kinds. The videos
	// are made while this list is built, and the two pictures at index 1 and 3 are written right
	// after it.
	std::vector<std::string> inputs = {
	    Video("a.avi", {"-c:v", "mjpeg", "-c:a", "pcm_s16le"}), fRoot.Path() + "b.png",
	    Video("c.avi", {"-c:v", "mpeg1video"}, ""), fRoot.Path() + "d.png"};
	WritePng(inputs[1], 6, 4, gradient);
	WritePng(inputs[3], 4, 6, gradient);
	BatchConverter converter;
	FrameObserver observer;
	testing::internal::CaptureStdout();
	ASSERT_EQ(converter.Start(VideoBatch(inputs, Out()), &observer), B_OK);
	// The finish report comes while the converter may still be winding down, so Wait follows
	// before the results are read.
	ASSERT_TRUE(observer.WaitFinished());
	converter.Wait();
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(observer.finishedCompleted, 4);
	EXPECT_EQ(observer.results[ConversionFailure::kNone], 4);
	for (const char* video : {"a.avi", "c.avi"}) {
		std::string input = fRoot.Path() + video;
		EXPECT_EQ(observer.outputs[input], Out() + video);
		// The last report gives the full count: frame 10 of 10 for 0.4 s at 25 fps.
		std::pair<int64, int64> last{10, 10};
		EXPECT_EQ(observer.frames[input], last) << video << " told its frames";
	}
	EXPECT_EQ(observer.outputs[inputs[1]], Out() + "b.png");
}

TEST_F(VideoTest, ADamagedVideoIsReportedAndLeavesNoOutput)
{
	std::string whole = Video("whole.avi", {"-c:v", "mjpeg", "-c:a", "pcm_s16le"});
	std::string cut = fRoot.Path() + "cut.avi";
	fs::copy_file(whole, cut);
	// Keeps the first 60 percent, so the end of the frames and the index that AVI stores behind
	// them are both gone.
	fs::resize_file(cut, fs::file_size(whole) * 6 / 10);
	std::string garbage = fRoot.Path() + "garbage.avi";
	{
		std::ofstream file(garbage, std::ios::binary);
		file << "RIFF\x10\0\0\0AVI LIST";
		file << std::string(4000, '\x7f');
	}
	BNode node(garbage.c_str());
	// Stores the AVI type with the file, so that its type does not depend on the garbage inside.
	BNodeInfo(&node).SetType("video/x-msvideo");
	// Cut before its index: the container knows only the chunks read while it was opened.
	std::string longer = fRoot.Path() + "longer.avi";
	// 4 s at 25 fps make 100 frames, a good deal more than in the short clips from Video.
	ASSERT_TRUE(
	    RunFFmpeg({"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=4", "-c:v", "mjpeg", longer}));
	std::string unindexed = fRoot.Path() + "unindexed.avi";
	fs::copy_file(longer, unindexed);
	fs::resize_file(unindexed, fs::file_size(longer) / 2);
	fs::remove(longer);
	// A frame whose chunk header is scribbled over: the track ends a frame early.
	std::string lost = Video("lost.avi", {"-c:v", "mjpeg"}, "");
	{
		std::fstream file(lost, std::ios::in | std::ios::out | std::ios::binary);
		// The iterators read from the stream's buffer directly and leave the end-of-file flag
		// alone, so the same stream can be positioned and written below.
		std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		// "00dc" marks a compressed video chunk of stream 0, and the frames start behind "movi".
		// Each search goes on 8 bytes further, past the mark and the size field, so the two lines
		// together end at the third frame.
		size_t chunk = bytes.find("00dc", bytes.find("movi"));
		chunk = bytes.find("00dc", bytes.find("00dc", chunk + 8) + 8);
		ASSERT_NE(chunk, std::string::npos);
		file.seekp((std::streamoff)chunk);
		// Four bytes replace four bytes: the file keeps its length and all other chunks their
		// places, and only the mark of this frame is lost.
		file.write("zzzz", 4);
	}

	// The four inputs share one output folder that is not cleared in between, so a leftover from
	// one of them would also fail the rounds after it.
	for (const std::string& input : {cut, garbage, unindexed, lost}) {
		SCOPED_TRACE(input);
		BatchConverter converter;
		RecordingObserver observer;
		ASSERT_EQ(converter.Start(VideoBatch({input}, Out()), &observer), B_OK);
		ASSERT_TRUE(observer.WaitFinished());
		converter.Wait();
		EXPECT_EQ(converter.Failed(), 1);
		EXPECT_EQ(observer.finishedCompleted, 0) << "a failed video is not counted";
		EXPECT_EQ(observer.reasons[input], "damaged or truncated");
		EXPECT_TRUE(OutputLeaves().empty()) << "nothing placed, nothing left over";
	}
}

TEST_F(VideoTest, CancellingInTheMiddleLeavesNoOutput)
{
	std::string input = fRoot.Path() + "long.avi";
	// 8 s at 25 fps make the 200 frames expected as the total below, so stopping at 20 is far from
	// the end.
	ASSERT_TRUE(
	    RunFFmpeg({"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=8", "-c:v", "mjpeg", input}));
	std::atomic<bool> cancel{false};
	WriteOptions options;
	// Only the address is handed over, so the flag has to outlive the conversion; it is set from
	// inside the progress call while Convert is still running.
	options.cancel = &cancel;
	int64 lastFrame = 0;
	std::string placed;
	testing::internal::CaptureStdout();
	status_t status = Convert(input, NameIn("long.avi"), {"mirror"}, &placed, options,
	                          [&](int64 frame, int64 total) {
		                          EXPECT_EQ(total, 200);
		                          lastFrame = frame;
		                          if (frame == 20)
			                          cancel = true;
	                          });
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(status, B_CANCELED);
	// The last report is the one that set the flag, so the flag is looked at before another frame
	// is reported. A later check would leave 21 or more here.
	EXPECT_EQ(lastFrame, 20);
	EXPECT_TRUE(OutputLeaves().empty());
}

} // namespace
