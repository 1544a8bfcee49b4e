#include "PNGFastDecoder.h"

#include "PNGChunks.h"
#include "PNGDestination.h"
#include "PNGRowConverter.h"
#include "PNGRowFilters.h"
#include "PNGSettings.h"
#include "PNGSizeCheck.h"

#include <DataIO.h>
#include <ExifTags.h>
#include <ReaderSupport.h>

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

struct DecompressorDeleter {
	void operator()(libdeflate_decompressor* decompressor) const
	{
		libdeflate_free_decompressor(decompressor);
	}
};

// Inflates the pixel data into the filtered rows, each with its filter type byte. False when the
// data does not fill them exactly (libpng reads some such streams with a warning: they are left
// to it) or, with *noMemory, when there is no memory.
bool inflatePixels(const PNGBlock& pixels, uint8* rows, size_t size, bool* noMemory)
{
	std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
	    libdeflate_alloc_decompressor());
	if (decompressor == NULL) {
		*noMemory = true;
		return false;
	}
	size_t used = 0;
	return libdeflate_zlib_decompress_ex(decompressor.get(), pixels.data, pixels.length, rows, size,
	                                     &used, NULL) == LIBDEFLATE_SUCCESS &&
	       used == pixels.length;
}

// Where the filtered rows are inflated: at the end of the picture's own memory when they fit
// there (the converted rows, 4 bytes a pixel, never overtake the rows still to be read), in a
// buffer of their own otherwise.
struct FilteredRows {
	uint8* rows = NULL;
	std::unique_ptr<uint8[]> buffer;
	uint8* picture = NULL; // the picture's memory, when the rows are in it
	size_t pictureRowBytes = 0;
};

status_t placeRows(const PNGHeader& header, PNGDestination* output, FilteredRows* place)
{
	size_t stride = header.RowBytes() + 1;
	size_t size = stride * header.height;
	if (stride <= (size_t)header.width * 4) {
		place->picture = output->Image(&place->pictureRowBytes);
		if (place->picture != NULL && place->pictureRowBytes >= stride) {
			place->rows = place->picture + place->pictureRowBytes * header.height - size;
			return B_OK;
		}
		place->picture = NULL;
	}
	place->buffer.reset(new (std::nothrow) uint8[size]);
	place->rows = place->buffer.get();
	return place->rows != NULL ? B_OK : B_NO_MEMORY;
}

status_t writeRows(const PNGChunks& chunks, const FilteredRows& place, PNGDestination* output)
{
	const PNGHeader& header = chunks.header;
	size_t rowBytes = header.RowBytes();
	uint32 bytesPerPixel = std::max<uint32>(1, header.BitsPerPixel() / 8);
	std::unique_ptr<uint8[]> rowMemory(new (std::nothrow) uint8[2 * rowBytes]());
	if (rowMemory == NULL)
		return B_NO_MEMORY;
	uint8* row = rowMemory.get();
	uint8* above = row + rowBytes; // zeros above the first row
	PNGRowConverter converter(chunks);
	for (uint32 y = 0; y < header.height; y++) {
		const uint8* filtered = place.rows + (size_t)y * (rowBytes + 1);
		memcpy(row, filtered + 1, rowBytes);
		if (!png_unfilter_row(filtered[0], row, above, rowBytes, bytesPerPixel))
			return B_ILLEGAL_DATA;
		uint8* out = place.picture != NULL ? place.picture + (size_t)y * place.pictureRowBytes
		                                   : output->Row(y);
		if (out == NULL)
			return B_NO_MEMORY;
		converter.Convert(row, out);
		if (place.picture == NULL && output->CommitRow(y) != B_OK)
			return B_IO_ERROR;
		std::swap(row, above);
	}
	return output->Finish();
}

enum class Outcome { kDecoded, kLeftToLibpng };

// The steps of png_fast_read; the caller rewinds the source when the file is left to libpng.
Outcome decode(BPositionIO* source, off_t start, BMessage* ioExtension, PNGDestination* output,
               status_t* status)
{
	// The header's size is checked before the file is read into memory. Files left to libpng
	// are read and walked too, so that damaged ones never reach it.
	uint8 head[33];
	PNGHeader header;
	if (source->Read(head, sizeof(head)) != (ssize_t)sizeof(head))
		return Outcome::kLeftToLibpng;
	PNGVerdict verdict = png_read_header(head, sizeof(head), &header);
	off_t fileSize = -1;
	if (source->GetSize(&fileSize) == B_OK)
		fileSize -= start;
	else
		fileSize = -1;
	if (verdict == PNGVerdict::kDamaged ||
	    (verdict == PNGVerdict::kReadable &&
	     png_check_size(header.width, header.height, header.BitsPerPixel(), fileSize) != B_OK)) {
		*status = B_ILLEGAL_DATA;
		return Outcome::kDecoded;
	}

	size_t size = 0;
	if (source->Seek(start, SEEK_SET) != start)
		return Outcome::kLeftToLibpng;
	std::unique_ptr<uint8[]> file = BPrivate::read_rest_of_source(source, &size);
	if (file == NULL)
		return Outcome::kLeftToLibpng;
	PNGChunks chunks;
	verdict = png_walk_chunks(file.get(), size, ioExtension != NULL, &chunks);
	if (verdict == PNGVerdict::kUnsupported)
		return Outcome::kLeftToLibpng;
	if (verdict == PNGVerdict::kDamaged) {
		*status = B_ILLEGAL_DATA;
		return Outcome::kDecoded;
	}

	// Only an eXIf chunk before the pixels can turn the picture; one after them stays as it is.
	int32 orientation = 1;
	if (chunks.exifBeforePixels && png_settings().Value(kPNGOrientation, ioExtension) != 0)
		orientation = exif_orientation(chunks.exif.data, chunks.exif.length);
	PictureMetadata metadata;
	if (ioExtension != NULL) {
		metadata.exif.assign(chunks.exif.data, chunks.exif.data + chunks.exif.length);
		metadata.xmp.assign(chunks.xmp.data, chunks.xmp.data + chunks.xmp.length);
	}

	*status = output->Begin(header.width, header.height,
	                        (header.colorType & 4) != 0 || chunks.hasTransparency, orientation);
	FilteredRows place;
	if (*status == B_OK)
		*status = placeRows(header, output, &place);
	if (*status != B_OK)
		return Outcome::kDecoded;
	bool noMemory = false;
	size_t rowsSize = (header.RowBytes() + 1) * header.height;
	if (!inflatePixels(chunks.pixels, place.rows, rowsSize, &noMemory)) {
		if (!noMemory)
			return Outcome::kLeftToLibpng;
		*status = B_NO_MEMORY;
		return Outcome::kDecoded;
	}
	file.reset();
	*status = writeRows(chunks, place, output);
	if (*status == B_OK)
		*status = output->HandOver(&metadata, ioExtension);
	return Outcome::kDecoded;
}

} // namespace

bool png_fast_read(BPositionIO* source, BMessage* ioExtension, PNGDestination* output,
                   status_t* status)
{
	off_t start = source->Position();
	if (start < 0)
		return false;
	if (decode(source, start, ioExtension, output, status) == Outcome::kDecoded)
		return true;
	source->Seek(start, SEEK_SET);
	return false;
}
