/*
 * Encodes a native bitmap as WebP. The rows are first gathered into one ARGB picture, since the
 * encoder needs the whole image at once. Without metadata the encoder writes straight to the
 * destination through a callback; otherwise it writes to memory and the muxer adds the chunks.
 */
#include "WebPWriter.h"

#include "WebPMetadata.h"
#include "WebPSettings.h"

#include <BitsReader.h>
#include <CpuCount.h>
#include <DataIO.h>
#include <WriterMetadata.h>

#include <webp/encode.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

const int kMaxSide = WEBP_MAX_DIMENSION;

struct PictureFree {
	void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};

// The encoder takes 0 as a failed write and stops, so a short write ends the encoding.
int writeOut(const uint8_t* data, size_t size, const WebPPicture* picture)
{
	BPositionIO* destination = (BPositionIO*)picture->custom_ptr;
	return destination->Write(data, size) == (ssize_t)size;
}

} // namespace

status_t webp_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	int32 width = reader.Width(), height = reader.Height();
	// WebP cannot store a longer side, so this is refused before the picture is allocated.
	if (width > kMaxSide || height > kMaxSide)
		return B_NOT_SUPPORTED;
	std::vector<int32> settings = webp_settings().Snapshot(ioExtension);
	WriterMetadata metadata(ioExtension, settings[kWebPKeepMetadata] != 0);
	metadata.Prepare(
	    &reader, WriterMetadata::kExif | WriterMetadata::kXmp | WriterMetadata::kProfile, false);
	bool embeds =
	    !metadata.Exif().empty() || !metadata.Xmp().empty() || !metadata.Profile().empty();

	WebPConfig config;
	if (!WebPConfigInit(&config))
		return B_ERROR;
	config.lossless = settings[kWebPLossless];
	// For lossless pictures libwebp takes this as compression effort, not as loss of detail.
	config.quality = (float)settings[kWebPQuality];
	// Lossless means every colour, even under clear alpha.
	config.exact = config.lossless;
	// The encoder runs its analysis beside the coding when it may use a thread more.
	config.thread_level = BPrivate::usable_cpu_count() > 1 ? 1 : 0;

	WebPPicture picture;
	if (!WebPPictureInit(&picture))
		return B_ERROR;
	// Frees the picture's buffers on each return below, but not the struct, which is on the stack.
	std::unique_ptr<WebPPicture, PictureFree> owner(&picture);
	// Must be set before WebPPictureAlloc, which otherwise allocates YUV planes and no argb
	// buffer.
	picture.use_argb = 1;
	picture.width = width;
	picture.height = height;
	if (!WebPPictureAlloc(&picture))
		return B_NO_MEMORY;

	// ARGB words hold B, G, R, A in memory on little-endian machines: the rows' own layout.
	bool alpha = reader.HasAlpha();
	for (int32 y = 0; y < height; y++) {
		const uint8* row = reader.Row(y);
		if (row == NULL)
			return B_ILLEGAL_DATA;
		// argb_stride counts pixels, not bytes, which suits the uint32_t pointer.
		uint32_t* out = picture.argb + (size_t)y * picture.argb_stride;
		for (int32 x = 0; x < width; x++, row += 4) {
			// Without alpha the fourth byte is ignored and the pixel made opaque.
			uint32_t a = alpha ? row[3] : 255;
			// B 10, G 20, R 30 with alpha 255 give 0xFF1E140A.
			out[x] = a << 24 | (uint32_t)row[2] << 16 | (uint32_t)row[1] << 8 | row[0];
		}
	}

	if (!embeds) {
		picture.writer = writeOut;
		picture.custom_ptr = destination;
		if (!WebPEncode(&config, &picture))
			return picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ? B_NO_MEMORY : B_IO_ERROR;
		return B_OK;
	}
	// The metadata chunks go around the encoded picture, so it is encoded in memory first.
	WebPMemoryWriter memory;
	WebPMemoryWriterInit(&memory);
	picture.writer = WebPMemoryWrite;
	picture.custom_ptr = &memory;
	if (!WebPEncode(&config, &picture)) {
		// The memory writer's buffer is not covered by owner, so each way out clears it.
		WebPMemoryWriterClear(&memory);
		return picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ? B_NO_MEMORY : B_IO_ERROR;
	}
	// The muxer only refers to the encoded bytes, so they are released after this call.
	status = webp_write_with_metadata(memory.mem, memory.size, metadata, destination);
	WebPMemoryWriterClear(&memory);
	return status;
}
