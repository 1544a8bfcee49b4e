// Our own PNG decoder against the libpng path: the same bitmap, byte for byte, for every colour
// type, bit depth, row filter and transparency libpng writes; interlaced and unusual files left
// to libpng; damaged files refused as the libpng path refuses them.

#include "PNGDestination.h"
#include "PNGFastDecoder.h"
#include "PNGReader.h"

#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>
#include <Message.h>
#include <PictureMetadata.h>

#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Its own alias, since this file does not include the support header the other translator tests
// use.
typedef std::vector<uint8> Bytes;

// A colour type and depth as IHDR stores them, and whether WritePNG adds a tRNS chunk.
struct Layout {
	int colorType;
	int depth;
	bool transparency;
};

// What WritePNG is to write. The defaults describe a plain file without metadata, so a test sets
// only what it is about.
struct Picture {
	uint32 width;
	uint32 height;
	Layout layout;
	int filter = PNG_ALL_FILTERS;
	int interlace = PNG_INTERLACE_NONE;
	Bytes exif{};
	std::string xmp{};
	bool profile = false;
};

// Indexed by PNG colour type. Types 1 and 5 do not exist and have 0 channels; a palette pixel is a
// single index. The argument must lie between 0 and 6.
int Channels(int colorType)
{
	static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
	return kChannels[colorType];
}

void AppendToBytes(png_structp png, png_bytep data, size_t length)
{
	Bytes* file = (Bytes*)png_get_io_ptr(png);
	file->insert(file->end(), data, data + length);
}

// libpng needs a flush function of some kind: given NULL, it would fall back on its own, which
// takes the io pointer for a FILE*.
void NoFlush(png_structp) {}

// Rows of noise over a gradient, so that every filter has work.
Bytes Samples(const Picture& picture, size_t rowBytes)
{
	Bytes rows(rowBytes * picture.height);
	// Seeded from the size and depth alone, so the same picture always gets the same bytes, and
	// runs that differ only in filter store identical pixels.
	uint32 seed = picture.width * 7919 + picture.height * 31 + picture.layout.depth;
	for (size_t i = 0; i < rows.size(); i++) {
		seed = seed * 1103515245 + 12345;
		// The gradient rises by 3 per byte and 5 per row, and the top four bits of the seed add
		// noise of 0 to 15.
		rows[i] = (uint8)((i % rowBytes) * 3 + (i / rowBytes) * 5 + (seed >> 28));
	}
	return rows;
}

Bytes SRGBProfile()
{
	cmsHPROFILE profile = cmsCreate_sRGBProfile();
	cmsUInt32Number length = 0;
	// Called without a buffer it only reports the length, which sizes the buffer for the second
	// call.
	cmsSaveProfileToMem(profile, NULL, &length);
	Bytes bytes(length);
	cmsSaveProfileToMem(profile, bytes.data(), &length);
	cmsCloseProfile(profile);
	return bytes;
}

