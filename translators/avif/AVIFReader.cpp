#include "AVIFReader.h"

#include "AVIFFormats.h"
#include "AVIFLibrary.h"
#include "AVIFMetadata.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <ExifTags.h>
#include <Orientation.h>
#include <PixelLimit.h>
#include <ReaderSupport.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

struct DecoderDestroy {
	void operator()(avifDecoder* decoder) const { libavif().avifDecoderDestroy(decoder); }
};

// The EXIF orientation (1 … 8) that the picture's rotation and mirroring (irot, imir; the
// rotation comes first) amount to: 1 when it has neither.
int32 transformOrientation(const avifImage* image)
{
	int angle = (image->transformFlags & AVIF_TRANSFORM_IROT) != 0 ? image->irot.angle & 3 : 0;
	int mirror = (image->transformFlags & AVIF_TRANSFORM_IMIR) != 0 ? 1 + (image->imir.mode & 1) : 0;
	// By quarters turned anti-clockwise; then no mirroring, top to bottom, left to right.
	static const int32 kOrientations[4][3] = {{1, 4, 2}, {8, 5, 7}, {3, 2, 4}, {6, 7, 5}};
	return kOrientations[angle][mirror];
}

} // namespace

status_t avif_identify(BPositionIO* source, translator_info* outInfo)
{
	std::vector<std::string> brands;
	status_t status = BPrivate::read_file_type_brands(source, &brands);
	if (status != B_OK)
		return status;
	bool avif = false;
	for (const std::string& brand : brands)
		avif = avif || brand == "avif" || brand == "avis";
	if (!avif)
		return B_NO_TRANSLATOR;
	BPrivate::set_translator_info(kAVIFFormats[0], outInfo);
	return B_OK;
}

status_t avif_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	if (libavif().Check() != B_OK)
		return libavif().Status();
	size_t size = 0;
	std::unique_ptr<uint8[]> data = BPrivate::read_rest_of_source(source, &size);
	if (data == NULL)
		return B_ILLEGAL_DATA;
	std::unique_ptr<avifDecoder, DecoderDestroy> decoder(libavif().avifDecoderCreate());
	if (decoder == NULL)
		return B_NO_MEMORY;
	// libavif refuses pictures above its own limit before it allocates; ours may be lower.
	int64 limit = std::min<int64>(BPrivate::pixel_limit(), decoder->imageSizeLimit);
	decoder->imageSizeLimit = (uint32_t)limit;
	decoder->maxThreads = 1;
	decoder->ignoreExif = ioExtension == NULL ? AVIF_TRUE : AVIF_FALSE;
	decoder->ignoreXMP = ioExtension == NULL ? AVIF_TRUE : AVIF_FALSE;
	if (libavif().avifDecoderSetIOMemory(decoder.get(), data.get(), size) != AVIF_RESULT_OK ||
	    libavif().avifDecoderParse(decoder.get()) != AVIF_RESULT_OK)
		return B_ILLEGAL_DATA;
	const avifImage* image = decoder->image;
	if (BPrivate::check_pixel_limit(image->width, image->height) != B_OK)
		return B_ILLEGAL_DATA;
	if (libavif().avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK)
		return B_ILLEGAL_DATA;
	image = decoder->image;
	if (BPrivate::check_pixel_limit(image->width, image->height) != B_OK)
		return B_ILLEGAL_DATA;

	bool alpha = image->alphaPlane != NULL;
	color_space space = alpha ? B_RGBA32 : B_RGB32;
	int32 orientation = transformOrientation(image);
	BitsWriter writer(destination);
	// A turned or mirrored picture is converted as stored, then turned as it is shown.
	std::unique_ptr<uint8[]> stored;
	avifRGBImage rgb;
	libavif().avifRGBImageSetDefaults(&rgb, image);
	rgb.format = AVIF_RGB_FORMAT_BGRA;
	rgb.depth = 8;
	if (orientation != 1) {
		rgb.rowBytes = image->width * 4;
		stored.reset(new (std::nothrow) uint8[(size_t)rgb.rowBytes * image->height]);
		rgb.pixels = stored.get();
	} else {
		status_t status = writer.Begin((int32)image->width, (int32)image->height, space);
		if (status != B_OK)
			return status;
		rgb.pixels = writer.Image();
		rgb.rowBytes = (uint32_t)writer.BytesPerRow();
	}
	if (rgb.pixels == NULL)
		return B_NO_MEMORY;
	// Opaque pictures get an alpha of 255.
	if (libavif().avifImageYUVToRGB(image, &rgb) != AVIF_RESULT_OK)
		return B_ILLEGAL_DATA;
	status_t status = orientation != 1
	                      ? write_upright(&writer, orientation, rgb.pixels, (int32)image->width,
	                                      (int32)image->height, rgb.rowBytes, space)
	                      : writer.CommitImage();
	if (status != B_OK || ioExtension == NULL)
		return status;
	PictureMetadata metadata = avif_metadata(image);
	// Its EXIF then speaks of the picture as shown.
	exif_make_upright(metadata.exif, orientation, image->width, image->height);
	return metadata.ReplaceIn(ioExtension);
}
