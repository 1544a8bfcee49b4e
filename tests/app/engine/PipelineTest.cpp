// The filter chain over bitmaps in memory, and the icons made from a picture.
#include "EngineTestSupport.h"

#include <FileIcons.h>
#include <FilterHost.h>
#include <ImagePipeline.h>

#include <Node.h>
#include <NodeInfo.h>
#include <SystemPalette.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// The filters are loaded once for the whole suite and not for each test. The chains below then
// refer to them by name, as in "mirror".
class PipelineTest : public testing::Test {
protected:
	static void SetUpTestSuite() { LoadFilters(FilterFolder().c_str()); }
	static void TearDownTestSuite() { UnloadFilters(); }

	// The caller owns the bitmap. The bytes run through i * 7 + 3 modulo 256, which repeats no
	// value within 256 bytes. The largest RGB32 picture here has 5 * 3 * 4 = 60 bytes, so all its
	// pixels differ and a moved pixel is noticed.
	static BBitmap* Picture(int32 width, int32 height, color_space space = B_RGB32)
	{
		BBitmap* bitmap = new BBitmap(BRect(0, 0, width - 1, height - 1), space);
		uint8* bits = static_cast<uint8*>(bitmap->Bits());
		for (int32 i = 0; i < bitmap->BitsLength(); i++)
			bits[i] = (uint8)(i * 7 + 3);
		return bitmap;
	}
	// The colours row by row, from the top left. The mask drops the fourth byte, which holds no
	// colour in B_RGB32.
	static std::vector<uint32> Colors(const BBitmap* bitmap)
	{
		std::vector<uint32> colors;
		for (int32 y = 0; y <= bitmap->Bounds().IntegerHeight(); y++) {
			for (int32 x = 0; x <= bitmap->Bounds().IntegerWidth(); x++)
				colors.push_back(PixelOf(bitmap, x, y) & 0xffffff);
		}
		return colors;
	}
};

TEST_F(PipelineTest, NoFiltersWritesTheLoadedPicture)
{
	BBitmap* in = Picture(4, 3);
	BBitmap* out = nullptr;
	// Starts with the opposite of the expected value, so that the call has to set it.
	bool owned = true;
	RunFilterChain({}, &in, &out, &owned);
	EXPECT_EQ(out, in);
	EXPECT_FALSE(owned) << "the bitmap is destroyed once, as the output";
	delete out;
}

TEST_F(PipelineTest, MissingFilterInTheMiddleIsSkipped)
{
	BBitmap* in = Picture(5, 3);
	std::vector<uint32> original = Colors(in);
	BBitmap* out = nullptr;
	bool owned = true;
	// Two mirrors cancel each other. If the missing filter ended the chain, the picture would come
	// out mirrored once and differ from the original.
	RunFilterChain({"mirror", "not-installed", "mirror"}, &in, &out, &owned);
	ASSERT_NE(out, nullptr);
	EXPECT_NE(out, in);
	// When owned is true, the output is a bitmap apart from the input, and both have to be
	// deleted. When it is false they are the same one, and a second delete would free it twice.
	EXPECT_TRUE(owned);
	EXPECT_EQ(Colors(out), original) << "both mirrors applied";
	delete out;
	delete in;
}

TEST_F(PipelineTest, LastStepWithoutOutputWritesWhatCameBefore)
{
	// The last filter is not loaded: the first one's result is written.
	BBitmap* in = Picture(5, 3);
	std::vector<uint32> original = Colors(in);
	BBitmap* out = nullptr;
	bool owned = true;
	RunFilterChain({"mirror", "not-installed"}, &in, &out, &owned);
	EXPECT_EQ(out, in);
	EXPECT_FALSE(owned);
	// The first row has five pixels, so the mirror brings original[4] to the left edge. Since out
	// equals in, the caller's input pointer now leads to the mirrored picture too.
	EXPECT_EQ(PixelOf(out, 0, 0) & 0xffffff, original[4]);
	delete out;

	// A palette picture no filter takes: the loaded picture is written.
	BBitmap* palette = Picture(4, 4, B_CMAP8);
	// Both are set again because the run before left out pointing to a deleted bitmap and owned
	// already false.
	out = nullptr;
	owned = true;
	RunFilterChain({"mirror", "worn"}, &palette, &out, &owned);
	EXPECT_EQ(out, palette);
	EXPECT_FALSE(owned);
	delete out;
}

TEST(FileIcons, GeometryKeepsTheAspectAndCentres)
{
	// A frame from 0 to 31 spans 31. For 640 x 480 the height becomes 31 * 480 / 640 = 23.25, and
	// half of the remaining 7.75 goes above it: top 3.875, bottom 27.125.
	struct Case {
		int32 width, height;
		BRect frame;
		BRect expected;
	} cases[] = {
	    {640, 480, BRect(0, 0, 31, 31), BRect(0, 3.88f, 31, 27.12f)},
	    {480, 640, BRect(0, 0, 31, 31), BRect(3.88f, 0, 27.12f, 31)},
	    {50, 50, BRect(0, 0, 15, 15), BRect(0, 0, 15, 15)},
	};
	for (const Case& c : cases) {
		BBitmap source(BRect(0, 0, c.width - 1, c.height - 1), B_RGB32);
		BRect d = IconDestination(&source, c.frame, true);
		EXPECT_NEAR(d.left, c.expected.left, 0.01) << c.width << " x " << c.height;
		EXPECT_NEAR(d.top, c.expected.top, 0.01);
		EXPECT_NEAR(d.right, c.expected.right, 0.01);
		EXPECT_NEAR(d.bottom, c.expected.bottom, 0.01);
	}
}

