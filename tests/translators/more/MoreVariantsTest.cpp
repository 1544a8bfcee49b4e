// TIFF, GIF and WebP layouts our writers do not make, written here with libtiff, giflib and
// libwebpmux and read through the roster: deep samples, palettes, tiles, associated alpha,
// bilevel, planar and turned TIFFs; interlaced, offset and animated GIFs; animated WebP.

#include "TranslatorTestSupport.h"

#include <gtest/gtest.h>

#include <gif_lib.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace {

// Neither side's last tile or strip comes out full: with 16 × 16 tiles the picture needs 3 × 3 of
// them, the last column holding 8 real pixels and the last row 4, and strips of 5 rows leave a
// final strip of one row.
const uint32_t kWidth = 40, kHeight = 36;

// The colours of the fixtures: R, G, B, A of pixel (x, y).
void Expected(uint32_t x, uint32_t y, uint8 rgba[4])
{
	// At the fixture's size the three colours stay within a byte (39 * 6 = 234, 35 * 7 = 245, 74 *
	// 3 = 222), so they are plain gradients; only alpha wraps, which spreads it over low and high
	// values.
	rgba[0] = (uint8)(x * 6);
	rgba[1] = (uint8)(y * 7);
	rgba[2] = (uint8)((x + y) * 3);
	rgba[3] = (uint8)((x * 31 + y * 17) % 256);
}

// A file that cannot be opened comes back empty, the same value WriteTIFF uses for failure, so a
// test has one thing to check.
Bytes ReadBack(const std::string& path)
{
	Bytes bytes;
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return bytes;
	uint8 buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
		bytes.insert(bytes.end(), buffer, buffer + got);
	fclose(file);
	return bytes;
}

// One stored layout together with both ends of the comparison: sample says what goes into the
// file, want says what must come out. WriteTIFF reads only the storage half, the test loop the
// rest.
struct TIFFCase {
	const char* name;
	uint16_t photometric;
	uint16_t bits;
	uint16_t samples;
	// Its address is passed to libtiff as an array of one, so at most one extra sample can be
	// described.
	uint16_t extra; // the extra sample's kind, or EXTRASAMPLE_UNSPECIFIED for none
	// With separate planes, sample is asked for the plane's number; with contiguous ones, for the
	// position within the pixel.
	uint16_t planar;
	bool tiled;
	// The sample values of pixel (x, y), as many as samples (for planar files, plane by plane).
	std::function<uint32_t(uint32_t x, uint32_t y, int sample)> sample;
	// What the translator should give for pixel (x, y): R, G, B, A.
	std::function<void(uint32_t x, uint32_t y, uint8 rgba[4])> want;
	color_space space;
	// Largest difference allowed per channel. A value above 0 also makes the comparison skip the
	// colour of pixels whose alpha is below 64.
	int tolerance;
	// Last and with a default, so that the cases stored top-left can end their initialiser at the
	// tolerance.
	uint16_t orientation = ORIENTATION_TOPLEFT;
};