// A PNG written by libpng: the picture's rows, filters, transparency (the colour of the first
// pixel, or the first palette entries) and metadata.
Bytes WritePNG(const Picture& picture)
{
	const Layout& layout = picture.layout;
	Bytes file;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	png_infop info = png_create_info_struct(png);
	// libpng reports errors by jumping back here. The caller then gets an empty file, which the
	// tests check for.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return {};
	}
	png_set_write_fn(png, &file, AppendToBytes, NoFlush);
	png_set_IHDR(png, info, picture.width, picture.height, layout.depth, layout.colorType,
	             picture.interlace, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
	png_set_filter(png, PNG_FILTER_TYPE_BASE, picture.filter);
	png_set_compression_buffer_size(png, 64); // several IDAT chunks
	// Rounded up to whole bytes: 13 grey pixels of 4 bits are 52 bits, so (52 + 7) / 8 = 7 bytes,
	// the last one half used.
	size_t rowBytes = (picture.width * layout.depth * Channels(layout.colorType) + 7) / 8;
	Bytes rows = Samples(picture, rowBytes);
	png_color palette[256];
	// The palette is always full, 16 colours at depth 4, so whatever index the noise produces is
	// valid.
	int entries = layout.colorType == 3 ? 1 << layout.depth : 0;
	if (layout.colorType == 3) {
		for (int i = 0; i < entries; i++)
			palette[i] = {(png_byte)(i * 37), (png_byte)(255 - i), (png_byte)(i * 11)};
		png_set_PLTE(png, info, palette, entries);
	}
	if (layout.transparency) {
		png_byte alphas[256];
		// The first three entries get alpha 0, 73 and 146: one clear and two partly clear.
		for (int i = 0; i < 256; i++)
			alphas[i] = (png_byte)(i * 73);
		png_color_16 key = {};
		int depth = layout.depth;
		// Reads a channel of the first pixel as tRNS wants it, at the picture's own depth: two
		// bytes, high one first, at 16 bits, and the top bits of the first byte below 8. At depth
		// 4 the byte 0xa7 gives 10.
		auto sample = [&](int channel) -> png_uint_16 {
			if (depth == 16)
				return (png_uint_16)(rows[2 * channel] << 8 | rows[2 * channel + 1]);
			if (depth == 8)
				return rows[channel];
			return (png_uint_16)(rows[0] >> (8 - depth)); // the first pixel of a low depth
		};
		// Taking the colour from the first pixel makes sure that at least one pixel matches and
		// becomes transparent.
		key.gray = sample(0);
		key.red = sample(0);
		// Only RGB has further channels; in a grey picture of 1 × 1 there is no second sample to
		// read.
		key.green = layout.colorType == 2 ? sample(1) : 0;
		key.blue = layout.colorType == 2 ? sample(2) : 0;
		// A palette picture uses the alphas, at most three of them, so the later entries have none
		// stored. Elsewhere entries is 0 and the key colour counts.
		png_set_tRNS(png, info, alphas, std::min(entries, 3), &key);
	}
	if (!picture.exif.empty())
		png_set_eXIf_1(png, info, (png_uint_32)picture.exif.size(), (png_bytep)picture.exif.data());
	if (!picture.xmp.empty()) {
		png_text text = {};
		text.compression = PNG_ITXT_COMPRESSION_NONE;
		// The keyword under which XMP is stored in a PNG's iTXt chunk.
		text.key = (png_charp) "XML:com.adobe.xmp";
		text.text = (png_charp)picture.xmp.c_str();
		text.lang = (png_charp) "";
		text.lang_key = (png_charp) "";
		png_set_text(png, info, &text, 1);
	}
	if (picture.profile) {
		Bytes icc = SRGBProfile();
		png_set_iCCP(png, info, "profile", 0, icc.data(), (png_uint_32)icc.size());
	}
	png_write_info(png, info);
	// Adam7 takes 7 passes, other files 1. All rows are handed over in every pass, and libpng
	// picks the pixels that belong to it.
	int passes = png_set_interlace_handling(png);
	for (int pass = 0; pass < passes; pass++) {
		for (uint32 y = 0; y < picture.height; y++)
			png_write_row(png, &rows[y * rowBytes]);
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return file;
}

// What one reading path produced, in a form that lets two paths be compared field by field.
struct Result {
	bool handled = true; // by the fast decoder, where it was asked
	status_t status = B_ERROR;
	Bytes bits;
	PictureMetadata metadata;
};

// Asks the fast decoder alone. When it declines a file, status and bits mean nothing, but the
// source must stand at its start again, because libpng then reads the same stream.
Result ReadFast(const Bytes& file, bool withMetadata = false)
{
	Result result;
	BMemoryIO source(file.data(), file.size());
	BMallocIO destination;
	BMessage extension;
	PNGDestination output(&destination);
	result.handled =
	    png_fast_read(&source, withMetadata ? &extension : NULL, &output, &result.status);
	if (!result.handled) {
		EXPECT_EQ(source.Position(), 0) << "a file left to libpng is rewound";
	}
	const uint8* bits = (const uint8*)destination.Buffer();
	result.bits.assign(bits, bits + destination.BufferLength());
	// Without metadata wanted the message was never passed on, so these fields come from an empty
	// one.
	result.metadata = PictureMetadata::From(&extension);
	return result;
}

// Runs either png_read_libpng or png_read, which share this signature, so both are measured in the
// same way.
Result ReadThrough(status_t (*read)(BPositionIO*, BMessage*, BPositionIO*), const Bytes& file,
                   bool withMetadata = false)
{
	Result result;
	BMemoryIO source(file.data(), file.size());
	BMallocIO destination;
	BMessage extension;
	result.status = read(&source, withMetadata ? &extension : NULL, &destination);
	const uint8* bits = (const uint8*)destination.Buffer();
	result.bits.assign(bits, bits + destination.BufferLength());
	result.metadata = PictureMetadata::From(&extension);
	return result;
}

// Holds the fast decoder, the public png_read and a read straight into a bitmap against the libpng
// path. A file the fast decoder refuses by itself counts as handled too; fastHandles is false only
// when it must leave the decision to libpng.
void ExpectSameAsLibpng(const Bytes& file, bool fastHandles, bool withMetadata = false)
{
	Result libpng = ReadThrough(png_read_libpng, file, withMetadata);
	Result fast = ReadFast(file, withMetadata);
	EXPECT_EQ(fast.handled, fastHandles);
	// What a refused file leaves written does not matter.
	if (fast.handled) {
		EXPECT_EQ(fast.status, libpng.status);
		if (libpng.status == B_OK) {
			EXPECT_TRUE(fast.bits == libpng.bits) << "the bitmaps differ";
		}
	}
	// The public entry has to agree whichever decoder did the work, so it is checked even for
	// files the fast one declined. Metadata is compared here, as libpng may have to supply it.
	Result both = ReadThrough(png_read, file, withMetadata);
	EXPECT_EQ(both.status, libpng.status);
	if (libpng.status == B_OK) {
		EXPECT_TRUE(both.bits == libpng.bits) << "the bitmaps differ";
	}
	EXPECT_EQ(both.metadata.exif, libpng.metadata.exif);
	EXPECT_EQ(both.metadata.xmp, libpng.metadata.xmp);
	EXPECT_EQ(both.metadata.icc, libpng.metadata.icc);

	// Straight into a bitmap, as a batch reads.
	BMemoryIO source(file.data(), file.size());
	BBitmapStream stream;
	// An ASSERT here leaves only this helper; the calling test goes on with its next file.
	ASSERT_EQ(png_read(&source, NULL, &stream), libpng.status);
	if (libpng.status == B_OK) {
		ASSERT_NE(stream.Bitmap(), nullptr);
		const uint8* bits = (const uint8*)stream.Bitmap()->Bits();
		// The written stream starts with a bitmap header that a BBitmap's bits do not have, so it
		// is skipped before comparing.
		EXPECT_TRUE(Bytes(bits, bits + stream.Bitmap()->BitsLength()) ==
		            Bytes(libpng.bits.begin() + B_TRANSLATOR_BITMAP_HEADER_SIZE, libpng.bits.end()))
		    << "the bitmaps differ";
	}
}

// Depths follow what PNG allows for each colour type. The types with an alpha channel have no tRNS
// entries, since the format forbids that chunk for them.
const Layout kLayouts[] = {
    {PNG_COLOR_TYPE_GRAY, 1, false},        {PNG_COLOR_TYPE_GRAY, 2, true},
    {PNG_COLOR_TYPE_GRAY, 4, false},        {PNG_COLOR_TYPE_GRAY, 4, true},
    {PNG_COLOR_TYPE_GRAY, 8, false},        {PNG_COLOR_TYPE_GRAY, 8, true},
    {PNG_COLOR_TYPE_GRAY, 16, false},       {PNG_COLOR_TYPE_GRAY, 16, true},
    {PNG_COLOR_TYPE_RGB, 8, false},         {PNG_COLOR_TYPE_RGB, 8, true},
    {PNG_COLOR_TYPE_RGB, 16, false},        {PNG_COLOR_TYPE_RGB, 16, true},
    {PNG_COLOR_TYPE_PALETTE, 1, false},     {PNG_COLOR_TYPE_PALETTE, 2, true},
    {PNG_COLOR_TYPE_PALETTE, 4, false},     {PNG_COLOR_TYPE_PALETTE, 8, false},
    {PNG_COLOR_TYPE_PALETTE, 8, true},      {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 16, false}, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
};

TEST(PNGDecoderTest, EveryLayoutAndFilterDecodesAsLibpngDecodes)
{
	// Five runs force one filter on the rows; the last lets libpng choose among all of them.
	const int kFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
	                        PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
	// A width of 1 leaves no pixel to the left and a height of 1 no row above, the cases in which
	// filters take their neighbours as 0. A width of 13 ends low depths within a byte: at 1 bit, 2
	// bytes with 3 bits unused.
	const uint32 kSizes[][2] = {{1, 1}, {1, 4}, {5, 3}, {13, 6}, {64, 9}};
	for (const Layout& layout : kLayouts) {
		for (int filter : kFilters) {
			for (const auto& size : kSizes) {
				SCOPED_TRACE(testing::Message()
				             << "colour type " << layout.colorType << ", depth " << layout.depth
				             << (layout.transparency ? ", tRNS" : "") << ", filter " << filter
				             << ", " << size[0] << "x" << size[1]);
				Picture picture = {size[0], size[1], layout, filter};
				Bytes file = WritePNG(picture);
				ASSERT_FALSE(file.empty());
				ExpectSameAsLibpng(file, true);
			}
		}
	}
}

// The fast decoder must decline each of these and rewind, and png_read must still give libpng's
// result.
TEST(PNGDecoderTest, InterlacedPicturesAreLeftToLibpng)
{
	for (const Layout& layout : kLayouts) {
		SCOPED_TRACE(testing::Message() << "colour type " << layout.colorType << ", depth "
		                                << layout.depth << (layout.transparency ? ", tRNS" : ""));
		Picture picture = {11, 9, layout};
		picture.interlace = PNG_INTERLACE_ADAM7;
		Bytes file = WritePNG(picture);
		ASSERT_FALSE(file.empty());
		ExpectSameAsLibpng(file, false);
	}
}

// EXIF in big-endian TIFF form holding only an orientation.
Bytes ExifWithOrientation(uint16 orientation)
{
	// An eight-byte header pointing to offset 8, then one entry: tag 0x0112, type 3 (a 16-bit
	// number), count 1. The value sits in the first two of its four bytes, and only its low byte
	// is filled in, which is enough for the orientations 1 to 8.
	return {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, (uint8)orientation,
	        0,   0,   0, 0,  0, 0, 0, 0};
}

TEST(PNGDecoderTest, MetadataAndOrientationAsLibpngReadsThem)
{
	Picture turned = {7, 3, {PNG_COLOR_TYPE_RGB, 8, false}};
	// Orientation 6 asks for a quarter turn, and with sides of 7 and 3 a picture with its width
	// and height mixed up cannot pass for the right one.
	turned.exif = ExifWithOrientation(6);
	turned.xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
	Bytes file = WritePNG(turned);
	ExpectSameAsLibpng(file, true, true);
	ExpectSameAsLibpng(file, true, false);
	// Comparing two paths proves nothing when both lose the metadata, so its presence is checked
	// as well.
	Result result = ReadFast(file, true);
	EXPECT_EQ(result.metadata.xmp.size(), turned.xmp.size());
	EXPECT_FALSE(result.metadata.exif.empty());

	// Colour profiles are read by libpng; without metadata wanted they do not matter.
	Picture profiled = {5, 5, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false}};
	profiled.profile = true;
	file = WritePNG(profiled);
	// The same file goes either way: left to libpng when metadata is wanted, decoded by the fast
	// path when not.
	ExpectSameAsLibpng(file, false, true);
	ExpectSameAsLibpng(file, true, false);
}

