/*
 * Turns a native bitmap stream into PNG through libpng. png_write reads the bitmap header, takes
 * the settings, chooses one of four row layouts and builds the palette; encode then writes the
 * header and chunks, and after them the pixels. Pictures without interlacing go through
 * WriteBands, which gathers all rows in memory, while interlaced ones are fed to libpng row by
 * row, once per pass. A WriteContext carries the shared state and is also what pngWrite gets back
 * as libpng's io pointer.
 */
#include "PNGWriter.h"

#include "PNGBandWriter.h"
#include "PNGMetadata.h"
#include "PNGSettings.h"

#include <BitsReader.h>
#include <DataIO.h>
#include <SystemPalette.h>
#include <WriterMetadata.h>

#include <png.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Owns nothing: the reader, the metadata and the XMP text are locals of png_write and outlive the
// call to encode.
struct WriteContext {
	BPositionIO* destination;
	BitsReader* reader;
	int layout; // what each row is made of
	int passes;
	int compression;
	const WriterMetadata* metadata;
	const char* xmp;
};

enum { kRowsRGB, kRowsRGBA, kRowsGray, kRowsIndexed };

// An error handler must not return to libpng, so this jumps to the setjmp in encode, which returns
// B_ERROR. The message is dropped.
void pngError(png_structp png, png_const_charp)
{
	png_longjmp(png, 1);
}

// Without a handler of its own libpng would print warnings to stderr.
void pngWarning(png_structp, png_const_charp) {}

void pngWrite(png_structp png, png_bytep data, size_t length)
{
	WriteContext* context = (WriteContext*)png_get_io_ptr(png);
	ssize_t written = context->destination->Write(data, length);
	// A short write counts as a failure too, and ends the encoding through pngError.
	if (written < 0 || (size_t)written != length)
		png_error(png, "write failed");
}

// Has to be given although it does nothing: in place of a NULL flush function libpng would use its
// default, which treats the io pointer as a FILE.
void pngFlush(png_structp) {}

// Fetches row y in the form the layout needs: one byte a pixel for grey and palette rows,
// otherwise four bytes a pixel. Both callers answer NULL with B_ILLEGAL_DATA.
const uint8* SourceRow(WriteContext* context, int32 y)
{
	if (context->layout == kRowsGray)
		return context->reader->GrayRow(y);
	if (context->layout == kRowsIndexed)
		return context->reader->RawRow(y);
	return context->reader->Row(y);
}

// The rows as the file stores them, gathered so that their bands can be compressed at once:
// B, G, R(, A) becomes R, G, B(, A); grey and palette rows are one byte a pixel already.
status_t WriteBands(png_structp png, WriteContext* context, int filter)
{
	BitsReader* reader = context->reader;
	int bytesPerPixel = 1;
	if (context->layout == kRowsRGB)
		bytesPerPixel = 3;
	else if (context->layout == kRowsRGBA)
		bytesPerPixel = 4;
	size_t width = (size_t)reader->Width();
	// Rows are packed without padding: 5 pixels take 15 bytes as RGB, 20 as RGBA and 5 as grey or
	// palette.
	size_t rowBytes = width * bytesPerPixel;
	std::unique_ptr<uint8[]> pixels(new (std::nothrow) uint8[rowBytes * reader->Height()]);
	if (pixels == NULL)
		return B_NO_MEMORY;
	for (int32 y = 0; y < reader->Height(); y++) {
		const uint8* row = SourceRow(context, y);
		if (row == NULL)
			return B_ILLEGAL_DATA;
		uint8* out = pixels.get() + (size_t)y * rowBytes;
		if (bytesPerPixel == 1) {
			memcpy(out, row, rowBytes);
			continue;
		}
		// The source always steps 4 bytes, the output 3 or 4, so for RGB the fourth source byte is
		// left out.
		for (size_t x = 0; x < width; x++, row += 4, out += bytesPerPixel) {
			out[0] = row[2];
			out[1] = row[1];
			out[2] = row[0];
			if (bytesPerPixel == 4)
				out[3] = row[3];
		}
	}
	// libpng's choice: palette rows unfiltered, the others the best filter for each row.
	static const int kFilterTypes[] = {-1, 0, 1, 2, 3, 4};
	// Turns the setting into a PNG filter type: kPNGFilterAdaptive (0) gives -1, kPNGFilterPaeth
	// (5) gives 4. An explicit choice also holds for palette rows.
	int type = kFilterTypes[filter];
	if (type < 0 && context->layout == kRowsIndexed)
		type = 0;
	PNGRows rows = {pixels.get(), rowBytes, (uint32)reader->Height(), bytesPerPixel};
	png_write_bands(png, rows, type, context->compression);
	return B_OK;
}

