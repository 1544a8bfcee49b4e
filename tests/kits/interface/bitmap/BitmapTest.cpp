// Bitmap memory: sizes and rows, refusals, clearing, importing pixels, copies, attached views.
#include <Bitmap.h>
#include <SystemPalette.h>
#include <View.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// One line of the layout table: a bitmap made from space and bounds must report this row length
// and this total, which is the row length times the rows. Bounds are inclusive, so (0, 0, 9, 4) is
// 10 × 5 pixels: 40 bytes a row, 200 in all.
struct LayoutCase {
	color_space space;
	BRect bounds;
	int32 bytesPerRow;
	int32 bitsLength;
};

TEST(Bitmap, RowsArePaddedToFourBytes)
{
	// Narrow and odd widths show the padding: 33 one-bit pixels need 5 bytes and get 8, and three
	// 16-bit pixels need 6 and get 8. Widths that already fill a multiple of four stay as they
	// are.
	const LayoutCase cases[] = {
	    {B_RGB32, BRect(0, 0, 9, 4), 40, 200},
	    {B_RGBA32, BRect(10, 20, 19, 24), 40, 200}, // bounds need not start at 0
	    {B_RGB24, BRect(0, 0, 4, 1), 16, 32},       // 15 bytes rounded up
	    {B_CMAP8, BRect(0, 0, 31, 31), 32, 1024},
	    {B_CMAP8, BRect(0, 0, 14, 15), 16, 256},
	    {B_GRAY8, BRect(0, 0, 2, 2), 4, 12},
	    {B_RGB16, BRect(0, 0, 2, 0), 8, 8},
	    {B_RGB15, BRect(0, 0, 1, 0), 4, 4},
	    {B_GRAY1, BRect(0, 0, 32, 1), 8, 16},
	    {B_RGB32, BRect(0, 0, 0, 0), 4, 4},
	};
	for (const LayoutCase& c : cases) {
		SCOPED_TRACE(testing::Message() << "space " << c.space << " width " << c.bounds.Width());
		BBitmap bitmap(c.bounds, c.space);
		ASSERT_EQ(bitmap.InitCheck(), B_OK);
		EXPECT_TRUE(bitmap.IsValid());
		EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow);
		EXPECT_EQ(bitmap.BitsLength(), c.bitsLength);
		EXPECT_EQ(bitmap.Bounds(), c.bounds);
		EXPECT_EQ(bitmap.ColorSpace(), c.space);
		ASSERT_NE(bitmap.Bits(), nullptr);
		// New bitmaps are zeroed and their memory is all usable.
		const uint8* bits = (const uint8*)bitmap.Bits();
		for (int32 i = 0; i < bitmap.BitsLength(); i++)
			ASSERT_EQ(bits[i], 0);
		// LockBits must succeed on a valid bitmap and is paired with UnlockBits; a refused bitmap
		// fails it in the next test.
		EXPECT_EQ(bitmap.LockBits(), B_OK);
		bitmap.UnlockBits();
	}
	// A row length of one's own, and one too short for the width.
	BBitmap wide(BRect(0, 0, 9, 1), 0, B_RGB32, 64);
	EXPECT_EQ(wide.BytesPerRow(), 64);
	EXPECT_EQ(wide.BitsLength(), 128);
	// Ten pixels of 4 bytes need 40, so a row of 36 is refused rather than enlarged.
	BBitmap narrow(BRect(0, 0, 9, 1), 0, B_RGB32, 36);
	EXPECT_NE(narrow.InitCheck(), B_OK);
}

TEST(Bitmap, RefusesBadAndHugeSizes)
{
	// Comparisons with NaN are false, so a plain test for right < left would let it through.
	const float nan = std::nanf("");
	// The 65535 case has 65536 pixels a side, which at 4 bytes each is 17,179,869,184 bytes. The
	// product has to be checked in a type wider than int32, where it would wrap to 0.
	const struct {
		BRect bounds;
		color_space space;
	} cases[] = {
	    {BRect(), B_RGB32},                  // empty, (0, 0, -1, -1)
	    {BRect(10, 10, 0, 0), B_RGB32},      // inverted
	    {BRect(0, 0, nan, 9), B_RGB32},      // not a number
	    {BRect(0, 0, INFINITY, 9), B_RGB32}, // unbounded
	    {BRect(0, 0, 99999, 99999), B_RGB32},
	    {BRect(0, 0, 65535, 65535), B_RGB32}, // each side allowed, the total not
	    {BRect(0, 0, 1e9, 0), B_CMAP8},
	    {BRect(0, 0, 9, 9), B_NO_COLOR_SPACE},
	    {BRect(0, 0, 9, 9), (color_space)0x7777},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(testing::Message() << c.bounds.right << " " << c.space);
		BBitmap bitmap(c.bounds, c.space);
		EXPECT_NE(bitmap.InitCheck(), B_OK);
		EXPECT_FALSE(bitmap.IsValid());
		EXPECT_EQ(bitmap.Bits(), nullptr);
		EXPECT_EQ(bitmap.BitsLength(), 0);
		// Operations on a refused bitmap do nothing harmful.
		uint8 data[16] = {};
		// There is no pixel memory here, so SetBits has to return before it writes; a write would
		// go through a null pointer.
		bitmap.SetBits(data, sizeof(data), 0, B_RGB32);
		EXPECT_NE(bitmap.LockBits(), B_OK);
		// Copying must pass the refusal on instead of reading the source's missing pixels.
		BBitmap copy(&bitmap);
		EXPECT_NE(copy.InitCheck(), B_OK);
	}
}

