// Files in layouts our writers never produce, made here byte by byte or with the codec
// libraries, read through the roster: PNG bit depths, palettes and transparency, JPEG CMYK and
// EXIF orientation, BMP palettes, bit fields and RLE, TGA colour maps, grey and RLE, the plain
// and 16-bit PPM forms.

#include "TranslatorTestSupport.h"

#include <Message.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <png.h>

#include <jpeglib.h>

namespace {

// Fills in the wanted pixel at x, y in the byte order of the bitmap: blue, green, red, alpha.
typedef std::function<void(int32 x, int32 y, uint8 bgra[4])> Expected;

// Compares every pixel of a picture read from file with expected, within tolerance.
void ExpectPicture(const Bytes& file, int32 width, int32 height, const Expected& expected,
                   int tolerance = 0)
{
	// A failed ASSERT leaves only this function, so the calling test goes on with its next
	// picture.
	auto picture = Decode(file);
	ASSERT_NE(picture, nullptr);
	ASSERT_EQ(picture->Bounds(), BRect(0, 0, width - 1, height - 1));
	int failures = 0;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint8 want[4], got[4];
			expected(x, y, want);
			PixelAt(*picture, x, y, got);
			for (int i = 0; i < 4; i++) {
				// The counter is raised only for a channel outside the tolerance, because && stops
				// earlier otherwise. Three messages are printed at most, so a wholly wrong picture
				// does not flood the log.
				if (std::abs(want[i] - got[i]) > tolerance && failures++ < 3) {
					ADD_FAILURE() << "pixel " << x << "," << y << " channel " << i << ": want "
					              << (int)want[i] << " got " << (int)got[i];
				}
			}
		}
	}
}

// Takes the colour as red, green, blue but stores it blue first. Values are cut to their low byte,
// not clamped. Alpha is opaque unless given.
void Set(uint8 bgra[4], int r, int g, int b, int a = 255)
{
	bgra[0] = (uint8)b;
	bgra[1] = (uint8)g;
	bgra[2] = (uint8)r;
	bgra[3] = (uint8)a;
}

// --- PNG, written with libpng -------------------------------------------------------------

struct PNGLayout {
	int32 width;
	int32 height;
	int depth;
	int colorType;
	bool interlace;
	// Gets a zeroed row with room for 8 bytes per pixel and writes the samples in the packing that
	// depth and colorType call for.
	std::function<void(int32 y, png_bytep row)> fillRow;
	std::vector<png_color> palette = {};
	std::vector<png_byte> paletteAlpha = {};
	bool colourKey = false;
	png_color_16 key = {};
};

// libpng hands over the file in pieces; each is appended to the Bytes object registered with
// png_set_write_fn.
void AppendPNG(png_structp png, png_bytep data, size_t length)
{
	Bytes* out = (Bytes*)png_get_io_ptr(png);
	out->insert(out->end(), data, data + length);
}

Bytes MakePNG(const PNGLayout& layout)
{
	Bytes out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	png_infop info = png_create_info_struct(png);
	// libpng reports an error by jumping back to this point, so it has to be set up before the
	// calls below. The caller then gets an empty file, which fails in ExpectPicture.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return Bytes();
	}
	png_set_write_fn(png, &out, AppendPNG, NULL);
	png_set_IHDR(png, info, layout.width, layout.height, layout.depth, layout.colorType,
	             layout.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (!layout.palette.empty())
		png_set_PLTE(png, info, layout.palette.data(), (int)layout.palette.size());
	if (!layout.paletteAlpha.empty()) {
		png_set_tRNS(png, info, layout.paletteAlpha.data(), (int)layout.paletteAlpha.size(), NULL);
	}
	if (layout.colourKey)
		png_set_tRNS(png, info, NULL, 0, &layout.key);
	// Writes the chunks that come before the picture data, so the palette and transparency must be
	// set by now.
	png_write_info(png, info);
	// 8 bytes per pixel is the largest layout, four channels of 16 bits; smaller ones leave the
	// rest of the row unused. The zero fill matters, as PutPacked only sets bits.
	std::vector<std::vector<png_byte>> rows(layout.height, std::vector<png_byte>(layout.width * 8));
	std::vector<png_bytep> pointers;
	for (int32 y = 0; y < layout.height; y++) {
		layout.fillRow(y, rows[y].data());
		pointers.push_back(rows[y].data());
	}
	// Takes all rows at once because an interlaced picture is written in several passes over them.
	// The pointers stay valid since rows is not resized after they are taken.
	png_write_image(png, pointers.data());
	png_write_end(png, NULL);
	png_destroy_write_struct(&png, &info);
	return out;
}