// Files put together chunk by chunk, for the damaged ones libpng would not write.
struct Chunk {
	std::string type;
	Bytes data;
};

void AppendBigEndian(Bytes& bytes, uint32 value)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		bytes.push_back((uint8)(value >> shift));
}

Bytes Assemble(const std::vector<Chunk>& chunks)
{
	Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	for (const Chunk& chunk : chunks) {
		// The length counts the data alone, while the CRC covers type and data; start therefore
		// marks the place just after the length.
		AppendBigEndian(file, (uint32)chunk.data.size());
		size_t start = file.size();
		file.insert(file.end(), chunk.type.begin(), chunk.type.end());
		file.insert(file.end(), chunk.data.begin(), chunk.data.end());
		AppendBigEndian(file, (uint32)crc32(0, &file[start], (uInt)(file.size() - start)));
	}
	return file;
}

Bytes Header(uint32 width, uint32 height, uint8 depth, uint8 colorType)
{
	Bytes header;
	AppendBigEndian(header, width);
	AppendBigEndian(header, height);
	// The three zeros are compression, filter method and interlacing. Interlacing comes last, so
	// header.back() reaches it.
	header.insert(header.end(), {depth, colorType, 0, 0, 0});
	return header;
}

Bytes Compress(const Bytes& raw)
{
	// The bound is the worst case; compress stores the real length, to which the buffer is then
	// cut.
	uLongf length = compressBound(raw.size());
	Bytes compressed(length);
	compress(compressed.data(), &length, raw.data(), raw.size());
	compressed.resize(length);
	return compressed;
}

