/*
 * Reads TIFF pictures by one of two paths. readLayout fills a Layout and tells whether the picture
 * is a common upright kind; if so, readDirect decodes it band by band and convertRow makes native
 * rows, keeping memory use low. Anything else goes to readThroughRGBA, which lets libtiff convert
 * the whole picture after everyChunkDecodes has checked its data. tiff_read chooses the path,
 * applies the pixel limit before either runs, and collects metadata before the TIFF is closed.
 */
#include "TIFFReader.h"

#include "TIFFFormats.h"
#include "TIFFMetadata.h"
#include "TIFFStream.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <Orientation.h>
#include <PixelLimit.h>
#include <ReaderSupport.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// What a directory holds, for the layouts read without libtiff's RGBA reader.
struct Layout {
	uint32_t width = 0;
	uint32_t height = 0;
	uint16_t bits = 0;
	uint16_t samples = 0;
	uint16_t photometric = 0;
	bool alpha = false;
	bool associated = false; // colours premultiplied by alpha
	uint16_t orientation = ORIENTATION_TOPLEFT;
	// libtiff's own arrays, set only for palette pictures and valid until the TIFF is closed.
	uint16_t* palette[3] = {};
};

// Scales 16 bits to 8 with rounding: 65535 gives 255, 32768 gives 128 and 257 gives 1. The copy
// through memcpy avoids an unaligned read.
uint8_t to8(const uint8_t* sample, uint16_t bits)
{
	if (bits == 8)
		return *sample;
	uint16_t value;
	memcpy(&value, sample, 2); // libtiff hands out samples in the machine's byte order
	return (uint8_t)((value * 255u + 32767u) / 65535u);
}

// Undoes premultiplication: value 64 at alpha 128 gives (16320 + 64) / 128 = 128. A value above
// its alpha would pass 255 and is clamped; alpha 0 holds no colour to recover and gives 0.
uint8_t unassociate(uint8_t value, uint8_t alpha)
{
	if (alpha == 0)
		return 0;
	return (uint8_t)std::min(255u, (value * 255u + alpha / 2u) / alpha);
}

// A false result does not mean a bad file, only that the direct path does not fit. Size,
// orientation and alpha are filled in before the layout is judged, because readThroughRGBA uses
// them too.
bool readLayout(TIFF* tiff, Layout* layout)
{
	uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
	uint16_t& orientation = layout->orientation;
	TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout->width);
	TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout->height);
	TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout->bits);
	TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout->samples);
	TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
	TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
	TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
	// Values outside 1 to 8 are treated as upright.
	if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
		orientation = ORIENTATION_TOPLEFT;
	if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout->photometric))
		return false;

	uint16_t extraCount = 0;
	uint16_t* extras = NULL;
	if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extras) && extraCount > 0 &&
	    extras != NULL) {
		// Only the first extra sample can be alpha, which is why convertRow looks for it right
		// after the colours.
		layout->alpha = extras[0] == EXTRASAMPLE_ASSOCALPHA || extras[0] == EXTRASAMPLE_UNASSALPHA;
		layout->associated = extras[0] == EXTRASAMPLE_ASSOCALPHA;
	}

	// Turned pictures are left to the RGBA reader.
	if (planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT ||
	    orientation != ORIENTATION_TOPLEFT)
		return false;
	switch (layout->photometric) {
	case PHOTOMETRIC_RGB:
		// The alpha flag counts as 0 or 1 here: RGB needs 3 samples, or 4 with alpha. Further
		// samples are allowed and skipped.
		return (layout->bits == 8 || layout->bits == 16) && layout->samples >= 3 + layout->alpha;
	case PHOTOMETRIC_MINISBLACK:
	case PHOTOMETRIC_MINISWHITE:
		return (layout->bits == 8 || layout->bits == 16) && layout->samples >= 1 + layout->alpha;
	case PHOTOMETRIC_PALETTE:
		return layout->bits == 8 && layout->samples == 1 &&
		       TIFFGetField(tiff, TIFFTAG_COLORMAP, &layout->palette[0], &layout->palette[1],
		                    &layout->palette[2]);
	}
	return false;
}