// A sample of `depth` bits at index x of a packed row.
void PutPacked(png_bytep row, int32 x, int depth, int value)
{
	// The leftmost pixel sits in the highest bits. At depth 2, x = 5 starts at bit 10: byte 1,
	// shifted left by 8 - 2 - 2 = 4. The value must fit in depth bits, and the row must start out
	// zero because of the OR.
	int32 bit = x * depth;
	row[bit / 8] |= (png_byte)(value << (8 - depth - bit % 8));
}

} // namespace

TEST(FormatVariantsTest, PNGDepthsPalettesAndTransparency)
{
	for (int depth : {1, 2, 4}) {
		SCOPED_TRACE(depth);
		// The largest sample of this depth: 1, 3 or 15. Each divides 255, so the expected greys
		// are exact; depth 2 gives 0, 85, 170 and 255.
		int levels = (1 << depth) - 1;
		// 13 pixels do not fill whole bytes at any of these depths, so the end of a row is tested
		// too.
		PNGLayout grey = {13, 3, depth, PNG_COLOR_TYPE_GRAY, false, [&](int32 y, png_bytep row) {
			                  for (int32 x = 0; x < 13; x++)
				                  PutPacked(row, x, depth, (x + y) % (levels + 1));
		                  }};
		ExpectPicture(MakePNG(grey), 13, 3, [&](int32 x, int32 y, uint8 p[4]) {
			int v = (x + y) % (levels + 1) * 255 / levels;
			Set(p, v, v, v);
		});
	}

	PNGLayout palette = {9, 4, 4, PNG_COLOR_TYPE_PALETTE, false, [](int32 y, png_bytep row) {
		                     for (int32 x = 0; x < 9; x++)
			                     PutPacked(row, x, 4, (x + y) % 3);
	                     }};
	palette.palette = {{200, 10, 20}, {5, 250, 6}, {7, 8, 90}};
	// Fewer alpha values than colours: entry 1 is transparent, and entry 2, which has none, must
	// come out opaque.
	palette.paletteAlpha = {255, 0};
	ExpectPicture(MakePNG(palette), 9, 4, [&](int32 x, int32 y, uint8 p[4]) {
		const png_color& c = palette.palette[(x + y) % 3];
		Set(p, c.red, c.green, c.blue, (x + y) % 3 == 1 ? 0 : 255);
	});

	// 16-bit colour with alpha, interlaced: samples are scaled to 8 bits.
	PNGLayout deep = {11, 7, 16, PNG_COLOR_TYPE_RGB_ALPHA, true, [](int32 y, png_bytep row) {
		                  for (int32 x = 0; x < 11; x++) {
			                  // The factors keep each sample within 16 bits: x reaches 10 and y
			                  // reaches 6, giving at most 60000, 54000, 65535 and 55000.
			                  uint16 v[4] = {(uint16)(x * 6000), (uint16)(y * 9000),
			                                 (uint16)(65535 - x * 5000), (uint16)(1000 + y * 9000)};
			                  for (int c = 0; c < 4; c++) {
				                  // PNG stores 16-bit samples with the high byte first.
				                  row[x * 8 + c * 2] = (png_byte)(v[c] >> 8);
				                  row[x * 8 + c * 2 + 1] = (png_byte)v[c];
			                  }
		                  }
	                  }};
	ExpectPicture(
	    MakePNG(deep), 11, 7,
	    [](int32 x, int32 y, uint8 p[4]) {
		    // Dividing by 257 maps 65535 to 255, and adding 128 rounds. The tolerance of 1 also
		    // admits a reader that keeps the high byte: 60000 gives 233 here but 234 that way.
		    Set(p, (x * 6000 + 128) / 257, (y * 9000 + 128) / 257, (65535 - x * 5000 + 128) / 257,
		        (1000 + y * 9000 + 128) / 257);
	    },
	    1);

	// Grey with alpha, and RGB with a colour key.
	PNGLayout greyAlpha = {5, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, [](int32 y, png_bytep row) {
		                       for (int32 x = 0; x < 5; x++) {
			                       row[x * 2] = (png_byte)(x * 50);
			                       row[x * 2 + 1] = (png_byte)(y * 200 + 20);
		                       }
	                       }};
	ExpectPicture(MakePNG(greyAlpha), 5, 2, [](int32 x, int32 y, uint8 p[4]) {
		// Grey stays x * 50 whatever the alpha, so a reader that multiplied colour by alpha would
		// fail here.
		Set(p, x * 50, x * 50, x * 50, y * 200 + 20);
	});
	PNGLayout keyed = {4, 1, 8, PNG_COLOR_TYPE_RGB, false, [](int32, png_bytep row) {
		                   for (int32 x = 0; x < 4; x++) {
			                   // Only red tells the keyed pixel from its neighbours. It must
			                   // become transparent yet keep its colour of 10, 20, 30.
			                   row[x * 3] = (png_byte)(x == 2 ? 10 : 100);
			                   row[x * 3 + 1] = 20;
			                   row[x * 3 + 2] = 30;
		                   }
	                   }};
	keyed.colourKey = true;
	keyed.key.red = 10;
	keyed.key.green = 20;
	keyed.key.blue = 30;
	ExpectPicture(MakePNG(keyed), 4, 1, [](int32 x, int32, uint8 p[4]) {
		Set(p, x == 2 ? 10 : 100, 20, 30, x == 2 ? 0 : 255);
	});
}