// As with reading, only C state lives in the frame that libpng can jump back to.
status_t encode(png_structp png, png_infop info, WriteContext* context, int compression,
                bool interlace, int filter, const png_color* palette, const png_byte* paletteAlpha)
{
	// Every libpng error raised below lands here a second time with a non-zero value. Returning
	// normally lets png_write destroy the structs.
	if (setjmp(png_jmpbuf(png)))
		return B_ERROR;

	BitsReader* reader = context->reader;
	png_set_write_fn(png, context, pngWrite, pngFlush);
	png_set_compression_level(png, compression);
	// Adaptive leaves libpng's default in place, so entry 0 of the table is not reached.
	if (filter != kPNGFilterAdaptive) {
		static const int kFilters[] = {PNG_ALL_FILTERS, PNG_FILTER_NONE, PNG_FILTER_SUB,
		                               PNG_FILTER_UP,   PNG_FILTER_AVG,  PNG_FILTER_PAETH};
		png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilters[filter]);
	}
	int colorType = PNG_COLOR_TYPE_RGB;
	switch (context->layout) {
	case kRowsRGBA:
		colorType = PNG_COLOR_TYPE_RGB_ALPHA;
		break;
	case kRowsGray:
		colorType = PNG_COLOR_TYPE_GRAY;
		break;
	case kRowsIndexed:
		colorType = PNG_COLOR_TYPE_PALETTE;
		break;
	}
	png_set_IHDR(png, info, (png_uint_32)reader->Width(), (png_uint_32)reader->Height(), 8,
	             colorType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	// Palette rows hold system palette indexes unchanged, so the whole table of 256 goes into the
	// file.
	if (context->layout == kRowsIndexed) {
		png_set_PLTE(png, info, palette, 256);
		png_set_tRNS(png, info, paletteAlpha, 256, NULL);
	}
	// Must come before png_write_info, as png_write_end gets no info to write chunks from.
	png_set_metadata(png, info, context->metadata, context->xmp);
	png_write_info(png, info);
	if (!interlace)
		return WriteBands(png, context, filter);
	// These come after png_write_info because writing the header resets the channel count that
	// png_set_filler raises to 4 for the rows passed in.
	if (context->layout == kRowsRGB || context->layout == kRowsRGBA)
		png_set_bgr(png);
	if (context->layout == kRowsRGB)
		png_set_filler(png, 0, PNG_FILLER_AFTER); // drops the fourth byte
	int passes = png_set_interlace_handling(png);

	// Adam7 takes 7 passes, each given all rows in full; libpng picks the pixels that belong to
	// the pass. Every source row is therefore fetched once per pass.
	for (int pass = 0; pass < passes; pass++) {
		for (int32 y = 0; y < reader->Height(); y++) {
			const uint8* row = SourceRow(context, y);
			if (row == NULL)
				return B_ILLEGAL_DATA;
			// libpng copies the row before it transforms it.
			png_write_row(png, (png_const_bytep)row);
		}
	}
	// Every chunk went before the pixels; with info, libpng would write eXIf a second time.
	png_write_end(png, NULL);
	return B_OK;
}

} // namespace

status_t png_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	std::vector<int32> settings = png_settings().Snapshot(ioExtension);

	WriterMetadata metadata(ioExtension, settings[kPNGKeepMetadata] != 0);
	WriteContext context = {destination, &reader, kRowsRGB, 1, settings[kPNGCompression],
	                        &metadata,   ""};
	metadata.AcceptGrayPixels(&reader);
	// The order decides: palette first, then grey, and only a bitmap that is neither is asked
	// about alpha.
	if (reader.ColorSpace() == B_CMAP8)
		context.layout = kRowsIndexed;
	else if (reader.IsGray())
		context.layout = kRowsGray;
	else if (reader.HasAlpha())
		context.layout = kRowsRGBA;
	metadata.Prepare(&reader,
	                 WriterMetadata::kExif | WriterMetadata::kXmp | WriterMetadata::kProfile,
	                 context.layout == kRowsGray);
	// Copied into a string because the context passes XMP on as a C string, which needs a
	// terminating zero.
	std::string xmp(metadata.Xmp().begin(), metadata.Xmp().end());
	context.xmp = xmp.c_str();

	png_color palette[256];
	png_byte paletteAlpha[256];
	const color_map* colors = system_colors();
	for (int i = 0; i < 256; i++) {
		palette[i].red = colors->color_list[i].red;
		palette[i].green = colors->color_list[i].green;
		palette[i].blue = colors->color_list[i].blue;
		// The one system palette index that stands for transparent gets alpha 0, the others are
		// opaque.
		paletteAlpha[i] = i == B_TRANSPARENT_MAGIC_CMAP8 ? 0 : 255;
	}

	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, pngError, pngWarning);
	if (png == NULL)
		return B_NO_MEMORY;
	png_infop info = png_create_info_struct(png);
	if (info == NULL) {
		png_destroy_write_struct(&png, NULL);
		return B_NO_MEMORY;
	}
	status = encode(png, info, &context, settings[kPNGCompression], settings[kPNGInterlace] != 0,
	                settings[kPNGFilter], palette, paletteAlpha);
	// Reached after success and failure alike, since encode catches libpng's jumps itself.
	png_destroy_write_struct(&png, &info);
	return status;
}