void convertRow(const Layout& layout, const uint8_t* in, uint8_t* out)
{
	// The step covers all samples of a pixel, including unused ones: 5 samples of 16 bits make a
	// step of 10 bytes, while size is 2.
	size_t step = (size_t)layout.samples * (layout.bits / 8);
	size_t size = layout.bits / 8;
	for (uint32_t x = 0; x < layout.width; x++, in += step, out += 4) {
		uint8_t r, g, b, a = 255;
		if (layout.photometric == PHOTOMETRIC_RGB) {
			r = to8(in, layout.bits);
			g = to8(in + size, layout.bits);
			b = to8(in + 2 * size, layout.bits);
			if (layout.alpha)
				a = to8(in + 3 * size, layout.bits);
		} else if (layout.photometric == PHOTOMETRIC_PALETTE) {
			// Colour map entries are 16 bits wide.
			r = (uint8_t)(layout.palette[0][*in] >> 8);
			g = (uint8_t)(layout.palette[1][*in] >> 8);
			b = (uint8_t)(layout.palette[2][*in] >> 8);
		} else {
			r = g = b = to8(in, layout.bits);
			if (layout.photometric == PHOTOMETRIC_MINISWHITE)
				r = g = b = (uint8_t)(255 - r);
			if (layout.alpha)
				a = to8(in + size, layout.bits);
		}
		// The native format keeps colours apart from alpha, so premultiplied ones are divided out
		// after the reduction to 8 bits.
		if (layout.associated) {
			r = unassociate(r, a);
			g = unassociate(g, a);
			b = unassociate(b, a);
		}
		out[0] = b;
		out[1] = g;
		out[2] = r;
		out[3] = a;
	}
}

// Reads the picture band by band (a band is one strip, or one row of tiles) and hands each
// row to the writer.
status_t readDirect(TIFF* tiff, const Layout& layout, BitsWriter* writer)
{
	tmsize_t rowSize = TIFFScanlineSize(tiff);
	// convertRow reads this many bytes from a row, so a shorter scanline from libtiff is refused.
	size_t wanted = (size_t)layout.width * layout.samples * (layout.bits / 8);
	if (rowSize <= 0 || (size_t)rowSize < wanted)
		return B_ILLEGAL_DATA;

	bool tiled = TIFFIsTiled(tiff) != 0;
	uint32_t bandHeight = 0, tileWidth = 0;
	if (tiled) {
		TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
		TIFFGetField(tiff, TIFFTAG_TILELENGTH, &bandHeight);
		if (tileWidth == 0 || bandHeight == 0 ||
		    BPrivate::check_pixel_limit(tileWidth, bandHeight) != B_OK)
			return B_ILLEGAL_DATA;
	} else {
		TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &bandHeight);
	}
	// A file without the rows-per-strip tag gets a huge default, meaning one strip for everything;
	// limiting it to the picture's height keeps the band buffer in proportion.
	bandHeight = std::max<uint32_t>(1, std::min(bandHeight, layout.height));

	std::unique_ptr<uint8_t[]> band(new (std::nothrow) uint8_t[(size_t)rowSize * bandHeight]);
	std::unique_ptr<uint8_t[]> tile;
	tmsize_t tileSize = 0, tileRowSize = 0;
	if (tiled) {
		tileSize = TIFFTileSize(tiff);
		tileRowSize = TIFFTileRowSize(tiff);
		// The copy below takes up to bandHeight rows out of the tile buffer, so they must fit in
		// it.
		if (tileSize <= 0 || tileRowSize <= 0 || tileRowSize * (tmsize_t)bandHeight > tileSize)
			return B_ILLEGAL_DATA;
		tile.reset(new (std::nothrow) uint8_t[tileSize]);
		if (tile == NULL)
			return B_NO_MEMORY;
	}
	if (band == NULL)
		return B_NO_MEMORY;

	for (uint32_t top = 0; top < layout.height; top += bandHeight) {
		// The last band may be shorter: a height of 100 with bands of 40 gives 40, 40 and 20 rows.
		uint32_t rows = std::min(bandHeight, layout.height - top);
		if (tiled) {
			for (uint32_t left = 0; left < layout.width; left += tileWidth) {
				if (TIFFReadTile(tiff, tile.get(), left, top, 0, 0) < 0)
					return B_ILLEGAL_DATA;
				size_t offset = (size_t)left * layout.samples * (layout.bits / 8);
				// Tiles at the right edge stick out past the picture. At 100 pixels of 3 bytes and
				// tiles 64 wide, the second tile starts at byte 192 and only 300 - 192 = 108 of
				// its 192 bytes per row are copied.
				size_t count = std::min((size_t)tileRowSize, (size_t)rowSize - offset);
				for (uint32_t y = 0; y < rows; y++)
					memcpy(band.get() + (size_t)y * rowSize + offset,
					       tile.get() + (size_t)y * tileRowSize, count);
			}
		} else {
			uint32_t strip = TIFFComputeStrip(tiff, top, 0);
			// A strip that decodes to fewer bytes is an error; otherwise rows from the previous
			// band would show up in its place.
			if (TIFFReadEncodedStrip(tiff, strip, band.get(), rowSize * (tmsize_t)rows) <
			    rowSize * (tmsize_t)rows)
				return B_ILLEGAL_DATA;
		}
		for (uint32_t y = 0; y < rows; y++) {
			uint8_t* out = writer->Row((int32)(top + y));
			if (out == NULL)
				return B_NO_MEMORY;
			convertRow(layout, band.get() + (size_t)y * rowSize, out);
			if (writer->CommitRow((int32)(top + y)) != B_OK)
				return B_IO_ERROR;
		}
	}
	return B_OK;
}