// --- JPEG -----------------------------------------------------------------------------------

namespace {

// base must stay the first member: libjpeg holds a pointer to it, which JumpOnError casts back to
// the whole struct.
struct JPEGError {
	jpeg_error_mgr base;
	jmp_buf jump;
};

// libjpeg's default handler ends the process, and a replacement must not return to the library,
// hence the jump.
void JumpOnError(j_common_ptr info)
{
	longjmp(((JPEGError*)info->err)->jump, 1);
}

// A CMYK JPEG with the Adobe marker, whose stored values are inverted as Adobe's are.
Bytes MakeCMYKJPEG(int32 width, int32 height, const uint8 stored[4])
{
	jpeg_compress_struct info;
	JPEGError error;
	// jpeg_std_error fills in all the handlers, so error_exit can be replaced only after it. Both
	// come before jpeg_create_compress, which may already report an error.
	info.err = jpeg_std_error(&error.base);
	error.base.error_exit = JumpOnError;
	unsigned char* buffer = nullptr;
	unsigned long size = 0;
	if (setjmp(error.jump)) {
		jpeg_destroy_compress(&info);
		free(buffer);
		return Bytes();
	}
	jpeg_create_compress(&info);
	// libjpeg allocates the buffer itself; buffer and size are final only after
	// jpeg_finish_compress, and the memory is released with free.
	jpeg_mem_dest(&info, &buffer, &size);
	info.image_width = width;
	info.image_height = height;
	info.input_components = 4;
	// Must be set before jpeg_set_defaults, which picks the colour space of the file from it and,
	// for CMYK, turns on the Adobe marker.
	info.in_color_space = JCS_CMYK;
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, 95, TRUE);
	jpeg_start_compress(&info, TRUE);
	// One row serves the whole picture. A single flat colour loses little in compression, so the
	// expected values can be close.
	std::vector<uint8> row(width * 4);
	for (int32 x = 0; x < width; x++)
		memcpy(row.data() + x * 4, stored, 4);
	while (info.next_scanline < info.image_height) {
		JSAMPROW rows[1] = {row.data()};
		jpeg_write_scanlines(&info, rows, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	Bytes out(buffer, buffer + size);
	free(buffer);
	return out;
}

// An APP1 segment holding only an orientation tag.
Bytes ExifSegment(uint16 orientation, bool bigEndian)
{
	auto u16 = [&](Bytes& b, uint16 v) {
		if (bigEndian) {
			b.push_back((uint8)(v >> 8));
			b.push_back((uint8)v);
		} else {
			b.push_back((uint8)v);
			b.push_back((uint8)(v >> 8));
		}
	};
	auto u32 = [&](Bytes& b, uint32 v) {
		// The order of the two halves follows the byte order as well: 8 becomes 00 00 00 08 in
		// big-endian and 08 00 00 00 in little-endian.
		if (bigEndian) {
			u16(b, (uint16)(v >> 16));
			u16(b, (uint16)v);
		} else {
			u16(b, (uint16)v);
			u16(b, (uint16)(v >> 16));
		}
	};
	Bytes tiff;
	tiff.push_back(bigEndian ? 'M' : 'I');
	tiff.push_back(bigEndian ? 'M' : 'I');
	u16(tiff, 42);
	// Offset of the directory from the start of the TIFF data, directly behind this 8-byte header.
	u32(tiff, 8);
	u16(tiff, 2);      // two entries
	u16(tiff, 0x010f); // Make, ASCII, pointing nowhere useful
	u16(tiff, 2);
	u32(tiff, 4);
	u32(tiff, 0x43616d00);
	u16(tiff, 0x0112); // Orientation, SHORT, one value
	u16(tiff, 3);
	u32(tiff, 1);
	// The value field has four bytes and a SHORT takes the first two in either byte order, so the
	// padding comes after it.
	u16(tiff, orientation);
	u16(tiff, 0);
	// No further directory follows.
	u32(tiff, 0);
	Bytes segment = {0xff, 0xe1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
	segment.insert(segment.end(), tiff.begin(), tiff.end());
	// The length includes its own two bytes but not the marker: 10 + 38 bytes make a segment of 48
	// and a length of 46. It is big-endian even when the TIFF data is not.
	size_t length = segment.size() - 2;
	segment[2] = (uint8)(length >> 8);
	segment[3] = (uint8)length;
	return segment;
}

} // namespace

TEST(FormatVariantsTest, JPEGAdobeCMYK)
{
	struct Case {
		uint8 stored[4];
		int r, g, b;
	};
	// Stored values are 255 minus the ink.
	const Case cases[] = {
	    {{255, 0, 0, 255}, 255, 0, 0},
	    {{255, 255, 255, 128}, 128, 128, 128},
	    {{0, 255, 255, 255}, 0, 255, 255},
	};
	for (const Case& c : cases) {
		Bytes file = MakeCMYKJPEG(16, 8, c.stored);
		ASSERT_FALSE(file.empty());
		// Each channel is the stored ink value times the stored black over 255: 255 * 128 / 255 =
		// 128 in the second case. The tolerance of 6 covers the loss in compression.
		ExpectPicture(
		    file, 16, 8, [&](int32, int32, uint8 p[4]) { Set(p, c.r, c.g, c.b); }, 6);
	}
}

TEST(FormatVariantsTest, JPEGOrientationTurnsThePictureUpright)
{
	// 16 × 8 in quadrants: red, blue on top; green, white below.
	auto picture = std::make_unique<BBitmap>(BRect(0, 0, 15, 7), B_RGB32);
	const uint8 colours[4][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}};
	// Names the rows of colours in their order, so the values in quadrants can index that table.
	enum { R, B, G, W };
	for (int32 y = 0; y < 8; y++) {
		for (int32 x = 0; x < 16; x++) {
			// The lower half adds 2 and the right half adds 1: the pixel at 12, 2 gets index 1,
			// blue.
			const uint8* c = colours[(y >= 4) * 2 + (x >= 8)];
			uint8* p = (uint8*)picture->Bits() + y * picture->BytesPerRow() + x * 4;
			Set(p, c[0], c[1], c[2]);
		}
	}
	BMessage quality;
	quality.AddInt32("jpeg/quality", 100);
	quality.AddInt32("jpeg/subsampling", 0);
	Bytes jpeg = Encode(*picture, B_JPEG_FORMAT, &quality);
	ASSERT_FALSE(jpeg.empty());

	struct Case {
		uint16 orientation;
		bool bigEndian;
		int quadrants[4]; // what shows at top left, top right, bottom left, bottom right
	};
	// Orientation 6 needs a quarter turn clockwise: the stored bottom left, green, moves to the
	// top left and red to the top right. It appears twice to cover both byte orders of the tag.
	const Case cases[] = {
	    {1, true, {R, B, G, W}}, {2, true, {B, R, W, G}}, {3, true, {W, G, B, R}},
	    {4, true, {G, W, R, B}}, {5, true, {R, G, B, W}}, {6, true, {G, R, W, B}},
	    {7, true, {W, B, G, R}}, {8, true, {B, W, R, G}}, {6, false, {G, R, W, B}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.orientation);
		// The EXIF segment goes right behind the two-byte start-of-image marker; the rest of the
		// file follows unchanged.
		Bytes file(jpeg.begin(), jpeg.begin() + 2);
		Bytes exif = ExifSegment(c.orientation, c.bigEndian);
		file.insert(file.end(), exif.begin(), exif.end());
		file.insert(file.end(), jpeg.begin() + 2, jpeg.end());

		auto upright = Decode(file);
		ASSERT_NE(upright, nullptr);
		// Orientations 5 to 8 exchange the axes, so 16 x 8 becomes 8 x 16.
		bool swapped = c.orientation >= 5;
		int32 width = swapped ? 8 : 16;
		int32 height = swapped ? 16 : 8;
		ASSERT_EQ(upright->Bounds(), BRect(0, 0, width - 1, height - 1));
		// The middle of each quadrant, away from the borders where compression mixes the colours.
		// In an 8 x 16 picture these are x = 2 or 6 and y = 4 or 12.
		const int32 probes[4][2] = {{width / 4, height / 4},
		                            {width * 3 / 4, height / 4},
		                            {width / 4, height * 3 / 4},
		                            {width * 3 / 4, height * 3 / 4}};
		for (int q = 0; q < 4; q++) {
			uint8 got[4];
			PixelAt(*upright, probes[q][0], probes[q][1], got);
			const uint8* want = colours[c.quadrants[q]];
			// The pixel is blue first and the table red first, so the indices run in opposite
			// directions. Wanted channels are 0 or 255, so a margin of 40 cannot confuse two
			// colours.
			EXPECT_NEAR(got[2], want[0], 40) << "quadrant " << q;
			EXPECT_NEAR(got[1], want[1], 40) << "quadrant " << q;
			EXPECT_NEAR(got[0], want[2], 40) << "quadrant " << q;
		}

		// With the setting off the picture stays as stored.
		BMessage off;
		off.AddBool("jpeg/orientation", false);
		// The same file is read again, which shows that the tag is applied in reading and that the
		// setting alone decides it.
		auto stored = Decode(file, &off);
		ASSERT_NE(stored, nullptr);
		EXPECT_EQ(stored->Bounds(), BRect(0, 0, 15, 7));
	}
}

// --- BMP, built byte by byte ----------------------------------------------------------------

namespace {

// Appends the low byte first, the order of both BMP and TGA; the TGA files below use it too.
void Put16(Bytes& b, uint16 v)
{
	b.push_back((uint8)v);
	b.push_back((uint8)(v >> 8));
}

void Put32(Bytes& b, uint32 v)
{
	Put16(b, (uint16)v);
	Put16(b, (uint16)(v >> 16));
}

// File and 40-byte info header, then extra (masks, palette), then data.
Bytes MakeBMP(int32 width, int32 height, int bits, uint32 compression, const Bytes& extra,
              const Bytes& data, int32 colours = 0)
{
	Bytes b = {'B', 'M'};
	// 54 is the 14-byte file header plus the 40-byte info header. The pixel offset written below
	// grows with extra, so masks or a palette push the data back.
	Put32(b, (uint32)(54 + extra.size() + data.size()));
	Put32(b, 0);
	Put32(b, (uint32)(54 + extra.size()));
	Put32(b, 40);
	Put32(b, (uint32)width);
	// A negative height keeps its two's complement bits, so -2 is stored as fe ff ff ff and marks
	// rows stored from the top.
	Put32(b, (uint32)height);
	Put16(b, 1);
	Put16(b, (uint16)bits);
	Put32(b, compression);
	Put32(b, (uint32)data.size());
	Put32(b, 2835);
	Put32(b, 2835);
	// 0 stands for the full palette of the bit depth, so a shorter palette has to pass its count.
	Put32(b, (uint32)colours);
	Put32(b, 0);
	b.insert(b.end(), extra.begin(), extra.end());
	b.insert(b.end(), data.begin(), data.end());
	return b;
}

// Palette entries B, G, R, 0 for index i: (i * 40, 255 - i * 30, i * 15).
Bytes Palette(int count)
{
	Bytes p;
	for (int i = 0; i < count; i++) {
		p.push_back((uint8)(i * 15));
		p.push_back((uint8)(255 - i * 30));
		p.push_back((uint8)(i * 40));
		p.push_back(0);
	}
	return p;
}

// The colour that Palette stores for entry i, opaque; both formulas must change together. Entry 2
// is red 80, green 195, blue 30.
void PaletteColour(int i, uint8 p[4])
{
	Set(p, i * 40, 255 - i * 30, i * 15);
}

} // namespace

TEST(FormatVariantsTest, BMPPalettesBitFieldsAndRLE)
{
	// 1 and 4-bit palettes, bottom-up rows padded to 4 bytes.
	for (int bits : {1, 4}) {
		SCOPED_TRACE(bits);
		int32 width = 10, height = 3;
		int count = 1 << bits;
		// Rounds a row up to whole groups of 32 bits: 10 pixels take 4 bytes at 1 bit each and 8
		// bytes at 4 bits each.
		size_t stride = ((width * bits + 31) / 32) * 4;
		Bytes data(stride * height, 0);
		// The last remainder keeps 4-bit pixels to the first six palette entries: x = 9, y = 2
		// gives 13 and then 1.
		auto index = [&](int32 x, int32 y) { return (x + 2 * y) % count % 6; };
		for (int32 y = 0; y < height; y++) {
			// Picture row 0 goes into the last stored row, as the height is positive.
			uint8* row = data.data() + (height - 1 - y) * stride;
			for (int32 x = 0; x < width; x++) {
				int32 bit = x * bits;
				row[bit / 8] |= (uint8)(index(x, y) << (8 - bits - bit % 8));
			}
		}
		ExpectPicture(MakeBMP(width, height, bits, 0, Palette(count), data), width, height,
		              [&](int32 x, int32 y, uint8 p[4]) { PaletteColour(index(x, y), p); });
	}

	// 8-bit, top-down (negative height), with a short palette.
	Bytes top = {0, 1, 2, 0, 3, 4, 5, 0};
	// Each row of three pixels has one padding byte. The six entries are also declared in the
	// header, because 8 bits would otherwise imply 256.
	ExpectPicture(MakeBMP(3, -2, 8, 0, Palette(6), top, 6), 3, 2,
	              [](int32 x, int32 y, uint8 p[4]) { PaletteColour(y * 3 + x, p); });

	// RLE8: a run, an absolute run, a delta that skips pixels, end of line, end of picture.
	Bytes rle8 = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 0, 1, 5, 0, 1};
	// 3, 1 is a run of three; 0, 3 announces three literal values, padded to an even count; 0, 0
	// ends the line. Then 0, 2, 1, 0 moves one pixel right and none up, so the single 5 lands at x
	// = 1.
	ExpectPicture(MakeBMP(6, 2, 8, 1, Palette(6), rle8), 6, 2, [](int32 x, int32 y, uint8 p[4]) {
		// Bottom line (y = 1): 1 1 1 2 3 4. Top line: nothing, then a delta to x = 2, 5.
		if (y == 1) {
			// The literal values 2, 3, 4 stand at x = 3, 4, 5, which is x - 1.
			PaletteColour(x < 3 ? 1 : x - 1, p);
		} else if (x == 1) {
			PaletteColour(5, p);
		} else {
			// Pixels the data never sets are opaque black, not palette entry 0, which would be
			// green.
			Set(p, 0, 0, 0);
		}
	});