TEST(Bitmap, ClearToWhite)
{
	BBitmap rgb(BRect(0, 0, 3, 3), B_BITMAP_CLEAR_TO_WHITE, B_RGB32);
	const uint8* bits = (const uint8*)rgb.Bits();
	for (int32 i = 0; i < rgb.BitsLength(); i++)
		ASSERT_EQ(bits[i], 0xff);
	BBitmap cmap(BRect(0, 0, 3, 3), B_BITMAP_CLEAR_TO_WHITE, B_CMAP8);
	// In a palette bitmap white is an index, not the byte 0xff, so the pixel is looked up in the
	// system palette. Rows are 4 bytes, which makes byte 5 the second pixel of the second row.
	EXPECT_EQ(system_colors()->color_list[((uint8*)cmap.Bits())[5]], make_color(255, 255, 255));
	BBitmap grey(BRect(0, 0, 3, 3), B_BITMAP_CLEAR_TO_WHITE, B_GRAY8);
	// Byte 15 is the last of the 4 × 4 pixels, so the clearing has reached the end.
	EXPECT_EQ(((uint8*)grey.Bits())[15], 255);
}

// One conversion: data holds a source row in the space from, with its padding, and expected holds
// the leading bytes of the bitmap in the space to. The name becomes part of the test's name.
struct ImportCase {
	const char* name;
	color_space from;
	std::vector<uint8> data;
	color_space to;
	std::vector<uint8> expected; // the first pixels of the bitmap after SetBits
};

class SetBitsTest : public testing::TestWithParam<ImportCase> {};

// Two pixels, red and grey 128 (or their nearest equivalents), in each direction.
TEST_P(SetBitsTest, ConvertsIntoTheBitmapsSpace)
{
	const ImportCase& c = GetParam();
	// Two pixels in one row; for the one-byte spaces the row is still 4 bytes long.
	BBitmap bitmap(BRect(0, 0, 1, 0), c.to);
	ASSERT_EQ(bitmap.InitCheck(), B_OK);
	bitmap.SetBits(c.data.data(), (int32)c.data.size(), 0, c.from);
	// Only as many bytes as expected has are copied, so row padding is not compared. Expected must
	// not be longer than the bitmap's memory.
	std::vector<uint8> got((const uint8*)bitmap.Bits(),
	                       (const uint8*)bitmap.Bits() + c.expected.size());
	EXPECT_EQ(got, c.expected);
}

const uint8 kRedIndex = 180; // the palette's pure red