// Stores the case as an LZW file of kWidth × kHeight pixels and returns its bytes, or nothing when
// libtiff fails at some step. The size is always the stored one; orientation is only a tag here,
// so sample must already deliver the pixels in stored order.
Bytes WriteTIFF(const TIFFCase& c)
{
	std::string path = WriteTemporaryFile(std::string("variant.tif"), Bytes());
	TIFF* tiff = TIFFOpen(path.c_str(), "w");
	if (tiff == nullptr)
		return Bytes();
	TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
	TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
	TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, c.bits);
	TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, c.samples);
	TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, c.photometric);
	TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, c.planar);
	TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
	TIFFSetField(tiff, TIFFTAG_ORIENTATION, c.orientation);
	if (c.extra != EXTRASAMPLE_UNSPECIFIED)
		TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &c.extra);
	if (c.photometric == PHOTOMETRIC_PALETTE) {
		static uint16_t red[256], green[256], blue[256];
		for (int i = 0; i < 256; i++) {
			// Colour map entries are 16 bits wide. Multiplying by 257 repeats the byte (3 becomes
			// 0x0303, 255 becomes 65535), so reducing an entry to 8 bits gives the first value
			// back. The "palette" case's want function repeats these three formulas and must
			// change with them.
			red[i] = (uint16_t)(i * 257);
			green[i] = (uint16_t)((255 - i) * 257);
			blue[i] = (uint16_t)((i * 7 % 256) * 257);
		}
		TIFFSetField(tiff, TIFFTAG_COLORMAP, red, green, blue);
	}
	// Contiguous files have one plane holding all samples of a pixel side by side; separate ones
	// have a plane per sample, each with one value per pixel. For RGB that is 1 plane of 3 or 3
	// planes of 1.
	int planes = c.planar == PLANARCONFIG_SEPARATE ? c.samples : 1;
	int perPixel = c.planar == PLANARCONFIG_SEPARATE ? 1 : c.samples;
	// Here index counts samples from the start of the buffer, not bytes, and each depth turns it
	// into its own offset. Values reach 16-bit files in the machine's byte order, which is what
	// libtiff expects from its caller.
	auto put = [&](uint8* out, uint32_t x, uint32_t y, int sample, uint32_t index) {
		uint32_t value = c.sample(x, y, sample);
		if (c.bits == 16) {
			uint16_t v = (uint16_t)value;
			memcpy(out + index * 2, &v, 2);
		} else if (c.bits == 8) {
			out[index] = (uint8)value;
		} else if (value != 0) { // 1 bit, most significant first
			// Sample 10 lands in byte 1 as 0x80 >> 2 = 0x20. The bit is only ever set, never
			// cleared, which is why the buffers are zeroed before each tile and row.
			out[index / 8] |= (uint8)(0x80 >> (index % 8));
		}
	};
	bool ok = true;
	// This branch writes sample plane 0 only, so a tiled case has to be contiguous.
	if (c.tiled) {
		TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
		TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
		// The size depends on the depth, sample and tile tags, so it can be asked for only after
		// they are set.
		std::vector<uint8> tile(TIFFTileSize(tiff));
		for (uint32_t top = 0; top < kHeight; top += 16) {
			for (uint32_t left = 0; left < kWidth; left += 16) {
				std::fill(tile.begin(), tile.end(), 0);
				// Edge tiles are stored whole. Places beyond the picture repeat its last column or
				// row: in the tile at left = 32, x = 8 would be column 40 and takes column 39
				// instead.
				for (uint32_t y = 0; y < 16; y++)
					for (uint32_t x = 0; x < 16; x++)
						for (int s = 0; s < perPixel; s++)
							put(tile.data(), std::min(left + x, kWidth - 1),
							    std::min(top + y, kHeight - 1), s, (y * 16 + x) * perPixel + s);
				// After a first failure the remaining writes are skipped, but control still
				// reaches TIFFClose.
				ok = ok && TIFFWriteTile(tiff, tile.data(), left, top, 0, 0) >= 0;
			}
		}
	} else {
		TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 5);
		std::vector<uint8> row(TIFFScanlineSize(tiff));
		// Planes are written one after the other, each from row 0 down, because compressed
		// scanlines have to be written in sequence.
		for (int plane = 0; plane < planes; plane++) {
			for (uint32_t y = 0; y < kHeight; y++) {
				std::fill(row.begin(), row.end(), 0);
				// With several planes s is always 0, so the plane number picks the sample;
				// otherwise s does.
				for (uint32_t x = 0; x < kWidth; x++)
					for (int s = 0; s < perPixel; s++)
						put(row.data(), x, y, planes > 1 ? plane : s, x * perPixel + s);
				ok = ok && TIFFWriteScanline(tiff, row.data(), y, (uint16_t)plane) >= 0;
			}
		}
	}
	// Closing writes out the pending data and the directory, so the file can be read back only
	// after this.
	TIFFClose(tiff);
	return ok ? ReadBack(path) : Bytes();
}

// Fits Expected to the shape of TIFFCase::sample: 0 to 3 give R, G, B and A. A layout with three
// samples never asks for 3, so its alpha is simply not stored.
uint32_t Channel(uint32_t x, uint32_t y, int sample)
{
	uint8 rgba[4];
	Expected(x, y, rgba);
	return rgba[sample];
}

// The want function for files without alpha: the fixture's colours, with every pixel solid.
void Opaque(uint32_t x, uint32_t y, uint8 rgba[4])
{
	Expected(x, y, rgba);
	rgba[3] = 255;
}