	// RLE4: alternating run, then an absolute run of three.
	Bytes rle4 = {4, 0x12, 0, 3, 0x34, 0x50, 0, 1};
	// The byte 0x12 alternates indices 1 and 2 over four pixels. The literal run reads 3, 4, 5
	// from 0x34 0x50 and ignores the last half byte.
	ExpectPicture(MakeBMP(7, 1, 4, 2, Palette(6), rle4), 7, 1, [](int32 x, int32, uint8 p[4]) {
		const int indices[] = {1, 2, 1, 2, 3, 4, 5};
		PaletteColour(indices[x], p);
	});

	// 16-bit 5-6-5 through bit fields.
	Bytes masks;
	Put32(masks, 0xf800);
	Put32(masks, 0x07e0);
	Put32(masks, 0x001f);
	Bytes pixels;
	Put16(pixels, 0xf800);
	Put16(pixels, 0x07e0);
	Put16(pixels, 0x001f);
	Put16(pixels, 0x0000);
	// Compression 3 announces the masks, which follow the info header. A channel with all its 5 or
	// 6 bits set must scale to the full 255.
	ExpectPicture(MakeBMP(4, 1, 16, 3, masks, pixels), 4, 1, [](int32 x, int32, uint8 p[4]) {
		Set(p, x == 0 ? 255 : 0, x == 1 ? 255 : 0, x == 2 ? 255 : 0);
	});