// Whether every strip or tile decodes to its full size. libtiff's RGBA reader does not check:
// it would turn a damaged file into a picture.
bool everyChunkDecodes(TIFF* tiff, const Layout& layout)
{
	bool tiled = TIFFIsTiled(tiff) != 0;
	uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
	tmsize_t size = tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
	// Limits the buffer to 8 bytes per allowed pixel, as much as four 16-bit samples take.
	if (count == 0 || size <= 0 || size > BPrivate::pixel_limit() * 8)
		return false;
	std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
	if (buffer == NULL)
		return false;
	uint32_t rowsPerStrip = layout.height;
	TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
	rowsPerStrip = std::max<uint32_t>(1, std::min(rowsPerStrip, layout.height));
	uint32_t stripsPerPlane = (layout.height + rowsPerStrip - 1) / rowsPerStrip;
	for (uint32_t i = 0; i < count; i++) {
		tmsize_t got, wanted = size;
		if (tiled) {
			got = TIFFReadEncodedTile(tiff, i, buffer.get(), size);
		} else {
			// With separate planes the strips of each plane follow one another, so the row starts
			// over. For a height of 100 and 40 rows per strip there are 3 per plane: strip 2
			// starts at row 80 and holds 20 rows, and strip 3 is at row 0 again.
			uint32_t top = (i % stripsPerPlane) * rowsPerStrip;
			wanted = TIFFVStripSize(tiff, std::min(rowsPerStrip, layout.height - top));
			got = TIFFReadEncodedStrip(tiff, i, buffer.get(), size);
		}
		if (got < wanted)
			return false;
	}
	return true;
}