// The grey level is the fixture's red, matching the cases that store Channel(x, y, 0) as their
// only sample.
void Grey(uint32_t x, uint32_t y, uint8 rgba[4])
{
	Expected(x, y, rgba);
	rgba[1] = rgba[2] = rgba[0];
	rgba[3] = 255;
}

} // namespace

// Writes each layout with libtiff, decodes it and compares every pixel with want, then damages the
// same file and expects no picture. A failing ASSERT ends the whole test, so later layouts are not
// tried.
TEST(MoreVariantsTest, TIFFLayouts)
{
	// The 16-bit cases store value * 257, so 0x12 becomes 0x1212 and comes back exactly at
	// tolerance 0.
	const TIFFCase cases[] = {
	    {"RGB, 8 bits, strips", PHOTOMETRIC_RGB, 8, 3, EXTRASAMPLE_UNSPECIFIED, PLANARCONFIG_CONTIG,
	     false, Channel, Opaque, B_RGB32, 0},
	    {"RGBA, 8 bits, tiles", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, PLANARCONFIG_CONTIG,
	     true, Channel, Expected, B_RGBA32, 0},
	    {"RGBA, 16 bits", PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_UNASSALPHA, PLANARCONFIG_CONTIG,
	     false, [](uint32_t x, uint32_t y, int s) { return Channel(x, y, s) * 257; }, Expected,
	     B_RGBA32, 0},
	    {"RGBA, associated alpha", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_ASSOCALPHA,
	     PLANARCONFIG_CONTIG, false,
	     [](uint32_t x, uint32_t y, int s) {
		     uint32_t a = Channel(x, y, 3);
		     // Multiplies by alpha with rounding. Red 234 at alpha 64 is stored as (14976 + 127) /
		     // 255 = 59, and dividing back gives about 235. The rounding error of up to half a
		     // step grows to about 2 levels at alpha 64, hence this case's tolerance of 4.
		     return s == 3 ? a : (Channel(x, y, s) * a + 127) / 255;
	     },
	     [](uint32_t x, uint32_t y, uint8 rgba[4]) {
		     Expected(x, y, rgba);
		     if (rgba[3] < 64) // little colour survives premultiplying by a small alpha
			     rgba[0] = rgba[1] = rgba[2] = 0;
	     },
	     B_RGBA32, 4},
	    {"grey with alpha, 16 bits", PHOTOMETRIC_MINISBLACK, 16, 2, EXTRASAMPLE_UNASSALPHA,
	     PLANARCONFIG_CONTIG, false,
	     [](uint32_t x, uint32_t y, int s) { return Channel(x, y, s == 0 ? 0 : 3) * 257; },
	     [](uint32_t x, uint32_t y, uint8 rgba[4]) {
		     // Unlike Grey, this keeps the fixture's alpha, which is the file's second sample.
		     Expected(x, y, rgba);
		     rgba[1] = rgba[2] = rgba[0];
	     },
	     B_RGBA32, 0},
	    {"grey, white is zero", PHOTOMETRIC_MINISWHITE, 8, 1, EXTRASAMPLE_UNSPECIFIED,
	     PLANARCONFIG_CONTIG, false,
	     [](uint32_t x, uint32_t y, int) { return 255 - Channel(x, y, 0); }, Grey, B_RGB32, 0},
	    {"palette", PHOTOMETRIC_PALETTE, 8, 1, EXTRASAMPLE_UNSPECIFIED, PLANARCONFIG_CONTIG, false,
	     [](uint32_t x, uint32_t y, int) { return Channel(x, y, 0); },
	     [](uint32_t x, uint32_t y, uint8 rgba[4]) {
		     // The stored sample is a palette index, so the wanted colour comes from the colour
		     // map formulas in WriteTIFF.
		     uint8 i = (uint8)Channel(x, y, 0);
		     rgba[0] = i;
		     rgba[1] = (uint8)(255 - i);
		     rgba[2] = (uint8)(i * 7 % 256);
		     rgba[3] = 255;
	     },
	     B_RGB32, 0},
	    {"bilevel", PHOTOMETRIC_MINISBLACK, 1, 1, EXTRASAMPLE_UNSPECIFIED, PLANARCONFIG_CONTIG,
	     false, [](uint32_t x, uint32_t y, int) { return (uint32_t)((x / 3 + y / 2) % 2); },
	     [](uint32_t x, uint32_t y, uint8 rgba[4]) {
		     // Must be the same pattern as the sample function above: with black as zero, a stored
		     // 1 is white. Cells are 3 pixels wide and 2 high, so their edges do not keep to byte
		     // boundaries.
		     uint8 v = (x / 3 + y / 2) % 2 ? 255 : 0;
		     rgba[0] = rgba[1] = rgba[2] = v;
		     rgba[3] = 255;
	     },
	     B_RGB32, 0},
	    {"RGB in separate planes", PHOTOMETRIC_RGB, 8, 3, EXTRASAMPLE_UNSPECIFIED,
	     PLANARCONFIG_SEPARATE, false, Channel, Opaque, B_RGB32, 0},
	    {"RGB stored bottom up", PHOTOMETRIC_RGB, 8, 3, EXTRASAMPLE_UNSPECIFIED,
	     PLANARCONFIG_CONTIG, false,
	     [](uint32_t x, uint32_t y, int s) { return Channel(x, kHeight - 1 - y, s); }, Opaque,
	     B_RGB32, 0, ORIENTATION_BOTLEFT},
	};
	for (const TIFFCase& c : cases) {
		SCOPED_TRACE(c.name);
		Bytes file = WriteTIFF(c);
		// An empty file means the fixture itself could not be written, which is told apart here
		// from a decoding failure.
		ASSERT_FALSE(file.empty());
		auto picture = Decode(file);
		ASSERT_NE(picture, nullptr);
		ASSERT_EQ(picture->Bounds(), BRect(0, 0, kWidth - 1, kHeight - 1));
		EXPECT_EQ(picture->ColorSpace(), c.space);
		int mismatches = 0;
		for (uint32_t y = 0; y < kHeight; y++) {
			for (uint32_t x = 0; x < kWidth; x++) {
				uint8 want[4], got[4];
				c.want(x, y, want);
				PixelAt(*picture, x, y, got);
				// Below alpha 64 the stored colour is too coarse to compare, so only alpha is
				// checked there. Exact cases have tolerance 0 and compare all four channels
				// everywhere.
				bool colourless = c.tolerance > 0 && want[3] < 64;
				for (int i = 0; i < 4; i++) {
					// got is B, G, R, A; want is R, G, B, A.
					int g = got[i == 3 ? 3 : 2 - i];
					if (colourless && i < 3)
						continue;
					// The count goes up for every wrong channel, but only the first three are
					// reported, which keeps a wholly wrong picture from flooding the log.
					if (std::abs(g - want[i]) > c.tolerance && mismatches++ < 3)
						ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << i << ": want "
						              << (int)want[i] << " got " << g;
				}
			}
		}
		EXPECT_EQ(mismatches, 0);

		// The same file with its compressed data overwritten.
		Bytes damaged = file;
		// The first 8 bytes are kept so that the file still opens as a TIFF and its directory can
		// be found. From there to the middle the bytes cycle through 0xff down to 0xf9. The
		// decoder must then give no picture at all, not a partly filled one.
		for (size_t i = 8; i < damaged.size() / 2; i++)
			damaged[i] = (uint8)(0xff - i % 7);
		EXPECT_EQ(Decode(damaged), nullptr) << "damaged data";
	}
}