// Pixel bytes run blue, green, red, then a fourth byte, so {0, 0, 255, 255} is red. The B_RGB24
// row is 6 bytes plus 2 of padding, and its pixels gain 255 as fourth byte. Pure red becomes grey
// 76, about 0.3 × 255. A B_RGBA32 pixel with alpha 0 and the B_RGB32 pixel 0x77, 0x74, 0x77, 0
// both become the transparent index. The lambda's names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Spaces, SetBitsTest,
    testing::Values(
        ImportCase{"Rgb32ToRgb32",
                   B_RGB32,
                   {0, 0, 255, 255, 128, 128, 128, 255},
                   B_RGB32,
                   {0, 0, 255, 255, 128, 128, 128, 255}},
        ImportCase{"Rgb24ToRgb32",
                   B_RGB24,
                   {0, 0, 255, 128, 128, 128, 0, 0},
                   B_RGB32,
                   {0, 0, 255, 255, 128, 128, 128, 255}},
        ImportCase{"Gray8ToRgba32",
                   B_GRAY8,
                   {76, 128, 0, 0},
                   B_RGBA32,
                   {76, 76, 76, 255, 128, 128, 128, 255}},
        ImportCase{"Rgb32ToCmap8",
                   B_RGB32,
                   {0, 0, 255, 255, 0x77, 0x74, 0x77, 0},
                   B_CMAP8,
                   {kRedIndex, B_TRANSPARENT_MAGIC_CMAP8}},
        ImportCase{"Rgba32ToCmap8",
                   B_RGBA32,
                   {0, 0, 255, 255, 9, 9, 9, 0},
                   B_CMAP8,
                   {kRedIndex, B_TRANSPARENT_MAGIC_CMAP8}},
        ImportCase{
            "Cmap8ToRgb32", B_CMAP8, {kRedIndex, 0, 0, 0}, B_RGB32, {0, 0, 255, 255, 0, 0, 0, 255}},
        ImportCase{
            "Rgb32ToGray8", B_RGB32, {0, 0, 255, 255, 128, 128, 128, 255}, B_GRAY8, {76, 128}},
        ImportCase{"Cmap8ToGray8", B_CMAP8, {kRedIndex, 215, 0, 0}, B_GRAY8, {76, 255}}),
    [](const testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST(Bitmap, SetBitsHonoursOffsetAndLength)
{
	// 3 × 3 B_RGB32 from B_RGB24 rows of 12 bytes (9 padded to 12), starting at the second row.
	BBitmap bitmap(BRect(0, 0, 2, 2), B_RGB32);
	// Two source rows of 12 bytes; the last 3 bytes of each are padding.
	std::vector<uint8> rows(24, 0);
	for (int32 i = 0; i < 3; i++)
		rows[i * 3 + 2] = 200; // row one: red
	for (int32 i = 0; i < 3; i++)
		rows[12 + i * 3 + 1] = 100; // row two: green
	// The length is 24 - 6 = 18 bytes: one full row of 12, then 6 bytes that hold two pixels. The
	// offset, one bitmap row of 12 bytes, moves the start to the second row.
	bitmap.SetBits(rows.data(), (int32)rows.size() - 6, bitmap.BytesPerRow(), B_RGB24);
	const uint32* pixels = (const uint32*)bitmap.Bits();
	for (int32 x = 0; x < 3; x++) {
		EXPECT_EQ(pixels[x], 0u) << "the first row is left alone";
		// Read as a little-endian uint32, the bytes 0, 0, 200, 255 give 0xffc80000. Rows have no
		// padding here (3 × 4 = 12), so row y starts at pixel 3 × y.
		EXPECT_EQ(pixels[3 + x], 0xffc80000u);
	}
	// The data ends inside the last row: two of its pixels are written.
	EXPECT_EQ(pixels[6], 0xff006400u);
	EXPECT_EQ(pixels[7], 0xff006400u);
	EXPECT_EQ(pixels[8], 0u);

	// Out-of-range offsets and missing data change nothing.
	std::vector<uint8> before((uint8*)bitmap.Bits(), (uint8*)bitmap.Bits() + bitmap.BitsLength());
	// In turn: an offset just past the last byte, one before the first, no data, and a source
	// space that is not converted.
	bitmap.SetBits(rows.data(), 12, bitmap.BitsLength(), B_RGB24);
	bitmap.SetBits(rows.data(), 12, -4, B_RGB24);
	bitmap.SetBits(nullptr, 12, 0, B_RGB24);
	bitmap.SetBits(rows.data(), 12, 0, B_CMYK32);
	EXPECT_EQ(memcmp(before.data(), bitmap.Bits(), before.size()), 0);
}

TEST(Bitmap, CopiesAnotherBitmap)
{
	BBitmap source(BRect(5, 5, 8, 7), B_CMAP8);
	// The 4 × 3 source has no padding, so its bytes 0 to 11 are its pixels, each a palette index.
	for (int32 i = 0; i < source.BitsLength(); i++)
		((uint8*)source.Bits())[i] = (uint8)i;
	BBitmap copy(&source, true);
	ASSERT_EQ(copy.InitCheck(), B_OK);
	EXPECT_EQ(copy.Bounds(), source.Bounds());
	EXPECT_EQ(copy.ColorSpace(), B_CMAP8);
	EXPECT_EQ(copy.BytesPerRow(), source.BytesPerRow());
	EXPECT_EQ(memcmp(copy.Bits(), source.Bits(), source.BitsLength()), 0);
	// The copy must have memory of its own, or drawing into it would change the source.
	EXPECT_NE(copy.Bits(), source.Bits());
	EXPECT_TRUE(copy.Flags() & B_BITMAP_ACCEPTS_VIEWS);

	// Also 4 × 3 pixels but starting at 0 instead of 5, so ImportBits must match the sizes and not
	// the positions.
	BBitmap rgb(BRect(0, 0, 3, 2), B_RGB32);
	ASSERT_EQ(rgb.ImportBits(&source), B_OK);
	EXPECT_EQ(((uint32*)rgb.Bits())[1], 0xff000000u | 0x000033u); // index 1 is (0, 0, 51)
	BBitmap other(BRect(0, 0, 1, 1), B_RGB32);
	// The target is 2 × 2 and the source 4 × 3, so the import is refused instead of cropped.
	EXPECT_EQ(other.ImportBits(&source), B_BAD_VALUE);
}

TEST(Bitmap, AcceptsViews)
{
	// Without the accepts-views argument there is nothing to lock, so Lock returns false.
	BBitmap plain(BRect(0, 0, 9, 9), B_RGB32);
	EXPECT_FALSE(plain.Lock());
	EXPECT_EQ(plain.CountChildren(), 0);

	BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32, true);
	ASSERT_TRUE(bitmap.Lock());
	EXPECT_TRUE(bitmap.IsLocked());
	// Each Lock needs its own Unlock: one follows here, the other near the end, and the bitmap
	// counts as locked until then.
	ASSERT_TRUE(bitmap.Lock()); // nests
	bitmap.Unlock();
	EXPECT_TRUE(bitmap.IsLocked());

	BView* view = new BView(BRect(0, 0, 9, 9), "painter", 0, 0);
	BView* inner = new BView(BRect(2, 2, 5, 5), "inner", 0, 0);
	// The inner view hangs below "painter", so CountChildren, which counts direct children, stays
	// at 1 while FindView still reaches it.
	view->AddChild(inner);
	bitmap.AddChild(view);
	EXPECT_EQ(bitmap.CountChildren(), 1);
	EXPECT_EQ(bitmap.ChildAt(0), view);
	EXPECT_EQ(bitmap.ChildAt(1), nullptr);
	EXPECT_EQ(bitmap.FindView("painter"), view);
	EXPECT_EQ(bitmap.FindView("inner"), inner);
	EXPECT_EQ(bitmap.FindView("nobody"), nullptr);

	// The view draws into the bitmap's pixels.
	view->SetHighColor(255, 0, 0);
	view->FillRect(BRect(0, 0, 1, 0));
	// Drawing may still be pending until Sync returns, so the pixels are read after it.
	view->Sync();
	// The filled rectangle is inclusive, so x from 0 to 1 colours two pixels with opaque red and
	// leaves the third at zero.
	EXPECT_EQ(((uint32*)bitmap.Bits())[0], 0xffff0000u);
	EXPECT_EQ(((uint32*)bitmap.Bits())[1], 0xffff0000u);
	EXPECT_EQ(((uint32*)bitmap.Bits())[2], 0u);

	EXPECT_TRUE(bitmap.RemoveChild(view));
	// The view is no longer a child, so a second removal reports false. Between here and the next
	// AddChild the test owns it.
	EXPECT_FALSE(bitmap.RemoveChild(view));
	EXPECT_EQ(bitmap.CountChildren(), 0);
	bitmap.AddChild(view); // deleted with the bitmap
	bitmap.Unlock();
	EXPECT_FALSE(bitmap.IsLocked());
}