// Rows of the icon that hold any picture pixel.
static std::vector<int32> OpaqueRows(const BBitmap* icon)
{
	std::vector<int32> rows;
	const uint8* bits = static_cast<const uint8*>(icon->Bits());
	for (int32 y = 0; y <= icon->Bounds().IntegerHeight(); y++) {
		for (int32 x = 0; x <= icon->Bounds().IntegerWidth(); x++) {
			// B_CMAP8 has one byte per pixel, so x is also the byte offset in the row. Rows may be
			// padded, so their start comes from BytesPerRow and not from the width.
			if (bits[y * icon->BytesPerRow() + x] != B_TRANSPARENT_MAGIC_CMAP8) {
				rows.push_back(y);
				// One picture pixel is enough; going on would list the same row again.
				break;
			}
		}
	}
	return rows;
}

TEST(FileIcons, PictureOnATransparentBackground)
{
	BBitmap square(BRect(0, 0, 63, 63), B_RGB32);
	memset(square.Bits(), 0, square.BitsLength()); // black
	std::unique_ptr<BBitmap> full(SizeIcons(&square, BRect(0, 0, 31, 31), B_CMAP8, true));
	ASSERT_NE(full, nullptr);
	EXPECT_EQ(full->ColorSpace(), B_CMAP8);
	EXPECT_EQ(OpaqueRows(full.get()).size(), 32u) << "a square fills the icon";
	EXPECT_EQ(static_cast<const uint8*>(full->Bits())[5 * full->BytesPerRow() + 7],
	          index_for_color(0, 0, 0));

	// 1000 x 10 shrinks to a height of 31 * 10 / 1000 = 0.31 around the middle at 15.5, so only
	// rows 15 and 16 can be touched.
	BBitmap wide(BRect(0, 0, 999, 9), B_RGB32);
	memset(wide.Bits(), 0xff, wide.BitsLength());
	std::unique_ptr<BBitmap> strip(SizeIcons(&wide, BRect(0, 0, 31, 31), B_CMAP8, true));
	std::vector<int32> rows = OpaqueRows(strip.get());
	ASSERT_FALSE(rows.empty());
	EXPECT_LE(rows.size(), 2u) << "a thin strip";
	EXPECT_GE(rows.front(), 15);
	EXPECT_LE(rows.back(), 16);

	BBitmap photo(BRect(0, 0, 639, 479), B_RGB32);
	std::unique_ptr<BBitmap> large(SizeIcons(&photo, BRect(0, 0, 31, 31), B_CMAP8, true));
	rows = OpaqueRows(large.get());
	ASSERT_FALSE(rows.empty());
	// The exact edges 3.875 and 27.125 land on the whole rows 4 and 27.
	EXPECT_EQ(rows.front(), 4);
	EXPECT_EQ(rows.back(), 27);
}

TEST(FileIcons, CreateIconsReplacesTheFilesIcons)
{
	TempFolder folder;
	std::string path = folder.Path() + "picture.png";
	std::ofstream(path) << "data";
	BNode node(path.c_str());
	BNodeInfo info(&node);
	BBitmap red(BRect(0, 0, 9, 9), B_RGB32);
	// B_RGB32 stores blue, green, red and then the fourth byte, so 00 00 ff is red, and ff 00 00
	// further down is blue.
	for (int32 i = 0; i < red.BitsLength(); i += 4)
		memcpy(static_cast<uint8*>(red.Bits()) + i, "\x00\x00\xff\xff", 4);
	CreateIcons(&red, &info);
	BBitmap blue(BRect(0, 0, 9, 9), B_RGB32);
	for (int32 i = 0; i < blue.BitsLength(); i += 4)
		memcpy(static_cast<uint8*>(blue.Bits()) + i, "\xff\x00\x00\xff", 4);
	CreateIcons(&blue, &info);

	// GetIcon fills a bitmap supplied by the caller, so each one is made in the size of its icon:
	// 32 x 32 and 16 x 16.
	BBitmap large(BRect(0, 0, 31, 31), B_CMAP8);
	BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
	ASSERT_EQ(info.GetIcon(&large, B_LARGE_ICON), B_OK);
	ASSERT_EQ(info.GetIcon(&mini, B_MINI_ICON), B_OK);
	// The pixel in the middle must be blue: red here would mean that the second CreateIcons left
	// the first icon in place.
	EXPECT_EQ(static_cast<uint8*>(large.Bits())[16 * large.BytesPerRow() + 16],
	          index_for_color(0, 0, 255));
	EXPECT_EQ(static_cast<uint8*>(mini.Bits())[8 * mini.BytesPerRow() + 8],
	          index_for_color(0, 0, 255));

	// Both icons were read successfully just above, so a failure after this call shows that it
	// took them away.
	CreateIcons(nullptr, &info);
	EXPECT_NE(info.GetIcon(&large, B_LARGE_ICON), B_OK) << "no source: the icons are removed";
}

} // namespace