// A TIFF whose orientation turns it by a quarter comes upright, its width and height swapped.
TEST(MoreVariantsTest, TIFFTurnedByAQuarter)
{
	// The fixture is drawn upright and stored turned: for each stored pixel the sample function
	// looks up its upright place and stores that place's colour. With ORIENTATION_RIGHTTOP, stored
	// (0, 0) belongs at (35, 0), the upper right corner.
	const uint32_t W = kWidth, H = kHeight; // stored size; upright: H wide, W high
	const struct {
		uint16_t orientation;
		// The upright place of stored pixel (x, y).
		std::function<void(uint32_t x, uint32_t y, uint32_t* ux, uint32_t* uy)> upright;
	} cases[] = {
	    {ORIENTATION_LEFTTOP, [](uint32_t x, uint32_t y, uint32_t* ux, uint32_t* uy) {
		     *ux = y;
		     *uy = x;
	     }},
	    {ORIENTATION_RIGHTTOP, [=](uint32_t x, uint32_t y, uint32_t* ux, uint32_t* uy) {
		     *ux = H - 1 - y;
		     *uy = x;
	     }},
	    {ORIENTATION_RIGHTBOT, [=](uint32_t x, uint32_t y, uint32_t* ux, uint32_t* uy) {
		     *ux = H - 1 - y;
		     *uy = W - 1 - x;
	     }},
	    {ORIENTATION_LEFTBOT, [=](uint32_t x, uint32_t y, uint32_t* ux, uint32_t* uy) {
		     *ux = y;
		     *uy = W - 1 - x;
	     }},
	};
	for (const auto& t : cases) {
		SCOPED_TRACE(t.orientation);
		// The lambda refers to t, so c must not outlive this round of the loop.
		TIFFCase c = {"turned", PHOTOMETRIC_RGB, 8, 3, EXTRASAMPLE_UNSPECIFIED,
		              PLANARCONFIG_CONTIG, false,
		              [&](uint32_t x, uint32_t y, int s) {
			              uint32_t ux, uy;
			              t.upright(x, y, &ux, &uy);
			              return Channel(ux, uy, s);
		              },
		              Opaque, B_RGB32, 0, t.orientation};
		auto picture = Decode(WriteTIFF(c));
		ASSERT_NE(picture, nullptr);
		ASSERT_EQ(picture->Bounds(), BRect(0, 0, H - 1, W - 1));
		int mismatches = 0;
		// The loops run over the upright size, 36 wide and 40 high. Green passes 255 from row 37
		// on (37 * 7 = 259 becomes 3), equally in the file and in the wanted colour, so the
		// comparison still holds.
		for (uint32_t y = 0; y < W; y++) {
			for (uint32_t x = 0; x < H; x++) {
				uint8 want[4], got[4];
				Opaque(x, y, want);
				PixelAt(*picture, x, y, got);
				// The bitmap holds B, G, R while want holds R, G, B, so the outer two are crossed
				// over. Alpha is not compared.
				bool same = got[2] == want[0] && got[1] == want[1] && got[0] == want[2];
				if (!same && mismatches++ < 3)
					ADD_FAILURE() << "pixel " << x << ", " << y;
			}
		}
		EXPECT_EQ(mismatches, 0);
	}
}