// The file icon way: a view on a palette bitmap fills it with the transparent colour and draws
// a wide picture scaled into a centred strip.
TEST(Bitmap, ViewsDrawIconsIntoPaletteBitmaps)
{
	BBitmap picture(BRect(0, 0, 63, 15), B_RGB32);
	uint32* pixels = (uint32*)picture.Bits();
	// A row is 64 × 4 = 256 bytes without padding, so one running index reaches all the pixels.
	for (int32 i = 0; i < 64 * 16; i++)
		pixels[i] = 0xffff0000;
	BRect frame(0, 0, 31, 31);
	BBitmap icon(frame, B_CMAP8, true);
	BView* view = new BView(frame, "", 0, 0);
	icon.AddChild(view);
	ASSERT_TRUE(icon.Lock());
	view->SetHighColor(B_TRANSPARENT_32_BIT);
	view->FillRect(frame);
	// Height 31 × 15 / 63 = 7.38, centred: rows 11.81 to 19.19, that is 12 to 19.
	float height = 31 * 15.0f / 63;
	BRect strip(0, (31 - height) * 0.5f, 31, (31 - height) * 0.5f + height);
	view->DrawBitmap(&picture, picture.Bounds(), strip);
	view->Sync();
	icon.Unlock();
	const uint8* bits = (const uint8*)icon.Bits();
	const color_map* map = system_colors();
	for (int32 y = 0; y < 32; y++) {
		for (int32 x = 0; x < 32; x++) {
			// The row is found through BytesPerRow, since a row may be longer than its pixels.
			uint8 index = bits[y * icon.BytesPerRow() + x];
			// Inside the strip the colour counts, whichever index stands for it. Outside, the
			// index itself is compared, because transparency is a matter of the index.
			if (y >= 12 && y <= 19)
				ASSERT_EQ(map->color_list[index], make_color(255, 0, 0)) << x << "," << y;
			else
				ASSERT_EQ(index, B_TRANSPARENT_MAGIC_CMAP8) << x << "," << y;
		}
	}
}

} // namespace
