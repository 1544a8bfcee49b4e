/*
 * Encodes a native bitmap as a single AVIF picture. The rows are gathered into one BGRA buffer,
 * converted to 4:4:4 YUV planes and compressed in memory; the destination is written only once, at
 * the end, so an earlier failure leaves it untouched.
 */
#include "AVIFWriter.h"

#include "AVIFConversion.h"
#include "AVIFLibrary.h"
#include "AVIFMetadata.h"
#include "AVIFSettings.h"

#include <BitsReader.h>
#include <CpuCount.h>
#include <DataIO.h>
#include <WriterMetadata.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// unique_ptr skips its deleter for null, so this runs only for an image that the loaded library
// created.
struct ImageDestroy {
	void operator()(avifImage* image) const { libavif().avifImageDestroy(image); }
};

struct EncoderDestroy {
	void operator()(avifEncoder* encoder) const { libavif().avifEncoderDestroy(encoder); }
};

// Quality 0 … 100 onto the encoder's quantizer, 63 … 0.
int quantizerFor(int32 quality)
{
	// Adding 50 rounds to the nearest step: quality 60 gives (40 * 63 + 50) / 100 = 25, quality
	// 100 gives 0 and quality 0 gives 63.
	return (int)((100 - quality) * AVIF_QUANTIZER_WORST_QUALITY + 50) / 100;
}

} // namespace

status_t avif_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	// The table's functions may be called only after this check has succeeded.
	if (libavif().Check() != B_OK)
		return libavif().Status();
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	std::vector<int32> settings = avif_settings().Snapshot(ioExtension);
	WriterMetadata metadata(ioExtension, settings[kAVIFKeepMetadata] != 0);
	metadata.Prepare(
	    &reader, WriterMetadata::kExif | WriterMetadata::kXmp | WriterMetadata::kProfile, false);
	int32 width = reader.Width(), height = reader.Height();
	bool lossless = settings[kAVIFQuality] == 100;
	bool alpha = reader.HasAlpha();

	std::unique_ptr<avifImage, ImageDestroy> image(
	    libavif().avifImageCreate((uint32_t)width, (uint32_t)height, 8, AVIF_PIXEL_FORMAT_YUV444));
	if (image == NULL)
		return B_NO_MEMORY;
	// Lossless output needs full range, unreduced chroma and the identity matrix together: the
	// planes then carry the RGB values themselves, with no rounding from a colour transform.
	image->yuvRange = AVIF_RANGE_FULL;
	if (lossless)
		image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;

	// The cast makes the product a size_t; 30000 x 20000 pixels need 2.4 billion bytes, too many
	// for int32.
	std::unique_ptr<uint8[]> pixels(new (std::nothrow) uint8[(size_t)width * height * 4]);
	if (pixels == NULL)
		return B_NO_MEMORY;
	for (int32 y = 0; y < height; y++) {
		const uint8* row = reader.Row(y);
		if (row == NULL)
			return B_ILLEGAL_DATA;
		memcpy(pixels.get() + (size_t)y * width * 4, row, (size_t)width * 4);
	}
	avifRGBImage rgb;
	libavif().avifRGBImageSetDefaults(&rgb, image.get());
	rgb.format = AVIF_RGB_FORMAT_BGRA;
	rgb.depth = 8;
	// A bitmap without alpha still has four bytes per pixel, and this marks the fourth as
	// meaningless.
	rgb.ignoreAlpha = alpha ? AVIF_FALSE : AVIF_TRUE;
	rgb.pixels = pixels.get();
	rgb.rowBytes = (uint32_t)width * 4;
	if (avif_rgb_to_yuv(image.get(), rgb) != AVIF_RESULT_OK)
		return B_ERROR;
	// The planes now hold the picture, so the copy is freed before the encoder needs memory of its
	// own.
	pixels.reset();
	avif_set_metadata(image.get(), metadata);

	std::unique_ptr<avifEncoder, EncoderDestroy> encoder(libavif().avifEncoderCreate());
	if (encoder == NULL)
		return B_NO_MEMORY;
	int quantizer = quantizerFor(settings[kAVIFQuality]);
	// Equal limits pin the quantizer, leaving the encoder no room to vary it.
	encoder->minQuantizer = encoder->maxQuantizer = quantizer;
	encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer;
	encoder->speed = settings[kAVIFSpeed];
	encoder->maxThreads = BPrivate::usable_cpu_count();

	avifRWData output = AVIF_DATA_EMPTY;
	if (libavif().avifEncoderWrite(encoder.get(), image.get(), &output) != AVIF_RESULT_OK)
		return B_ERROR;
	ssize_t written = destination->Write(output.data, output.size);
	// Compared before the free below, which resets output.size; a short write counts as an error
	// too.
	status = written == (ssize_t)output.size ? B_OK : B_IO_ERROR;
	libavif().avifRWDataFree(&output);
	return status;
}