namespace {

// Receives giflib's output through UserData. It has to outlive the GifFileType that points to it.
struct GIFBuffer {
	Bytes bytes;
};

// The write callback of EGifOpen. Returning the full length tells giflib that the write succeeded;
// any other number counts as a failure.
int AppendGIF(GifFileType* gif, const GifByteType* data, int length)
{
	Bytes& bytes = ((GIFBuffer*)gif->UserData)->bytes;
	bytes.insert(bytes.end(), data, data + length);
	return length;
}

// The position is on the screen and may lie partly or wholly outside it, while index is asked in
// the frame's own coordinates and has to stay below 16, the size of the palette.
struct GIFFrame {
	int left, top, width, height;
	bool interlaced;
	int transparent; // index, or NO_TRANSPARENT_COLOR
	std::function<uint8(int x, int y)> index;
};

// A GIF of a 16-colour palette (colour i = i * 16, 255 - i * 16, i * 5) with the frames given.
Bytes WriteGIF(int width, int height, const std::vector<GIFFrame>& frames)
{
	GIFBuffer buffer;
	int error;
	GifFileType* gif = EGifOpen(&buffer, AppendGIF, &error);
	if (gif == nullptr)
		return Bytes();
	GifColorType colors[16];
	for (int i = 0; i < 16; i++)
		colors[i] = {(uint8)(i * 16), (uint8)(255 - i * 16), (uint8)(i * 5)};
	ColorMapObject* map = GifMakeMapObject(16, colors);
	// Control extensions belong to GIF89a, and the version is written with the screen description,
	// so it is chosen first.
	EGifSetGifVersion(gif, true);
	bool ok = EGifPutScreenDesc(gif, width, height, 4, 0, map) == GIF_OK;
	// giflib keeps its own copy of the map, so this one can go at once.
	GifFreeMapObject(map);
	for (const GIFFrame& frame : frames) {
		// The block applies to the image that follows it, so it is written before each frame's
		// description. The delay is in hundredths of a second: 10 is a tenth.
		GraphicsControlBlock block = {DISPOSAL_UNSPECIFIED, false, 10, frame.transparent};
		GifByteType extension[4];
		EGifGCBToExtension(&block, extension);
		ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
		ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height,
		                            frame.interlaced, nullptr) == GIF_OK;
		// Interlaced pictures are stored in pass order: rows 0, 8, …; 4, 12, …; 2, 6, …; 1, 3, …
		std::vector<int> order;
		if (frame.interlaced) {
			for (int pass = 0; pass < 4; pass++) {
				// For 19 rows the passes give 0, 8, 16; then 4, 12; then 2, 6, 10, 14, 18; then
				// the nine odd rows: 3 + 2 + 5 + 9 = 19, each row once.
				static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
				for (int y = kStart[pass]; y < frame.height; y += kStep[pass])
					order.push_back(y);
			}
		} else {
			for (int y = 0; y < frame.height; y++)
				order.push_back(y);
		}
		std::vector<GifPixelType> line(frame.width);
		// giflib writes lines in the order it gets them and only flags the picture as interlaced,
		// so the reordering is done here.
		for (int y : order) {
			for (int x = 0; x < frame.width; x++)
				line[x] = frame.index(x, y);
			ok = ok && EGifPutLine(gif, line.data(), frame.width) == GIF_OK;
		}
	}
	// The close stands first in the condition so that it runs, and frees the encoder, even when an
	// earlier step failed.
	ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
	return ok ? buffer.bytes : Bytes();
}

