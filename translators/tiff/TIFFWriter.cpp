/*
 * Turns a native bitmap into a TIFF, one row at a time. The reader's header and the settings
 * decide the sample count, compression and metadata, which become tags before the first row is
 * written. Without EXIF the file goes straight to the destination; with it, the file is finished
 * in memory, extended and then copied out.
 */
#include "TIFFWriter.h"

#include "TIFFMetadata.h"
#include "TIFFSettings.h"
#include "TIFFStream.h"

#include <BitsReader.h>
#include <DataIO.h>
#include <WriterMetadata.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// A setting other than LZW or Deflate gives an uncompressed file.
uint16_t compressionTag(int32 setting)
{
	switch (setting) {
	case kTIFFLZW:
		return COMPRESSION_LZW;
	case kTIFFDeflate:
		return COMPRESSION_ADOBE_DEFLATE;
	}
	return COMPRESSION_NONE;
}

status_t writeRows(TIFF* tiff, BitsReader* reader, uint16_t samples)
{
	int32 width = reader->Width();
	std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[(size_t)width * samples]);
	if (row == NULL)
		return B_NO_MEMORY;
	for (int32 y = 0; y < reader->Height(); y++) {
		const uint8_t* in = samples == 1 ? reader->GrayRow(y) : reader->Row(y);
		if (in == NULL)
			return B_ILLEGAL_DATA;
		uint8_t* out = row.get();
		if (samples == 1) {
			// libtiff's horizontal predictor changes the row it is given, so the reader's own row
			// is not passed on.
			memcpy(out, in, (size_t)width);
		} else {
			// B, G, R, A to R, G, B (and A).
			for (int32 x = 0; x < width; x++, in += 4, out += samples) {
				// Bytes 10, 20, 30, 255 become 30, 20, 10, and the 255 follows only with four
				// samples.
				out[0] = in[2];
				out[1] = in[1];
				out[2] = in[0];
				if (samples == 4)
					out[3] = in[3];
			}
		}
		if (TIFFWriteScanline(tiff, row.get(), (uint32_t)y, 0) < 0)
			return B_IO_ERROR;
	}
	return B_OK;
}

} // namespace

status_t tiff_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	std::vector<int32> settings = tiff_settings().Snapshot(ioExtension);
	int32 compression = settings[kTIFFCompression];

	WriterMetadata metadata(ioExtension, settings[kTIFFKeepMetadata] != 0);
	metadata.AcceptGrayPixels(&reader);
	// Grey is tested first, so a bitmap that counts as grey is written without alpha.
	uint16_t samples = reader.IsGray() ? 1 : reader.HasAlpha() ? 4 : 3;
	metadata.Prepare(&reader,
	                 WriterMetadata::kExif | WriterMetadata::kXmp | WriterMetadata::kIptc |
	                     WriterMetadata::kProfile,
	                 samples == 1);
	// EXIF is added to the finished file, which needs reading back: the file is made in memory
	// then, as destinations may be write-only.
	BMallocIO memory;
	bool exif = !metadata.Exif().empty();
	BPositionIO* output = exif ? &memory : destination;
	// The current position becomes offset 0 of the TIFF, so the picture may start in the middle of
	// a stream.
	TIFFStream stream = {output, output->Position()};
	TIFF* tiff = open_tiff_stream(&stream, "w");
	if (tiff == NULL)
		return B_IO_ERROR;

	TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, (uint32_t)reader.Width());
	TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, (uint32_t)reader.Height());
	TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
	TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
	TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
	TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
	             samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
	TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
	if (samples == 4) {
		// Unassociated, because writeRows copies the colours without multiplying them by alpha.
		uint16_t extra = EXTRASAMPLE_UNASSALPHA;
		TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
	}
	uint16_t tag = compressionTag(compression);
	TIFFSetField(tiff, TIFFTAG_COMPRESSION, tag);
	// The predictor tag belongs to the LZW and Deflate codecs, so it can be set only after the
	// compression tag has chosen one.
	if (tag != COMPRESSION_NONE)
		TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
	// The default strip size is worked out from the row size and the codec, so the size, sample
	// and compression tags must come first.
	TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
	tiff_set_metadata(tiff, metadata);

	status = writeRows(tiff, &reader, samples);
	// Written explicitly because TIFFClose returns nothing and could not report a failure.
	if (status == B_OK && !TIFFWriteDirectory(tiff))
		status = B_IO_ERROR;
	// Closes on failure too, and before the EXIF step, which needs the finished file in memory.
	TIFFClose(tiff);
	if (status != B_OK || !exif)
		return status;
	status = tiff_add_exif(&memory, 0, metadata.Exif());
	// A short write counts as a failure.
	if (status == B_OK && destination->Write(memory.Buffer(), memory.BufferLength()) !=
	                          (ssize_t)memory.BufferLength())
		status = B_IO_ERROR;
	return status;
}
