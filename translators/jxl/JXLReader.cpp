#include "JXLReader.h"

#include "JXLFormats.h"
#include "JXLLibrary.h"
#include "JXLMetadataReader.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <PixelLimit.h>
#include <ReaderSupport.h>

#include <cstring>
#include <memory>
#include <utility>

namespace {

struct DecoderDestroy {
	void operator()(JxlDecoder* decoder) const { libjxl().JxlDecoderDestroy(decoder); }
};

// RGBA rows, as the decoder writes them, become BGRA in place.
void SwapRedAndBlue(uint8* bits, int32 width, int32 height, int32 bytesPerRow)
{
	for (int32 y = 0; y < height; y++) {
		uint8* pixel = bits + (size_t)y * bytesPerRow;
		for (int32 x = 0; x < width; x++, pixel += 4)
			std::swap(pixel[0], pixel[2]);
	}
}

// A bare codestream's first bytes and the container's signature box: checked here, so that
// telling a file's type needs no libjxl.
const uint8 kCodestream[] = {0xff, 0x0a};
const uint8 kContainer[] = {0, 0, 0, 0x0c, 'J', 'X', 'L', ' ', 0x0d, 0x0a, 0x87, 0x0a};

bool StartsWith(const uint8* data, ssize_t size, const uint8* signature, size_t length)
{
	return size >= (ssize_t)length && memcmp(data, signature, length) == 0;
}

} // namespace

status_t jxl_identify(BPositionIO* source, translator_info* outInfo)
{
	uint8 start[16];
	ssize_t got = source->Read(start, sizeof(start));
	if (got < 0)
		return (status_t)got;
	if (!StartsWith(start, got, kCodestream, sizeof(kCodestream)) &&
	    !StartsWith(start, got, kContainer, sizeof(kContainer)))
		return B_NO_TRANSLATOR;
	BPrivate::set_translator_info(kJXLFormats[0], outInfo);
	return B_OK;
}

status_t jxl_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	if (libjxl().Check() != B_OK)
		return libjxl().Status();
	size_t size = 0;
	std::unique_ptr<uint8[]> data = BPrivate::read_rest_of_source(source, &size);
	if (data == NULL)
		return B_ILLEGAL_DATA;
	std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(libjxl().JxlDecoderCreate(NULL));
	if (decoder == NULL)
		return B_NO_MEMORY;
	JXLMetadataReader metadata(decoder.get());
	int events = JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE;
	if (ioExtension != NULL)
		events |= JXLMetadataReader::Events();
	if (libjxl().JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS ||
	    libjxl().JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
	    libjxl().JxlDecoderSetInput(decoder.get(), data.get(), size) != JXL_DEC_SUCCESS)
		return B_ERROR;
	libjxl().JxlDecoderCloseInput(decoder.get());

	BitsWriter writer(destination);
	JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
	int32 width = 0, height = 0;
	bool decoded = false;
	for (;;) {
		status_t status = B_OK;
		switch (libjxl().JxlDecoderProcessInput(decoder.get())) {
		case JXL_DEC_BASIC_INFO: {
			JxlBasicInfo info;
			if (libjxl().JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS ||
			    BPrivate::check_pixel_limit(info.xsize, info.ysize) != B_OK)
				return B_ILLEGAL_DATA;
			// Orientations 5 to 8 turn the picture by a quarter.
			bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
			width = (int32)(turned ? info.ysize : info.xsize);
			height = (int32)(turned ? info.xsize : info.ysize);
			status = writer.Begin(width, height, info.alpha_bits > 0 ? B_RGBA32 : B_RGB32);
			format.align = (size_t)writer.BytesPerRow();
			break;
		}
		case JXL_DEC_COLOR_ENCODING:
			metadata.ColourEncoding();
			break;
		case JXL_DEC_BOX:
			status = metadata.BoxStarts();
			break;
		case JXL_DEC_BOX_NEED_MORE_OUTPUT:
			status = metadata.BoxNeedsMore();
			break;
		case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
			// A second frame: the picture is complete, and what metadata came so far goes.
			if (decoded)
				return metadata.Finish().ReplaceIn(ioExtension);
			size_t needed = 0;
			uint8* bits = width > 0 ? writer.Image() : NULL;
			if (bits == NULL)
				return width > 0 ? B_NO_MEMORY : B_ILLEGAL_DATA;
			if (libjxl().JxlDecoderImageOutBufferSize(decoder.get(), &format, &needed) !=
			        JXL_DEC_SUCCESS ||
			    needed > (size_t)writer.BytesPerRow() * height ||
			    libjxl().JxlDecoderSetImageOutBuffer(decoder.get(), &format, bits, needed) !=
			        JXL_DEC_SUCCESS)
				return B_ILLEGAL_DATA;
			break;
		}
		case JXL_DEC_FULL_IMAGE:
			// The first frame is the picture; an animation's others are left.
			decoded = true;
			SwapRedAndBlue(writer.Image(), width, height, writer.BytesPerRow());
			status = writer.CommitImage();
			// Metadata boxes may follow the picture.
			if (status != B_OK || ioExtension == NULL)
				return status;
			break;
		case JXL_DEC_SUCCESS:
			if (!decoded)
				return B_ILLEGAL_DATA;
			return metadata.Finish().ReplaceIn(ioExtension);
		default:
			// An error, or input that ends before the first frame does. Past the picture, only
			// the metadata that follows it is lost.
			return decoded ? metadata.Finish().ReplaceIn(ioExtension) : B_ILLEGAL_DATA;
		}
		if (status != B_OK)
			return status;
	}
}