// Everything else, through libtiff's RGBA reader: whole picture at once, associated alpha.
// libtiff only flips a picture; one turned by a quarter is read as stored and turned here.
status_t readThroughRGBA(TIFF* tiff, const Layout& layout, BitsWriter* writer)
{
	char message[1024];
	if (!TIFFRGBAImageOK(tiff, message) || !everyChunkDecodes(tiff, layout))
		return B_ILLEGAL_DATA;
	color_space space = layout.alpha ? B_RGBA32 : B_RGB32;
	// Orientations from LEFTTOP up swap width and height; the lower ones are at most flips, which
	// libtiff handles.
	bool turned = layout.orientation >= ORIENTATION_LEFTTOP;
	std::unique_ptr<uint32_t[]> stored;
	uint8_t* image;
	if (turned) {
		stored.reset(new (std::nothrow) uint32_t[(size_t)layout.width * layout.height]);
		image = (uint8_t*)stored.get();
	} else {
		status_t status = writer->Begin((int32)layout.width, (int32)layout.height, space);
		if (status != B_OK)
			return status;
		image = writer->Image();
		// libtiff writes rows without gaps straight into the writer's image, so its rows must be
		// exactly 4 bytes per pixel.
		if (image != NULL && writer->BytesPerRow() != (int32)layout.width * 4)
			return B_ERROR;
	}
	if (image == NULL)
		return B_NO_MEMORY;
	// Pixels come as 32-bit words R | G << 8 | B << 16 | A << 24, rows packed.
	uint32_t* raster = (uint32_t*)image;
	// Asked for in its own orientation, the picture comes as stored.
	if (!TIFFReadRGBAImageOriented(tiff, layout.width, layout.height, raster,
	                               turned ? layout.orientation : ORIENTATION_TOPLEFT, 0))
		return B_ILLEGAL_DATA;
	size_t count = (size_t)layout.width * layout.height;
	// Converts in place: the word is taken out whole before its four bytes are overwritten in
	// native order.
	for (size_t i = 0; i < count; i++) {
		uint32_t p = raster[i];
		uint8_t r = (uint8_t)p, g = (uint8_t)(p >> 8), b = (uint8_t)(p >> 16),
		        a = (uint8_t)(p >> 24);
		if (layout.alpha) {
			r = unassociate(r, a);
			g = unassociate(g, a);
			b = unassociate(b, a);
		}
		uint8_t* out = image + i * 4;
		out[0] = b;
		out[1] = g;
		out[2] = r;
		out[3] = layout.alpha ? a : 255;
	}
	// The turned picture has no image in the writer yet; write_upright receives the stored pixels
	// with their size and orientation.
	if (turned)
		return write_upright(writer, layout.orientation, image, (int32)layout.width,
		                     (int32)layout.height, (size_t)layout.width * 4, space);
	return writer->CommitImage();
}

} // namespace

status_t tiff_identify(BPositionIO* source, translator_info* outInfo)
{
	// Reads from the current position and looks at nothing beyond these four bytes, so a damaged
	// TIFF is still identified and fails only in tiff_read.
	uint8_t header[4];
	ssize_t got = source->Read(header, sizeof(header));
	if (got < 0)
		return (status_t)got;
	// Classic TIFF (42) and BigTIFF (43), in either byte order.
	bool little = got == 4 && header[0] == 'I' && header[1] == 'I' && header[3] == 0 &&
	              (header[2] == 42 || header[2] == 43);
	bool big = got == 4 && header[0] == 'M' && header[1] == 'M' && header[2] == 0 &&
	           (header[3] == 42 || header[3] == 43);
	if (!little && !big)
		return B_NO_TRANSLATOR;
	BPrivate::set_translator_info(kTIFFFormats[0], outInfo);
	return B_OK;
}

status_t tiff_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	// The stream stays on the stack, so the TIFF that uses it must be closed before this function
	// returns.
	TIFFStream stream = {source, source->Position()};
	TIFF* tiff = open_tiff_stream(&stream, "r");
	if (tiff == NULL)
		return B_ILLEGAL_DATA;

	Layout layout;
	bool direct = readLayout(tiff, &layout);
	status_t status = BPrivate::check_pixel_limit(layout.width, layout.height);
	BitsWriter writer(destination);
	// Only the direct path begins the bitmap here; readThroughRGBA must first see whether the
	// picture is turned.
	if (status == B_OK && direct)
		status = writer.Begin((int32)layout.width, (int32)layout.height,
		                      layout.alpha ? B_RGBA32 : B_RGB32);
	if (status == B_OK)
		status =
		    direct ? readDirect(tiff, layout, &writer) : readThroughRGBA(tiff, layout, &writer);
	// Metadata is gathered only for a caller that passed a message, and only after the pixels were
	// read. It must happen before TIFFClose, which frees the tag data; putting it into the message
	// can wait until after.
	PictureMetadata metadata;
	if (status == B_OK && ioExtension != NULL)
		metadata = tiff_metadata(tiff, source, stream.base);
	TIFFClose(tiff);
	if (status == B_OK && ioExtension != NULL)
		status = metadata.ReplaceIn(ioExtension);
	return status;
}