// 8 × 4 RGB rows with every filter type, unfiltered later.
Bytes RawRows(uint32 rows = 4)
{
	Bytes raw;
	for (uint32 y = 0; y < rows; y++) {
		// Each row is a filter byte and 24 data bytes, 25 in all. Filters run from 0 to 3 over the
		// usual four rows, and a fifth row brings in filter 4. The data bytes are arbitrary, since
		// any value is valid after any filter.
		raw.push_back((uint8)(y % 5));
		for (uint32 i = 0; i < 8 * 3; i++)
			raw.push_back((uint8)(i * 7 + y * 13));
	}
	return raw;
}

std::vector<Chunk> GoodChunks()
{
	return {{"IHDR", Header(8, 4, 8, 2)}, {"IDAT", Compress(RawRows())}, {"IEND", {}}};
}

// Starts from a good file, which must pass, so that a refusal further down comes from the damage
// and not from the way the chunks are built. Each case also states libpng's own verdict.
TEST(PNGDecoderTest, DamagedFilesAreRefusedAsLibpngRefusesThem)
{
	Bytes good = Assemble(GoodChunks());
	ExpectSameAsLibpng(good, true);

	// The offsets below add up the parts of the file: 8 bytes of signature, 25 for the whole IHDR
	// chunk (length 4, type 4, data 13, CRC 4), then 8 for the next chunk's length and type. IEND
	// takes the last 12.
	const struct {
		const char* name;
		Bytes file;
		// Independent of refused: the fast decoder may refuse a file by itself, and a file left to
		// libpng may turn out to be accepted, like the stream that is one row long.
		bool fastHandles; // false: left to libpng
		bool refused;
	} kCases[] = {
	    {"bad CRC in IDAT",
	     [&] {
		     Bytes file = good;
		     // Byte 44, the fourth data byte of IDAT, changes while the stored CRC stays.
		     file[8 + 25 + 8 + 3] ^= 1;
		     return file;
	     }(),
	     true, true},
	    {"bad CRC in the header",
	     [&] {
		     Bytes file = good;
		     // Byte 29 is the first one of the header's CRC, so the header's own fields remain as
		     // they were.
		     file[8 + 8 + 13] ^= 1;
		     return file;
	     }(),
	     true, true},
	    {"IDAT cut short", Bytes(good.begin(), good.begin() + 8 + 25 + 20), true, true},
	    {"no IEND", Bytes(good.begin(), good.end() - 12), true, true},
	    {"stream one row short",
	     Assemble({{"IHDR", Header(8, 4, 8, 2)}, {"IDAT", Compress(RawRows(3))}, {"IEND", {}}}),
	     false, true},
	    {"stream one row long",
	     Assemble({{"IHDR", Header(8, 4, 8, 2)}, {"IDAT", Compress(RawRows(5))}, {"IEND", {}}}),
	     false, false},
	    {"bytes after the stream",
	     [] {
		     Bytes data = Compress(RawRows());
		     // Added before Assemble computes the CRC, so the chunk is sound and only the
		     // compressed stream ends early.
		     data.insert(data.end(), {1, 2, 3});
		     return Assemble({{"IHDR", Header(8, 4, 8, 2)}, {"IDAT", data}, {"IEND", {}}});
	     }(),
	     false, false},
	    {"stream with a wrong checksum",
	     [] {
		     Bytes data = Compress(RawRows());
		     // The last byte of a zlib stream belongs to its checksum. The pixels still unpack,
		     // and the chunk's CRC is valid.
		     data.back() ^= 0x40;
		     return Assemble({{"IHDR", Header(8, 4, 8, 2)}, {"IDAT", data}, {"IEND", {}}});
	     }(),
	     false, true},
	    {"unknown filter type",
	     [] {
		     Bytes raw = RawRows();
		     // Byte 50 is the filter type of the third row; PNG defines only 0 to 4.
		     raw[25 * 2] = 5;
		     return Assemble({{"IHDR", Header(8, 4, 8, 2)}, {"IDAT", Compress(raw)}, {"IEND", {}}});
	     }(),
	     true, true},
	    {"header wider than the rows",
	     Assemble({{"IHDR", Header(9, 4, 8, 2)}, {"IDAT", Compress(RawRows())}, {"IEND", {}}}),
	     false, true},
	    {"header with depth 3",
	     Assemble({{"IHDR", Header(8, 4, 3, 2)}, {"IDAT", Compress(RawRows())}, {"IEND", {}}}),
	     true, true},
	    {"header with colour type 5",
	     Assemble({{"IHDR", Header(8, 4, 8, 5)}, {"IDAT", Compress(RawRows())}, {"IEND", {}}}),
	     true, true},
	    {"header of width 0",
	     Assemble({{"IHDR", Header(0, 4, 8, 2)}, {"IDAT", Compress(RawRows())}, {"IEND", {}}}),
	     true, true},
	    {"header far larger than the file",
	     Assemble(
	         {{"IHDR", Header(30000, 30000, 8, 2)}, {"IDAT", Compress(RawRows())}, {"IEND", {}}}),
	     true, true},
	    {"palette picture without a palette",
	     Assemble({{"IHDR", Header(8, 4, 8, 3)}, {"IDAT", Compress(RawRows())}, {"IEND", {}}}),
	     false, true},
	    {"palette indices past the palette",
	     Assemble({{"IHDR", Header(24, 4, 8, 3)},
	               {"PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
	               {"tRNS", {0, 128}},
	               {"IDAT", Compress(RawRows())},
	               {"IEND", {}}}),
	     true, false},
	    {"interlaced, with a chunk claiming more than the file holds",
	     [] {
		     Bytes header = Header(8, 4, 8, 2);
		     // Turns on Adam7. Interlaced files otherwise go to libpng, but here the oversized
		     // chunk has to be refused by the fast decoder itself.
		     header.back() = 1;
		     Bytes file = Assemble({{"IHDR", header},
		                            {"tEXt", {'a', 0, 'b'}},
		                            {"IDAT", Compress(RawRows())},
		                            {"IEND", {}}});
		     file[8 + 25] = 0x50; // a length of over a gigabyte
		     return file;
	     }(),
	     true, true},
	    {"unknown critical chunk",
	     Assemble({{"IHDR", Header(8, 4, 8, 2)},
	               {"ABCD", {1}},
	               {"IDAT", Compress(RawRows())},
	               {"IEND", {}}}),
	     false, true},
	    {"bad CRC in an ancillary chunk",
	     [] {
		     Bytes file = Assemble({{"IHDR", Header(8, 4, 8, 2)},
		                            {"tEXt", {'a', 0, 'b'}},
		                            {"IDAT", Compress(RawRows())},
		                            {"IEND", {}}});
		     // Byte 42 is the second data byte of the tEXt chunk. A damaged chunk that is not
		     // needed for the picture must not cost the picture.
		     file[8 + 25 + 8 + 1] ^= 1;
		     return file;
	     }(),
	     false, false},
	};
	for (const auto& c : kCases) {
		SCOPED_TRACE(c.name);
		Result libpng = ReadThrough(png_read_libpng, c.file);
		// Pins libpng's answer first. Without this, ExpectSameAsLibpng would also pass if both
		// paths wrongly agreed.
		EXPECT_EQ(libpng.status != B_OK, c.refused) << "libpng's own verdict";
		if (c.refused) {
			EXPECT_EQ(libpng.status, B_ILLEGAL_DATA);
		}
		ExpectSameAsLibpng(c.file, c.fastHandles);
	}
}

// The pictures of a folder named by QUERNIX_PNG_CORPUS (the benchmark corpus, say), when set.
TEST(PNGDecoderTest, CorpusDecodesAsLibpngDecodes)
{
	const char* folder = getenv("QUERNIX_PNG_CORPUS");
	if (folder == NULL)
		GTEST_SKIP() << "QUERNIX_PNG_CORPUS names no folder of PNG files";
	DIR* dir = opendir(folder);
	ASSERT_NE(dir, nullptr);
	int count = 0;
	while (dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		// The length check comes first, since size() - 4 would wrap around for a shorter name. The
		// comparison is case-sensitive, so a name ending in ".PNG" is passed over.
		if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
			continue;
		SCOPED_TRACE(name);
		std::ifstream in(std::string(folder) + "/" + name, std::ios::binary);
		// The extra parentheses keep this from being read as a function declaration.
		Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		Result libpng = ReadThrough(png_read_libpng, file, true);
		// Only the public entry is compared, since it is not known which of these files the fast
		// decoder declines.
		Result both = ReadThrough(png_read, file, true);
		EXPECT_EQ(both.status, libpng.status);
		EXPECT_TRUE(both.bits == libpng.bits) << "the bitmaps differ";
		EXPECT_EQ(both.metadata.exif, libpng.metadata.exif);
		EXPECT_EQ(both.metadata.xmp, libpng.metadata.xmp);
		EXPECT_EQ(both.metadata.icc, libpng.metadata.icc);
		count++;
	}
	closedir(dir);
	// A folder without PNG files would otherwise pass without having tested anything.
	EXPECT_GT(count, 0);
}

} // namespace
