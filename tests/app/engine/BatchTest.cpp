// Batches on small real pictures: counts, names and numbers, skipped files, cancel, two workers,
// and what the pipeline writes.
#include "EngineTestSupport.h"

#include <ConversionGlobals.h>
#include <FilterHost.h>
#include <ImagePipeline.h>
#include <Node.h>
#include <NodeInfo.h>
#include <OutputFormat.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// An opaque pixel that differs at each position of a 6 × 4 picture, so a moved or mirrored pixel
// shows. (5, 0) gives 0xff640005: red 100, green 0, blue 5. Red stays within its byte up to x = 12
// and green up to y = 8; the 40 × 30 picture goes past that, but only its size matters.
uint32 Gradient(int32 x, int32 y)
{
	return 0xff000000u | (uint32)(x * 20) << 16 | (uint32)(y * 30) << 8 | (uint32)(x + y);
}

// Reads the whole file through its stream buffer; a file that cannot be opened gives "".
std::string Slurp(const std::string& path)
{
	std::ifstream file(path);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

// Alpha rises from 60 at x = 0 to 67 at x = 7. At (7, 4) the pixel is 0x43462807, with red 70
// above alpha 67, which a premultiplied pixel could not hold, so colours scaled by alpha on the
// way would not compare equal.
uint32 SeeThrough(int32 x, int32 y)
{
	return (uint32)(60 + x) << 24 | (uint32)(x * 10) << 16 | (uint32)(y * 10) << 8 | 7;
}

class BatchTest : public testing::Test {
protected:
	// The filters are loaded once for the suite, and the tests name them in settings.filters.
	static void SetUpTestSuite() { LoadFilters(FilterFolder().c_str()); }
	static void TearDownTestSuite() { UnloadFilters(); }

	// An empty path means the folder could not be made. The fatal failure here keeps the test body
	// from running, where "in/" and "out/" would otherwise land in the working directory.
	void SetUp() override { ASSERT_FALSE(fRoot.Path().empty()); }

	// Settings for a PNG batch into root/out/, flat, names kept, extension "png".
	BatchSettings Settings(const std::vector<std::string>& inputs)
	{
		BatchSettings settings;
		settings.inputs = inputs;
		settings.naming.outputFolder = fRoot.Path() + "out/";
		settings.naming.maintainDirStructure = false;
		settings.naming.changeExtension = true;
		settings.naming.extension = "png";
		OutputFormat format;
		// EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
		// a value.
		EXPECT_TRUE(ResolveFormat(BTranslatorRoster::Default(), "PNG image", &format));
		settings.outputType = format.type;
		settings.outputMime = format.mime;
		settings.finishDelay = 0;
		return settings;
	}
	// Writes count pictures of 6 × 4 and returns their paths in number order: Pictures(2) gives
	// in/p000.png and in/p001.png under the root. Files already there under those names are
	// replaced.
	std::vector<std::string> Pictures(int32 count, const std::string& folder = "in/",
	                                  const char* stem = "p")
	{
		fs::create_directories(fRoot.Path() + folder);
		std::vector<std::string> paths;
		for (int32 i = 0; i < count; i++) {
			char name[64];
			snprintf(name, sizeof(name), "%s%03d.png", stem, (int)i);
			paths.push_back(fRoot.Path() + folder + name);
			WritePng(paths.back(), 6, 4, Gradient);
		}
		return paths;
	}
	std::set<std::string> OutputNames()
	{
		std::set<std::string> names;
		// Iterating over a folder that does not exist would throw, so a batch that made no output
		// folder gives an empty set.
		if (fs::exists(fRoot.Path() + "out")) {
			for (const auto& entry : fs::directory_iterator(fRoot.Path() + "out"))
				names.insert(entry.path().filename());
		}
		return names;
	}
	void Run(BatchConverter& converter, const BatchSettings& settings, RecordingObserver& observer)
	{
		// Start returns while the batch is still under way. The tests read the observer's fields
		// without its lock after Run, so both waits have to come first. Each call needs a new
		// observer: one that has already seen Finished would not wait at all.
		ASSERT_EQ(converter.Start(settings, &observer), B_OK);
		ASSERT_TRUE(observer.WaitFinished());
		converter.Wait();
	}

	// The test framework builds a new fixture for each test, so no test sees another's files, and
	// the folder goes when the fixture does.
	TempFolder fRoot;
};

TEST_F(BatchTest, ConvertsFiltersAndTypesEveryReadableFile)
{
	std::vector<std::string> inputs = Pictures(3);
	// The name says PNG but the content is text, so the file has to be judged by what is in it.
	std::string text = fRoot.Path() + "in/readme.png";
	std::ofstream(text) << "no picture in here\n";
	// Placed second, so that pictures after the failure must still be converted.
	inputs.insert(inputs.begin() + 1, text);
	BatchSettings settings = Settings(inputs);
	settings.filters = {"mirror"};
	settings.generateIcons = true;
	BatchConverter converter;
	RecordingObserver observer;
	Run(converter, settings, observer);

	EXPECT_EQ(observer.finishedCompleted, 3) << "the unreadable file is not counted";
	EXPECT_EQ(observer.finishedTotal, 4);
	EXPECT_EQ(observer.results[ConversionFailure::kNone], 3);
	EXPECT_EQ(observer.reasons[text], "not a picture");
	EXPECT_EQ(converter.Failed(), 1);
	EXPECT_EQ(converter.NotConverted(), std::vector<std::string>{text});
	EXPECT_EQ(OutputNames(), (std::set<std::string>{"p000.png", "p001.png", "p002.png"}));
	EXPECT_FALSE(gConversionInProgress);

	auto out = ReadPicture(fRoot.Path() + "out/p001.png");
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(out->Bounds(), BRect(0, 0, 5, 3));
	// The mirror filter puts column 5 - x at x, so the left edge must show Gradient(5, y). The
	// mask leaves alpha out of the comparison.
	for (int32 y = 0; y < 4; y++) {
		for (int32 x = 0; x < 6; x++)
			EXPECT_EQ(PixelOf(out.get(), x, y) & 0xffffff, Gradient(5 - x, y) & 0xffffff);
	}
	EXPECT_EQ(StoredType(fRoot.Path() + "out/p001.png"), "image/png");
	BNode node((fRoot.Path() + "out/p001.png").c_str());
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	EXPECT_EQ(BNodeInfo(&node).GetIcon(&icon, B_MINI_ICON), B_OK) << "GenerateFileIcon";
}

TEST_F(BatchTest, NoIconsUnlessAskedFor)
{
	// generateIcons keeps its default here, and neither icon attribute may exist on the output.
	BatchSettings settings = Settings(Pictures(1));
	BatchConverter converter;
	RecordingObserver observer;
	Run(converter, settings, observer);
	BNode node((fRoot.Path() + "out/p000.png").c_str());
	attr_info info;
	EXPECT_NE(node.GetAttrInfo(B_MINI_ICON_ATTR, &info), B_OK);
	EXPECT_NE(node.GetAttrInfo(B_LARGE_ICON_ATTR, &info), B_OK);
}

TEST_F(BatchTest, NumbersRunOnIntoTheNextBatchWithItsOwnWidth)
{
	// One converter serves both rounds because the running number is kept in it. The first batch
	// uses 0 to 2, one digit wide; the second uses 3 to 12, and its last number makes all of its
	// names two digits wide.
	BatchConverter converter;
	for (auto [count, names] :
	     {std::pair<int32, std::set<std::string>>{3, {"img0.png", "img1.png", "img2.png"}},
	      {10,
	       {"img03.png", "img04.png", "img05.png", "img06.png", "img07.png", "img08.png",
	        "img09.png", "img10.png", "img11.png", "img12.png"}}}) {
		// Emptied so that OutputNames sees this round's files alone.
		fs::remove_all(fRoot.Path() + "out");
		fs::remove_all(fRoot.Path() + "in");
		BatchSettings settings = Settings(Pictures(count));
		settings.naming.changeBaseName = true;
		settings.naming.baseName = "img";
		RecordingObserver observer;
		Run(converter, settings, observer);
		EXPECT_EQ(OutputNames(), names) << count;
		// Numbers follow list order: the first item gets the lowest.
		EXPECT_EQ(observer.outputs[settings.inputs[0]], fRoot.Path() + "out/" + *names.begin());
	}
	// The next free number: 3 + 10 files have taken 0 to 12.
	EXPECT_EQ(converter.SequenceCounter(), 13);
}

TEST_F(BatchTest, TwoWorkersTakeEveryItemOnce)
{
	BatchConverter converter;
	// Repeated because the way the workers interleave can differ from run to run.
	for (int round = 0; round < 10; round++) {
		fs::remove_all(fRoot.Path() + "out");
		BatchSettings settings = Settings(Pictures(3));
		RecordingObserver observer;
		Run(converter, settings, observer);
		std::vector<int32> taken = observer.taken;
		// The order in which workers report items is up to the scheduler; an item taken twice or
		// left out still shows after sorting.
		std::sort(taken.begin(), taken.end());
		EXPECT_EQ(taken, (std::vector<int32>{0, 1, 2}));
		EXPECT_EQ(observer.finishedCompleted, 3);
		EXPECT_EQ(observer.finishedCalls, 1);
		EXPECT_EQ(OutputNames().size(), 3u);
	}
	// One item: one worker, and it closes the batch.
	fs::remove_all(fRoot.Path() + "out");
	// A fresh observer, as the earlier ones have already counted a Finished.
	RecordingObserver single;
	Run(converter, Settings(Pictures(1)), single);
	EXPECT_EQ(single.finishedCompleted, 1);
	// No items: the batch still finishes.
	RecordingObserver empty;
	Run(converter, Settings({}), empty);
	// The fields start at -1, so 0 shows that Finished really reported an empty batch.
	EXPECT_EQ(empty.finishedCompleted, 0);
	EXPECT_EQ(empty.finishedTotal, 0);
}

// Inputs of one leaf name from different folders, written into one folder at the same time:
// every one gets a name of its own, none is lost.
TEST_F(BatchTest, SameLeafNamesNeverOverwriteEachOther)
{
	std::vector<std::string> inputs;
	for (int i = 0; i < 8; i++) {
		std::vector<std::string> one = Pictures(1, "in" + std::to_string(i) + "/", "same");
		inputs.push_back(one[0]);
	}
	BatchSettings settings = Settings(inputs);
	// Four workers compete for the name same000.png.
	settings.workers = 4;
	BatchConverter converter;
	RecordingObserver observer;
	Run(converter, settings, observer);
	// Eight names in all: the plain one, " copy", and " copy 2" to " copy 7". Which input gets
	// which depends on timing, so only the set is compared.
	std::set<std::string> expected = {"same000.png", "same000 copy.png"};
	for (int n = 2; n < 8; n++)
		expected.insert("same000 copy " + std::to_string(n) + ".png");
	EXPECT_EQ(OutputNames(), expected);
	// Two inputs reported with the same output would shrink this set below eight.
	std::set<std::string> reported;
	for (const auto& [input, output] : observer.outputs)
		reported.insert(output);
	EXPECT_EQ(reported.size(), 8u);
}

TEST_F(BatchTest, CancelStopsAtAFileBoundaryAndLeavesNoPartialFile)
{
	BatchSettings settings = Settings(Pictures(40));
	settings.filters = {"worn", "edgelift"};
	BatchConverter converter;
	RecordingObserver observer;
	// Runs on the thread that reported the count, so Cancel is called from inside a callback of
	// the very batch it stops.
	observer.onCount = [&](int32 completed) {
		if (completed == 3)
			converter.Cancel();
	};
	// Run does not fit here: it waits for Finished, which a cancelled batch does not send.
	ASSERT_EQ(converter.Start(settings, &observer), B_OK);
	// A second batch may start at once; the stopped workers must not count into it.
	for (int i = 0; i < 3000 && converter.IsRunning(); i++)
		snooze(1000);
	// The loop above allows at least three seconds, 3000 sleeps of 1000 microseconds.
	ASSERT_FALSE(converter.IsRunning());
	EXPECT_FALSE(gConversionInProgress);
	// What the cancel caught in the middle is listed as not converted, and never placed later.
	std::vector<std::string> caught = converter.NotConverted();
	fs::create_directories(fRoot.Path() + "second");
	BatchSettings second = Settings(Pictures(2, "in2/", "q"));
	// A folder of its own keeps the second batch's files out of the names checked for the first.
	second.naming.outputFolder = fRoot.Path() + "second/";
	RecordingObserver secondObserver;
	ASSERT_EQ(converter.Start(second, &secondObserver), B_OK);
	ASSERT_TRUE(secondObserver.WaitFinished());
	converter.Wait();

	EXPECT_EQ(observer.finishedCalls, 0) << "a cancelled batch does not finish";
	EXPECT_EQ(secondObserver.finishedCompleted, 2);
	// Counting starts again at 1; a leftover worker of the first batch counting here would add or
	// shift a value.
	EXPECT_EQ(secondObserver.counts, (std::vector<int32>{1, 2}));
	std::set<std::string> names = OutputNames();
	// Fewer than 40 shows that the cancel took effect, and at least 3 that the files counted
	// before it were kept.
	EXPECT_LT(names.size(), 40u);
	EXPECT_GE(names.size(), 3u);
	for (const std::string& input : caught)
		EXPECT_EQ(names.count(fs::path(input).filename()), 0u) << input << " caught and placed";
	for (const std::string& name : names) {
		// rfind from position 0 matches only at the start of the name, so npos means the name
		// lacks that prefix.
		EXPECT_EQ(name.rfind(".quernix", 0), std::string::npos) << "temporary file left";
		auto picture = ReadPicture(fRoot.Path() + "out/" + name);
		ASSERT_NE(picture, nullptr) << name << " is not a complete picture";
		EXPECT_EQ(picture->Bounds(), BRect(0, 0, 5, 3));
	}
}

TEST_F(BatchTest, TransparencySurvivesAChainOfFilters)
{
	fs::create_directories(fRoot.Path() + "in");
	std::string input = fRoot.Path() + "in/alpha.png";
	WritePng(input, 8, 5, SeeThrough, B_RGBA32);
	BatchSettings settings = Settings({input});
	// The two mirrors undo each other and the filter between them is expected to change nothing,
	// so the output must equal the input pixel for pixel, alpha included.
	settings.filters = {"mirror", "chromatune", "mirror"}; // two intermediate results
	BatchConverter converter;
	RecordingObserver observer;
	Run(converter, settings, observer);
	auto out = ReadPicture(fRoot.Path() + "out/alpha.png");
	ASSERT_NE(out, nullptr);
	// Checked first because PixelOf assumes four bytes a pixel.
	ASSERT_EQ(out->ColorSpace(), B_RGBA32);
	for (int32 y = 0; y < 5; y++) {
		for (int32 x = 0; x < 8; x++)
			EXPECT_EQ(PixelOf(out.get(), x, y), SeeThrough(x, y)) << x << ", " << y;
	}
}

TEST_F(BatchTest, ReplacingTheInputItself)
{
	std::vector<std::string> inputs = Pictures(1);
	BatchSettings settings = Settings(inputs);
	// With the folder and extension kept, the output's natural name is the input's own.
	settings.naming.saveInOriginalFolder = true;
	settings.naming.changeExtension = false;
	settings.filters = {"mirror"};
	BatchConverter converter;
	{
		RecordingObserver observer;
		Run(converter, settings, observer);
		EXPECT_EQ(observer.outputs[inputs[0]], fRoot.Path() + "in/p000 copy.png")
		    << "without overwriting, the input stays";
	}
	settings.naming.overwrite = true;
	RecordingObserver observer;
	Run(converter, settings, observer);
	EXPECT_EQ(observer.outputs[inputs[0]], inputs[0]);
	auto replaced = ReadPicture(inputs[0]);
	ASSERT_NE(replaced, nullptr);
	// Mirrored once: the first run left the input alone. Had it mirrored the input too, this
	// second run would have restored Gradient(0, 0).
	EXPECT_EQ(PixelOf(replaced.get(), 0, 0) & 0xffffff, Gradient(5, 0) & 0xffffff);
	// Every entry is counted, so a temporary file left behind would make three.
	int32 files = 0;
	for (const auto& entry : fs::directory_iterator(fRoot.Path() + "in")) {
		(void)entry;
		files++;
	}
	EXPECT_EQ(files, 2) << "the input and its copy, nothing left over";
}

TEST_F(BatchTest, EveryFileNotConvertedIsNamedWithItsReason)
{
	std::vector<std::string> inputs = Pictures(2);
	std::string in = fRoot.Path() + "in/";
	std::string truncated = in + "cut.png";
	{
		std::string whole = Slurp(inputs[1]);
		// Half of the bytes keep the PNG signature, so the file is still recognised as a picture
		// and fails as damaged, not as "not a picture".
		std::ofstream(truncated) << whole.substr(0, whole.size() / 2);
	}
	std::string fifo = in + "pipe.png";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
	std::string missing = in + "gone.png";
	std::string large = in + "large.png";
	// 40 × 30 is 1200 pixels, over the limit of 1000 set below, while the 6 × 4 pictures have 24.
	WritePng(large, 40, 30, Gradient);

	struct Case {
		std::string input;
		std::string reason;
	} cases[] = {
	    {truncated, "damaged or truncated"},
	    {fifo, "cannot read: not a regular file"}, // never opened for reading: it would block
	    {missing, "cannot read: No such file or directory"},
	    {large, "too large (40 × 30 beyond the limit)"},
	};
	BatchSettings settings = Settings({});
	settings.inputs.push_back(inputs[0]);
	for (const Case& c : cases)
		settings.inputs.push_back(c.input);
	setenv("QUERNIX_MAX_PIXELS", "1000", 1);
	BatchConverter converter;
	RecordingObserver observer;
	Run(converter, settings, observer);
	// Removed again so that later tests in this process run without the limit.
	unsetenv("QUERNIX_MAX_PIXELS");
	for (const Case& c : cases)
		EXPECT_EQ(observer.reasons[c.input], c.reason) << c.input;
	EXPECT_EQ(observer.finishedCompleted, 1);
	EXPECT_EQ(converter.Failed(), (int32)std::size(cases));
	EXPECT_EQ(OutputNames(), std::set<std::string>{"p000.png"});

	// A name too long for the rules is a write that cannot be made.
	settings.inputs = {inputs[1]};
	settings.naming.changeBaseName = true;
	// 600 characters exceed the 255 bytes that common file systems allow for a name.
	settings.naming.baseName = std::string(600, 'b');
	RecordingObserver tooLong;
	Run(converter, settings, tooLong);
	EXPECT_NE(tooLong.reasons[inputs[1]].find(": File name too long"), std::string::npos)
	    << tooLong.reasons[inputs[1]];
}

TEST_F(BatchTest, AnotherFormatTakesItsExtensionTheSameKeepsTheName)
{
	BatchSettings settings = Settings(Pictures(1));
	// The name is to be kept, yet p000.png written as JPEG becomes p000.jpg; the "png" still in
	// naming.extension is not used.
	settings.naming.changeExtension = false;
	OutputFormat jpeg;
	ASSERT_TRUE(ResolveFormat(BTranslatorRoster::Default(), "JPEG image", &jpeg));
	settings.outputType = jpeg.type;
	settings.outputMime = jpeg.mime;
	BatchConverter converter;
	RecordingObserver toJpeg;
	Run(converter, settings, toJpeg);
	EXPECT_EQ(toJpeg.outputs[settings.inputs[0]], fRoot.Path() + "out/p000.jpg");
	EXPECT_EQ(StoredType(fRoot.Path() + "out/p000.jpg"), "image/jpeg");

	// Starts from fresh PNG settings with the same input, whose extension already fits the format.
	settings = Settings(settings.inputs);
	settings.naming.changeExtension = false;
	RecordingObserver toPng;
	Run(converter, settings, toPng);
	EXPECT_EQ(toPng.outputs[settings.inputs[0]], fRoot.Path() + "out/p000.png");
}

TEST_F(BatchTest, AWriteThatFailsIsNamedAndNotCounted)
{
	BatchSettings settings = Settings(Pictures(1));
	settings.outputType = 'NONE'; // no translator writes it
	BatchConverter converter;
	RecordingObserver observer;
	Run(converter, settings, observer);
	EXPECT_EQ(observer.finishedCompleted, 0);
	EXPECT_EQ(converter.Failed(), 1);
	// Only the start of the message is compared; the reason after the colon is left open.
	EXPECT_EQ(observer.reasons[settings.inputs[0]].rfind(
	              "cannot write " + fRoot.Path() + "out/p000.png: ", 0),
	          0u)
	    << observer.reasons[settings.inputs[0]];
	EXPECT_TRUE(OutputNames().empty()) << "no empty or partial file";
}

TEST_F(BatchTest, AnOutputFolderThatCannotBeMadeStartsNoBatch)
{
	// A regular file in the middle of the output path makes creating the folder fail with "Not a
	// directory".
	std::ofstream(fRoot.Path() + "file") << "a file where a folder should be";
	BatchSettings settings = Settings(Pictures(3));
	settings.naming.outputFolder = fRoot.Path() + "file/out/";
	BatchConverter converter;
	RecordingObserver observer;
	ConversionFailure why;
	EXPECT_NE(converter.Start(settings, &observer, nullptr, &why), B_OK);
	EXPECT_EQ(why.Text(), "cannot write " + settings.naming.outputFolder + ": Not a directory");
	EXPECT_FALSE(converter.IsRunning());
	EXPECT_FALSE(gConversionInProgress);
	EXPECT_TRUE(observer.reasons.empty()) << "one message, not one per file";

	settings.naming.outputFolder = fRoot.Path() + "out/";
	settings.naming.changeBaseName = true;
	// The folder is usable this time, but a base name that would lead out of it is refused by
	// Start itself.
	settings.naming.baseName = "../escape";
	EXPECT_EQ(converter.Start(settings, &observer, nullptr, &why), B_BAD_VALUE);
}

} // namespace
