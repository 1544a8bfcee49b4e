#include "AVIFReader.h"

#include "AVIFFormats.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <PixelLimit.h>

#include <avif/avif.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The rest of the source, when it is no larger than a picture at the pixel limit could be.
std::unique_ptr<uint8[]> readAll(BPositionIO* source, size_t* outSize)
{
	off_t start = source->Position();
	off_t end = source->Seek(0, SEEK_END);
	if (start < 0 || end < start || end - start > BPrivate::pixel_limit() * 4 + 65536)
		return NULL;
	size_t size = (size_t)(end - start);
	std::unique_ptr<uint8[]> data(new (std::nothrow) uint8[size + 1]);
	if (data == NULL || source->ReadAt(start, data.get(), size) != (ssize_t)size)
		return NULL;
	*outSize = size;
	return data;
}

struct DecoderDestroy {
	void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};

} // namespace

status_t avif_identify(BPositionIO* source, translator_info* outInfo)
{
	// The file type box: size, "ftyp", major brand, minor version, compatible brands.
	uint8 box[64];
	ssize_t got = source->Read(box, sizeof(box));
	if (got < 0)
		return (status_t)got;
	if (got < 16 || memcmp(box + 4, "ftyp", 4) != 0)
		return B_NO_TRANSLATOR;
	uint32 size = (uint32)box[0] << 24 | box[1] << 16 | box[2] << 8 | box[3];
	size_t end = std::min<size_t>(size, (size_t)got);
	bool avif = false;
	for (size_t at = 8; at + 4 <= end && !avif; at += at == 8 ? 8 : 4)
		avif = memcmp(box + at, "avif", 4) == 0 || memcmp(box + at, "avis", 4) == 0;
	if (!avif)
		return B_NO_TRANSLATOR;
	const translation_format& format = kAVIFFormats[0];
	outInfo->type = format.type;
	outInfo->group = format.group;
	outInfo->quality = format.quality;
	outInfo->capability = format.capability;
	snprintf(outInfo->name, sizeof(outInfo->name), "%s", format.name);
	snprintf(outInfo->MIME, sizeof(outInfo->MIME), "%s", format.MIME);
	return B_OK;
}

status_t avif_read(BPositionIO* source, BPositionIO* destination)
{
	size_t size = 0;
	std::unique_ptr<uint8[]> data = readAll(source, &size);
	if (data == NULL)
		return B_ILLEGAL_DATA;
	std::unique_ptr<avifDecoder, DecoderDestroy> decoder(avifDecoderCreate());
	if (decoder == NULL)
		return B_NO_MEMORY;
	// libavif refuses pictures above its own limit before it allocates; ours may be lower.
	int64 limit = std::min<int64>(BPrivate::pixel_limit(), decoder->imageSizeLimit);
	decoder->imageSizeLimit = (uint32_t)limit;
	decoder->maxThreads = 1;
	decoder->ignoreExif = AVIF_TRUE;
	decoder->ignoreXMP = AVIF_TRUE;
	if (avifDecoderSetIOMemory(decoder.get(), data.get(), size) != AVIF_RESULT_OK ||
	    avifDecoderParse(decoder.get()) != AVIF_RESULT_OK)
		return B_ILLEGAL_DATA;
	const avifImage* image = decoder->image;
	if (BPrivate::check_pixel_limit(image->width, image->height) != B_OK)
		return B_ILLEGAL_DATA;
	if (avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK)
		return B_ILLEGAL_DATA;
	image = decoder->image;
	if (BPrivate::check_pixel_limit(image->width, image->height) != B_OK)
		return B_ILLEGAL_DATA;

	bool alpha = image->alphaPlane != NULL;
	BitsWriter writer(destination);
	status_t status =
	    writer.Begin((int32)image->width, (int32)image->height, alpha ? B_RGBA32 : B_RGB32);
	if (status != B_OK)
		return status;
	avifRGBImage rgb;
	avifRGBImageSetDefaults(&rgb, image);
	rgb.format = AVIF_RGB_FORMAT_BGRA;
	rgb.depth = 8;
	rgb.pixels = writer.Image();
	rgb.rowBytes = (uint32_t)writer.BytesPerRow();
	if (rgb.pixels == NULL)
		return B_NO_MEMORY;
	// Opaque pictures get an alpha of 255.
	if (avifImageYUVToRGB(image, &rgb) != AVIF_RESULT_OK)
		return B_ILLEGAL_DATA;
	return writer.CommitImage();
}