	// An OS/2 header (12 bytes) with 24-bit pixels.
	Bytes os2 = {'B', 'M'};
	// The data is 8 bytes: two pixels of 3 bytes and 2 bytes of padding. Width and height have
	// just 16 bits each in this header.
	Put32(os2, 14 + 12 + 8);
	Put32(os2, 0);
	Put32(os2, 14 + 12);
	Put32(os2, 12);
	Put16(os2, 2);
	Put16(os2, 1);
	Put16(os2, 1);
	Put16(os2, 24);
	for (uint8 v : {10, 20, 30, 40, 50, 60, 0, 0})
		os2.push_back(v);
	ExpectPicture(os2, 2, 1, [](int32 x, int32, uint8 p[4]) {
		// The pixels are stored blue first, so 10, 20, 30 means red 30, green 20, blue 10.
		Set(p, 30 + x * 30, 20 + x * 30, 10 + x * 30);
	});
}

// --- TGA, built byte by byte ----------------------------------------------------------------

namespace {

Bytes TGAHeader(uint8 idLength, uint8 mapType, uint8 type, uint16 mapLength, uint8 entryBits,
                uint16 width, uint16 height, uint8 depth, uint8 descriptor)
{
	Bytes b = {idLength, mapType, type};
	// Index of the first colour map entry; the two zeros further down are the picture's origin.
	Put16(b, 0);
	Put16(b, mapLength);
	b.push_back(entryBits);
	Put16(b, 0);
	Put16(b, 0);
	Put16(b, width);
	Put16(b, height);
	b.push_back(depth);
	b.push_back(descriptor);
	// The filler for the ID field lies between header and data, so a reader that does not skip it
	// takes these bytes for the colour map or pixels.
	for (int i = 0; i < idLength; i++)
		b.push_back('i');
	return b;
}

} // namespace