// Returns the size of b when the text does not occur. Comparing i + length with the size, rather
// than subtracting, keeps a buffer shorter than the text from wrapping around.
size_t Find(const Bytes& b, const char* what)
{
	size_t length = strlen(what);
	for (size_t i = 0; i + length <= b.size(); i++) {
		if (memcmp(b.data() + i, what, length) == 0)
			return i;
	}
	return b.size();
}

// Each row is shifted by 3 against the one above, so rows less than 16 apart never look alike and
// a row put in a wrong place shows.
uint8 Pattern(int x, int y)
{
	return (uint8)((x + 3 * y) % 16);
}

// A GIF of 256 grey levels whose LZW data never clears its code table: once the table is full
// the writer goes on with 12-bit codes and adds none (a "deferred clear"), as some writers do.
Bytes DeferredClearGIF(int width, int height, const std::function<uint8(int x, int y)>& index)
{
	Bytes file = {'G', 'I', 'F', '8', '9', 'a'};
	auto put16 = [&](int value) {
		file.push_back((uint8)value);
		file.push_back((uint8)(value >> 8));
	};
	put16(width);
	put16(height);
	// The flags announce a global table of 256 colours, which follows as the grey levels, so a
	// pixel's index is also its brightness.
	file.insert(file.end(), {0xf7, 0, 0});
	for (int i = 0; i < 256; i++)
		file.insert(file.end(), {(uint8)i, (uint8)i, (uint8)i});
	file.push_back(0x2c);
	for (int value : {0, 0, width, height})
		put16(value);
	// No local colour table and no interlacing, then the minimum code size of 8 bits: codes 0 to
	// 255 are pixels, 256 clears the table and 257 ends the data.
	file.insert(file.end(), {0, 8});

	Bytes data;
	uint32 bits = 0;
	// The first free code is 258, and codes start out 9 bits wide.
	int count = 0, size = 9, next = 258;
	// Codes are packed from the lowest bit up. Code 256 at 9 bits yields the byte 0 and leaves one
	// set bit waiting. Fewer than 8 bits are ever left over, so a 12-bit code always fits in the
	// 32 bits.
	auto emit = [&](int code) {
		bits |= (uint32)code << count;
		for (count += size; count >= 8; count -= 8, bits >>= 8)
			data.push_back((uint8)bits);
	};
	// Maps a known string's code and the pixel after it to the code of the longer string.
	std::map<std::pair<int, int>, int> table;
	// The width grows once the code that needs it has been assigned: after code 512, next is 513
	// and codes become 10 bits wide. A decoder fills its table one code later than the writer, so
	// growing at 512 would come too early for it. At 4096 both table and width stay as they are.
	auto grow = [&] {
		if (next < 4096 && ++next > (1 << size) && size < 12)
			size++;
	};
	emit(256);
	int prefix = index(0, 0);
	for (int i = 1; i < width * height; i++) {
		int pixel = index(i % width, i / width);
		auto found = table.find({prefix, pixel});
		if (found != table.end()) {
			prefix = found->second;
			continue;
		}
		// The longest known string ends here. Its code goes out at the old width before the table
		// grows, and the pixel that did not fit starts the next string.
		emit(prefix);
		if (next < 4096)
			table[{prefix, pixel}] = next;
		grow();
		prefix = pixel;
	}
	emit(prefix);
	// The decoder counts the last code like any other, so the width may change once more before
	// the end code.
	grow();
	emit(257);
	if (count > 0)
		data.push_back((uint8)bits);
	// Image data travels in blocks of at most 255 bytes, each after its length; a block of length
	// 0 ends it and 0x3b ends the file.
	for (size_t at = 0; at < data.size(); at += 255) {
		size_t length = std::min<size_t>(255, data.size() - at);
		file.push_back((uint8)length);
		file.insert(file.end(), data.begin() + at, data.begin() + at + length);
	}
	file.insert(file.end(), {0, 0x3b});
	return file;
}

} // namespace

