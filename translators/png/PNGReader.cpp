#include "PNGReader.h"

#include "PNGDestination.h"
#include "PNGFastDecoder.h"
#include "PNGFormats.h"
#include "PNGMetadata.h"
#include "PNGSettings.h"
#include "PNGSizeCheck.h"

#include <DataIO.h>
#include <ReaderSupport.h>

#include <png.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

struct ReadContext {
	BPositionIO* source;
	PNGDestination* output;
	png_bytep* rows; // every row of the picture, for interlaced pictures
	off_t fileSize;  // -1 when unknown
};

void pngError(png_structp png, png_const_charp)
{
	png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep data, size_t length)
{
	ReadContext* context = (ReadContext*)png_get_io_ptr(png);
	ssize_t got = context->source->Read(data, length);
	if (got < 0 || (size_t)got != length)
		png_error(png, "truncated");
}

// Everything that can jump back here is C: no object with a destructor lives in this frame.
// Interlaced pictures need every row at once; the caller sizes context->rows after the header
// has been checked, so this runs in two steps: 1 reads the header, 2 the pixels.
status_t decode(png_structp png, png_infop info, ReadContext* context, int step, png_uint_32* width,
                png_uint_32* height, int* passes, bool* alpha)
{
	if (setjmp(png_jmpbuf(png)))
		return B_ILLEGAL_DATA;

	if (step == 1) {
		png_set_read_fn(png, context, pngRead);
		// Our own limit is checked below; libpng's default of 1,000,000 would refuse less.
		png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
		png_read_info(png, info);
		int depth, colorType, interlace;
		png_get_IHDR(png, info, width, height, &depth, &colorType, &interlace, NULL, NULL);
		if (png_check_size(*width, *height, depth * png_get_channels(png, info),
		                   context->fileSize) != B_OK)
			return B_ILLEGAL_DATA;

		*alpha =
		    (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
		png_set_expand(png); // palette to RGB, grey below 8 bits to 8, tRNS to alpha
		png_set_scale_16(png);
		if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
			png_set_gray_to_rgb(png);
		png_set_bgr(png);
		if (!*alpha)
			png_set_filler(png, 0xff, PNG_FILLER_AFTER);
		*passes = png_set_interlace_handling(png);
		png_read_update_info(png, info);
		if (png_get_rowbytes(png, info) != (size_t)*width * 4)
			return B_ILLEGAL_DATA;
		return B_OK;
	}

	PNGDestination* output = context->output;
	if (context->rows != NULL) {
		png_read_image(png, context->rows);
	} else {
		for (png_uint_32 y = 0; y < *height; y++) {
			png_bytep row = output->Row(y);
			if (row == NULL)
				return B_NO_MEMORY;
			png_read_row(png, row, NULL);
			if (output->CommitRow(y) != B_OK)
				return B_IO_ERROR;
		}
	}
	png_read_end(png, info); // the chunks after the pixels, metadata among them
	return B_OK;
}

// Into output, which the fast decoder may have begun already with the same picture.
status_t readWithLibpng(BPositionIO* source, BMessage* ioExtension, PNGDestination* output)
{
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, pngError, pngWarning);
	if (png == NULL)
		return B_NO_MEMORY;
	png_infop info = png_create_info_struct(png);
	if (info == NULL) {
		png_destroy_read_struct(&png, NULL, NULL);
		return B_NO_MEMORY;
	}

	off_t fileSize = -1;
	if (source->GetSize(&fileSize) != B_OK)
		fileSize = -1;
	else
		fileSize -= source->Position();
	ReadContext context = {source, output, NULL, fileSize};
	std::unique_ptr<png_bytep[]> rows;
	png_uint_32 width = 0, height = 0;
	int passes = 1;
	bool alpha = false;
	status_t status = decode(png, info, &context, 1, &width, &height, &passes, &alpha);
	// Only an eXIf chunk before the pixels can turn the picture; one after them stays as it is.
	int32 orientation = 1;
	if (status == B_OK && png_settings().Value(kPNGOrientation, ioExtension) != 0)
		orientation = png_orientation(png, info);
	if (status == B_OK)
		status = output->Begin(width, height, alpha, orientation);
	if (status == B_OK && passes > 1) {
		size_t rowBytes = 0;
		uint8* image = output->Image(&rowBytes);
		rows.reset(new (std::nothrow) png_bytep[height]);
		if (image == NULL || rows == NULL) {
			status = B_NO_MEMORY;
		} else {
			for (png_uint_32 y = 0; y < height; y++)
				rows[y] = image + (size_t)y * rowBytes;
			context.rows = rows.get();
		}
	}
	if (status == B_OK)
		status = decode(png, info, &context, 2, &width, &height, &passes, &alpha);
	if (status == B_OK)
		status = output->Finish();
	PictureMetadata metadata;
	if (status == B_OK && ioExtension != NULL)
		metadata = png_metadata(png, info);
	png_destroy_read_struct(&png, &info, NULL);
	if (status == B_OK)
		status = output->HandOver(&metadata, ioExtension);
	return status;
}

} // namespace

status_t png_identify(BPositionIO* source, translator_info* outInfo)
{
	// Signature, then the IHDR chunk: length, "IHDR", width, height, depth, colour type.
	uint8 header[8 + 8 + 13];
	ssize_t got = source->Read(header, sizeof(header));
	if (got < 0)
		return (status_t)got;
	if (got < (ssize_t)sizeof(header) || png_sig_cmp(header, 0, 8) != 0 ||
	    memcmp(header + 12, "IHDR", 4) != 0)
		return B_NO_TRANSLATOR;
	BPrivate::set_translator_info(kPNGFormats[0], outInfo);
	return B_OK;
}

status_t png_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	PNGDestination output(destination);
	status_t status;
	if (png_fast_read(source, ioExtension, &output, &status))
		return status;
	return readWithLibpng(source, ioExtension, &output);
}

status_t png_read_libpng(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	PNGDestination output(destination);
	return readWithLibpng(source, ioExtension, &output);
}
