/*
 * Recognises WebP data and decodes it into a native bitmap. The file is read into memory whole,
 * and its size is checked against the pixel limit before decoding. Then one of three paths runs:
 * turned pictures go through a buffer, animations through the animation decoder, and other
 * pictures straight into the bitmap. Metadata is handed over only once the pixels have been
 * written.
 */
#include "WebPReader.h"

#include "WebPFormats.h"
#include "WebPMetadata.h"
#include "WebPSettings.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <ExifTags.h>
#include <Orientation.h>
#include <PixelLimit.h>
#include <ReaderSupport.h>

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

struct AnimationDecoderDelete {
	void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The first frame of an animation, composed on its canvas (which the caller checked).
status_t decodeFirstFrame(const uint8* data, size_t size, BitsWriter* writer)
{
	WebPAnimDecoderOptions options;
	if (!WebPAnimDecoderOptionsInit(&options))
		return B_ERROR;
	// Matches the byte order of the native rows, so they can be copied unchanged.
	options.color_mode = MODE_BGRA;
	options.use_threads = 0;
	WebPData input = {data, size};
	std::unique_ptr<WebPAnimDecoder, AnimationDecoderDelete> decoder(
	    WebPAnimDecoderNew(&input, &options));
	WebPAnimInfo info;
	// The row copies below take their length from the canvas and their count from the writer, so
	// both sizes must agree.
	if (decoder == NULL || !WebPAnimDecoderGetInfo(decoder.get(), &info) ||
	    (int32)info.canvas_width != writer->Width() ||
	    (int32)info.canvas_height != writer->Height())
		return B_ILLEGAL_DATA;
	uint8_t* canvas = NULL;
	int timestamp = 0;
	// The canvas belongs to the decoder and is valid only while the decoder lives, so it is copied
	// out here and not freed.
	if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || canvas == NULL)
		return B_ILLEGAL_DATA;
	size_t rowBytes = (size_t)info.canvas_width * 4;
	for (int32 y = 0; y < writer->Height(); y++) {
		uint8* row = writer->Row(y);
		if (row == NULL)
			return B_NO_MEMORY;
		// Canvas rows lie one after another without padding: at a width of 100, row 2 starts at
		// byte 800.
		memcpy(row, canvas + y * rowBytes, rowBytes);
		if (writer->CommitRow(y) != B_OK)
			return B_IO_ERROR;
	}
	return B_OK;
}

} // namespace

// Reads 16 bytes from the current position and does not seek back. A read error is passed on,
// while a shorter source is simply not a WebP file.
status_t webp_identify(BPositionIO* source, translator_info* outInfo)
{
	uint8 header[16];
	ssize_t got = source->Read(header, sizeof(header));
	if (got < 0)
		return (status_t)got;
	// "RIFF", size, "WEBP", then the first chunk: "VP8 ", "VP8L" or "VP8X".
	if (got < (ssize_t)sizeof(header) || memcmp(header, "RIFF", 4) != 0 ||
	    memcmp(header + 8, "WEBPVP8", 7) != 0)
		return B_NO_TRANSLATOR;
	BPrivate::set_translator_info(kWebPFormats[0], outInfo);
	return B_OK;
}

status_t webp_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	size_t size = 0;
	std::unique_ptr<uint8[]> data = BPrivate::read_rest_of_source(source, &size);
	if (data == NULL)
		return B_ILLEGAL_DATA;
	// Takes size, alpha and animation from the headers, without decoding pixels.
	WebPBitstreamFeatures features;
	if (WebPGetFeatures(data.get(), size, &features) != VP8_STATUS_OK)
		return B_ILLEGAL_DATA;
	// For an animation, the size of its canvas.
	if (BPrivate::check_pixel_limit(features.width, features.height) != B_OK)
		return B_ILLEGAL_DATA;

	PictureMetadata metadata = webp_metadata(data.get(), size);
	int32 orientation = 1;
	// 1 means already upright. Animations keep it, since their frame is composed on the canvas and
	// does not pass through the turning path.
	if (!features.has_animation && webp_settings().Value(kWebPOrientation, ioExtension) != 0)
		orientation = exif_orientation(metadata.exif.data(), metadata.exif.size());
	color_space space = features.has_alpha ? B_RGBA32 : B_RGB32;
	BitsWriter writer(destination);
	status_t status = B_OK;
	if (orientation != 1) {
		// Decoded as stored, then turned upright into the bitmap.
		size_t rowBytes = (size_t)features.width * 4;
		// A 4000 by 3000 picture has rows of 16,000 bytes and needs 48,000,000 here, besides the
		// bitmap itself.
		std::unique_ptr<uint8[]> stored(new (std::nothrow) uint8[rowBytes * features.height]);
		if (stored == NULL)
			return B_NO_MEMORY;
		if (WebPDecodeBGRAInto(data.get(), size, stored.get(), rowBytes * features.height,
		                       (int)rowBytes) == NULL)
			return B_ILLEGAL_DATA;
		// Takes the stored width and height and is given the writer before any Begin, unlike the
		// other two paths.
		status = write_upright(&writer, orientation, stored.get(), features.width, features.height,
		                       rowBytes, space);
		// Keeps the EXIF in step with the turned pixels; with the old orientation, a later reader
		// would turn them again.
		exif_make_upright(metadata.exif, orientation, features.width, features.height);
	} else if (features.has_animation) {
		// The plain decoding call refuses animations, so they need their own path.
		status = writer.Begin(features.width, features.height, space);
		if (status == B_OK)
			status = decodeFirstFrame(data.get(), size, &writer);
	} else {
		status = writer.Begin(features.width, features.height, space);
		// The decoder fills the bitmap in place, which saves a second buffer; CommitImage must
		// follow.
		uint8* image = status == B_OK ? writer.Image() : NULL;
		if (status == B_OK && image == NULL)
			return B_NO_MEMORY;
		// The writer's own row length is the stride, so padding at the end of a row would be
		// respected.
		size_t rowBytes = (size_t)writer.BytesPerRow();
		// B, G, R, A in memory: the native layout. Opaque pictures get an alpha of 255.
		if (status == B_OK && WebPDecodeBGRAInto(data.get(), size, image,
		                                         rowBytes * features.height, (int)rowBytes) == NULL)
			return B_ILLEGAL_DATA;
		if (status == B_OK)
			status = writer.CommitImage();
	}
	if (status != B_OK || ioExtension == NULL)
		return status;
	return metadata.ReplaceIn(ioExtension);
}