TEST(MoreVariantsTest, GIFInterlacedOffsetAndAnimated)
{
	struct Case {
		const char* name;
		int width, height;
		std::vector<GIFFrame> frames;
		// Whether the picture needs alpha: because of a transparent colour, or because the first
		// frame leaves part of the screen uncovered.
		bool alpha;
	};
	const Case cases[] = {
	    {"interlaced", 13, 19, {{0, 0, 13, 19, true, NO_TRANSPARENT_COLOR, Pattern}}, false},
	    {"transparent colour", 13, 19, {{0, 0, 13, 19, false, 5, Pattern}}, true},
	    {"offset on a larger screen",
	     20,
	     24,
	     {{4, 6, 13, 11, false, NO_TRANSPARENT_COLOR, Pattern}},
	     true},
	    // Clipped to the screen, as other decoders show it.
	    {"frame partly outside the screen",
	     10,
	     12,
	     {{4, 6, 13, 11, false, NO_TRANSPARENT_COLOR, Pattern}},
	     true},
	    {"frame wholly outside the screen",
	     10,
	     12,
	     {{20, 30, 5, 5, false, NO_TRANSPARENT_COLOR, Pattern}},
	     true},
	    {"animation: the first frame",
	     13,
	     19,
	     {{0, 0, 13, 19, false, NO_TRANSPARENT_COLOR, Pattern},
	      {0, 0, 13, 19, false, NO_TRANSPARENT_COLOR, [](int, int) { return (uint8)0; }}},
	     false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		auto picture = Decode(WriteGIF(c.width, c.height, c.frames));
		ASSERT_NE(picture, nullptr);
		ASSERT_EQ(picture->Bounds(), BRect(0, 0, c.width - 1, c.height - 1));
		EXPECT_EQ(picture->ColorSpace(), c.alpha ? B_RGBA32 : B_RGB32);
		// Only the first frame is compared; the animation's second one, all of index 0, would show
		// up as mismatches.
		const GIFFrame& frame = c.frames[0];
		int mismatches = 0;
		for (int y = 0; y < c.height; y++) {
			for (int x = 0; x < c.width; x++) {
				uint8 got[4];
				PixelAt(*picture, x, y, got);
				// From screen to frame coordinates. With the frame at (4, 6), pixel (4, 6) is its
				// (0, 0) and pixel (3, 6) lies outside. On the 10 × 12 screen only 6 × 6 pixels of
				// that frame remain.
				int fx = x - frame.left, fy = y - frame.top;
				bool inside = fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height;
				uint8 want[4] = {0, 0, 0, 0};
				if (inside) {
					int i = frame.index(fx, fy);
					// WriteGIF's palette formulas in the bitmap's order B, G, R. Pixels outside
					// the frame keep the zeros and so must be clear.
					want[0] = (uint8)(i * 5);
					want[1] = (uint8)(255 - i * 16);
					want[2] = (uint8)(i * 16);
					want[3] = i == frame.transparent ? 0 : 255;
				}
				if (want[3] == 0)
					memcpy(want, got, 3); // a clear pixel's colour is free
				if (memcmp(want, got, 4) != 0 && mismatches++ < 3)
					ADD_FAILURE() << "pixel " << x << ", " << y << ": alpha " << (int)got[3];
			}
		}
		EXPECT_EQ(mismatches, 0);
	}
}

TEST(MoreVariantsTest, GIFWhoseCodeTableFillsWithoutAClearCode)
{
	// Noise fills the table early; the rest of the picture is coded with the full table.
	auto level = [](int x, int y) {
		// The unsigned products wrap, and the top byte of the result serves as noise that is the
		// same on every run.
		return (uint8)((((uint32)x * 7919u + (uint32)y * 104729u) * 2654435761u) >> 24);
	};
	// The table has room for 4096 - 258 = 3838 strings and gains one with each code written, so a
	// picture of 30000 noisy pixels goes on well after it is full.
	const int width = 200, height = 150;
	auto picture = Decode(DeferredClearGIF(width, height, level));
	ASSERT_NE(picture, nullptr);
	ASSERT_EQ(picture->Bounds(), BRect(0, 0, width - 1, height - 1));
	int mismatches = 0;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			uint8 got[4];
			PixelAt(*picture, x, y, got);
			// Level i has the palette colour (i, i, i), so the three channels must be equal and
			// match the level.
			if ((got[0] != level(x, y) || got[1] != got[0] || got[2] != got[0]) && mismatches++ < 3)
				ADD_FAILURE() << "pixel " << x << ", " << y;
		}
	}
	EXPECT_EQ(mismatches, 0);
}