TEST(FormatVariantsTest, TGAColourMapsGreyAndPixelOrders)
{
	// Colour-mapped with 24-bit entries, rows from the bottom (the default).
	Bytes mapped = TGAHeader(3, 1, 1, 3, 24, 3, 2, 8, 0);
	for (uint8 v : {0, 0, 200, 0, 150, 0, 90, 0, 0}) // B, G, R entries: red, green, blue
		mapped.push_back(v);
	for (uint8 v : {0, 1, 2, 2, 1, 0})
		mapped.push_back(v);
	ExpectPicture(mapped, 3, 2, [](int32 x, int32 y, uint8 p[4]) {
		// Top row 2 1 0, bottom row 0 1 2: the two rows differ, so a picture read upside down
		// fails.
		int index = y == 1 ? x : 2 - x; // the first stored row is the bottom one
		Set(p, index == 0 ? 200 : 0, index == 1 ? 150 : 0, index == 2 ? 90 : 0);
	});

	// Grey, run-length encoded, from the top, right to left.
	Bytes grey = TGAHeader(0, 0, 11, 0, 0, 4, 2, 8, 0x30);
	// A set top bit marks a run, and the low seven bits hold the count less one: 0x83 repeats 77
	// four times, while 0x03 is followed by four separate values.
	for (uint8 v : {0x83, 77, 0x03, 1, 2, 3, 4})
		grey.push_back(v);
	ExpectPicture(grey, 4, 2, [](int32 x, int32 y, uint8 p[4]) {
		int v = y == 0 ? 77 : 4 - x; // stored right to left
		Set(p, v, v, v);
	});

	// 16-bit 5-5-5, and 32-bit with alpha bits.
	Bytes rgb15 = TGAHeader(0, 0, 2, 0, 0, 2, 1, 16, 0x20);
	// The first pixel has all five red bits set, the second all green and blue bits. Descriptor
	// 0x20 declares no alpha bits, so the clear top bit must not make them transparent.
	Put16(rgb15, 0x7c00);
	Put16(rgb15, 0x03ff);
	ExpectPicture(rgb15, 2, 1, [](int32 x, int32, uint8 p[4]) {
		Set(p, x == 0 ? 255 : 0, x == 0 ? 0 : 255, x == 0 ? 0 : 255);
	});
	// The low four bits of 0x28 declare 8 alpha bits, so the fourth byte, 4, is expected as alpha.
	Bytes rgba = TGAHeader(0, 0, 2, 0, 0, 1, 1, 32, 0x28);
	for (uint8 v : {1, 2, 3, 4})
		rgba.push_back(v);
	ExpectPicture(rgba, 1, 1, [](int32, int32, uint8 p[4]) { Set(p, 3, 2, 1, 4); });
}

