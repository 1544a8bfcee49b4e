// What every filter promises: its texts, no output for what it cannot take, an output of the
// input's bounds and colour space, an input left alone, and the same pixels from several threads.
#include "FilterTestSupport.h"

#include <cstring>
#include <thread>

namespace {

struct Texts {
	const char* name;
	const char* description;
};

// Each filter the suite runs needs a row here. For a name without one, TextsAndImageId leaves
// description null, and EXPECT_STREQ then fails against the filter's real text.
const Texts kTexts[] = {
    {"chromatune", "Change color levels in image."},
    {"roundcrop", "Cuts out the image in a circle shape."},
    {"worn", "Makes the images look older and worn."},
    {"edgelift", "Enhance the edges of the images."},
    {"laplacian", "Enhances discontinuities in the images."},
    {"edgetrace", "Draw only edges of the images."},
    {"mirror", "Mirror the images."},
};

class FilterContract : public testing::TestWithParam<const char*> {
protected:
	// Settings files stay on disk between tests, and a background colour left there would change
	// what roundcrop paints, so every test starts without them.
	void SetUp() override
	{
		RemoveFilterSettings("Chromatune");
		RemoveFilterSettings("Roundcrop");
	}
};

TEST_P(FilterContract, TextsAndImageId)
{
	LoadedFilter filter(GetParam());
	// operator-> hands out the raw pointer, so a failed load has to end the test before the texts
	// are read.
	ASSERT_NE(filter.Get(), nullptr);
	const char* description = nullptr;
	for (const Texts& t : kTexts) {
		if (strcmp(t.name, GetParam()) == 0)
			description = t.description;
	}
	EXPECT_STREQ(filter->author, "Kestrovan");
	EXPECT_STREQ(filter->version, "1.00");
	EXPECT_STREQ(filter->description, description);
	EXPECT_GE(filter->id, 0);
}

TEST_P(FilterContract, NoOutputForNullOrNon32BitInput)
{
	LoadedFilter filter(GetParam());
	ASSERT_NE(filter.Get(), nullptr);
	EXPECT_EQ(filter.Run(nullptr), nullptr);
	// The bitmaps are valid but have 8, 24 or 16 bits per pixel, so a null result means that the
	// filter refused the colour space.
	for (color_space space : {B_CMAP8, B_GRAY8, B_RGB24, B_RGB16}) {
		BBitmap in(BRect(0, 0, 7, 7), space);
		ASSERT_TRUE(in.IsValid());
		EXPECT_EQ(filter.Run(&in), nullptr) << "colour space " << space;
	}
}

TEST_P(FilterContract, OutputKeepsBoundsAndColorSpaceAndInputStays)
{
	LoadedFilter filter(GetParam());
	ASSERT_NE(filter.Get(), nullptr);
	for (color_space space : {B_RGB32, B_RGBA32}) {
		auto in = NoiseBitmap(13, 9, 7, space);
		// A copy taken before the run, fourth bytes included, so that a write to any input pixel
		// shows up in the comparison below.
		std::vector<uint32> before = Pixels(in.get());
		auto out = filter.Run(in.get());
		ASSERT_NE(out, nullptr);
		EXPECT_EQ(out->ColorSpace(), space);
		EXPECT_EQ(out->Bounds(), in->Bounds());
		EXPECT_EQ(Pixels(in.get()), before) << "the input was written to";
	}
}

// Where a filter does not compute the fourth byte it keeps the input pixel's, so that a
// transparent picture stays transparent through a chain.
TEST_P(FilterContract, FourthByteKeepsTheInputs)
{
	std::string name = GetParam();
	if (name == "edgetrace" || name == "mirror")
		GTEST_SKIP() << name << " has its own rule for the fourth byte";
	LoadedFilter filter(GetParam());
	// Noise gives the fourth byte varying values, so a filter that wrote a constant such as 255
	// there would fail.
	auto in = NoiseBitmap(10, 6, 5, B_RGBA32);
	auto out = filter.Run(in.get());
	ASSERT_NE(out, nullptr);
	for (int32 y = 0; y < 6; y++) {
		for (int32 x = 0; x < 10; x++)
			EXPECT_EQ(PixelAt(out.get(), x, y) >> 24, PixelAt(in.get(), x, y) >> 24);
	}
}

TEST_P(FilterContract, OnlyTheExtentOfTheBoundsMatters)
{
	LoadedFilter filter(GetParam());
	ASSERT_NE(filter.Get(), nullptr);
	auto noise = NoiseBitmap(11, 8, 3);
	std::vector<uint32> pixels = Pixels(noise.get());
	auto atOrigin = MakeBitmap(11, 8, pixels, B_RGB32);
	// The same pixels with bounds from (40, -7) to (50, 0). A filter that took left or top for a
	// column or row index would shift the picture or leave its bits.
	auto elsewhere = MakeBitmap(11, 8, pixels, B_RGB32, 40, -7);
	auto a = filter.Run(atOrigin.get());
	auto b = filter.Run(elsewhere.get());
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->Bounds(), elsewhere->Bounds());
	EXPECT_EQ(Colors(a.get()), Colors(b.get()));
}

// Tiny pictures have no interior; nothing outside them may be read (the sanitizer build checks).
TEST_P(FilterContract, TinyPicturesGiveAnOutput)
{
	LoadedFilter filter(GetParam());
	ASSERT_NE(filter.Get(), nullptr);
	// std::pair{1, 1} fixes the element type of the list; the bare braces after it could not be
	// deduced alone.
	for (auto [w, h] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 7}, {7, 1}, {2, 5}, {5, 2}}) {
		auto in = NoiseBitmap(w, h, w * 10 + h);
		auto out = filter.Run(in.get());
		ASSERT_NE(out, nullptr) << w << " x " << h;
		EXPECT_EQ(out->Bounds(), in->Bounds());
	}
}

TEST_P(FilterContract, ThreeThreadsGiveThePixelsOfOne)
{
	LoadedFilter filter(GetParam());
	ASSERT_NE(filter.Get(), nullptr);
	auto in = NoiseBitmap(97, 61, 11, B_RGBA32);
	std::vector<uint32> alone = Colors(filter.Run(in.get()).get());
	std::vector<uint32> results[3];
	std::vector<std::thread> threads;
	for (auto& result : results) {
		// result is a reference, so the capture reaches the array element and stays valid after
		// the loop moves on. Each thread writes only its own element, while all of them share one
		// filter object and one input.
		threads.emplace_back([&] {
			for (int i = 0; i < 20; i++) {
				auto out = filter.Run(in.get());
				result = out ? Colors(out.get()) : std::vector<uint32>();
				// Stops at the first difference, as a later matching run would overwrite the wrong
				// pixels before the check after the joins sees them. A null output counts as an
				// empty vector and differs too.
				if (result != alone)
					return;
			}
		});
	}
	for (auto& t : threads)
		t.join();
	for (const auto& result : results)
		EXPECT_EQ(result, alone);
}

// The last argument names each instance after its filter, so a failure reads as
// AllSeven/FilterContract.TextsAndImageId/mirror instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(AllSeven, FilterContract, testing::ValuesIn(kAllFilters),
                         [](const testing::TestParamInfo<const char*>& info) {
	                         return std::string(info.param);
                         });

} // namespace