TEST(MoreVariantsTest, WebPAnimationGivesItsFirstFrame)
{
	const int width = 16, height = 12;
	auto first = MakePicture(width, height, B_RGB32);
	auto second = MakePicture(width, height, B_RGB32);
	// The second frame is one flat colour, so showing it in place of the first cannot go
	// unnoticed.
	memset(second->Bits(), 0x40, second->BitsLength());

	WebPAnimEncoderOptions options;
	ASSERT_TRUE(WebPAnimEncoderOptionsInit(&options));
	WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
	ASSERT_NE(encoder, nullptr);
	WebPConfig config;
	ASSERT_TRUE(WebPConfigInit(&config));
	// Lossless, so that the colours can be compared exactly at the end.
	config.lossless = 1;
	int timestamp = 0;
	for (const BBitmap* frame : {first.get(), second.get()}) {
		WebPPicture picture;
		ASSERT_TRUE(WebPPictureInit(&picture));
		// Lossless coding works on ARGB pixels, so the picture must not be converted to YUV on
		// import.
		picture.use_argb = 1;
		picture.width = width;
		picture.height = height;
		ASSERT_TRUE(
		    WebPPictureImportBGRX(&picture, (const uint8_t*)frame->Bits(), frame->BytesPerRow()));
		EXPECT_TRUE(WebPAnimEncoderAdd(encoder, &picture, timestamp, &config));
		WebPPictureFree(&picture);
		timestamp += 100;
	}
	// A null frame ends the sequence, and its timestamp of 200 gives the last frame its duration
	// of 100 ms.
	WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
	WebPData data;
	WebPDataInit(&data);
	ASSERT_TRUE(WebPAnimEncoderAssemble(encoder, &data));
	WebPAnimEncoderDelete(encoder);
	// The assembled data belongs to data, not to the encoder, so it is copied after the encoder is
	// gone and before it is cleared.
	Bytes file(data.bytes, data.bytes + data.size);
	WebPDataClear(&data);
	// Makes sure that the file really holds animation frames; a still picture would pass the rest
	// without testing anything.
	ASSERT_NE(Find(file, "ANMF"), file.size()) << "an animation";

	auto picture = Decode(file);
	ASSERT_NE(picture, nullptr);
	ASSERT_EQ(picture->Bounds(), first->Bounds());
	int mismatches = 0;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			uint8 want[4], got[4];
			PixelAt(*first, x, y, want);
			PixelAt(*picture, x, y, got);
			// Only the three colour bytes count; the fourth is left out.
			mismatches += memcmp(want, got, 3) != 0;
		}
	}
	EXPECT_EQ(mismatches, 0);

	// With its last quarter missing the file must give no picture, not a partial one.
	Bytes cut(file.begin(), file.begin() + file.size() * 3 / 4);
	EXPECT_EQ(Decode(cut), nullptr);
}