// --- PPM family -----------------------------------------------------------------------------

TEST(FormatVariantsTest, PlainAndDeepPortableAnymaps)
{
	// Stops at the first zero byte, so binary samples such as those of deep have to be appended
	// separately.
	auto text = [](const char* s) { return Bytes(s, s + strlen(s)); };
	// In this form 1 is black and 0 is white, and the digits may stand without spaces, as in the
	// second row.
	ExpectPicture(text("P1\n# a comment\n3 2\n1 0 1\n011\n"), 3, 2,
	              [](int32 x, int32 y, uint8 p[4]) {
		              bool black = y == 0 ? x != 1 : x != 0;
		              int v = black ? 0 : 255;
		              Set(p, v, v, v);
	              });
	// The header may stand on one line, and samples are scaled by the maximum: 15 of 15 gives 255.
	ExpectPicture(text("P2 2 1 15 0 15"), 2, 1,
	              [](int32 x, int32, uint8 p[4]) { Set(p, x * 255, x * 255, x * 255); });
	// 50 of 100 is 127.5, so the tolerance of 1 accepts rounding either way. The comment line
	// between size and maximum must be skipped.
	ExpectPicture(
	    text("P3\n1 1\n#max\n100\n100 50 0\n"), 1, 1,
	    [](int32, int32, uint8 p[4]) { Set(p, 255, 127, 0); }, 1);

	// With a maximum above 255 each sample takes two bytes, high byte first: 0x8000 becomes 128
	// and 0x1234 becomes 0x12.
	Bytes deep = text("P6\n2 1\n65535\n");
	for (uint8 v : {0xff, 0xff, 0x80, 0x00, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0xff, 0xff})
		deep.push_back(v);
	ExpectPicture(deep, 2, 1, [](int32 x, int32, uint8 p[4]) {
		if (x == 0)
			Set(p, 255, 128, 0);
		else
			Set(p, 0x12, 0, 255);
	});
}
