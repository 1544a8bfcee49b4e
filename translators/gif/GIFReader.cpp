/*
 * Decodes the first picture of a GIF through giflib into one buffer the size of the logical
 * screen. gif_read opens the source with readFunc as giflib's input, then decode finds the
 * picture, works out how much of it lies on the screen, begins the writer and commits the finished
 * image at the end. The giflib handle carries the position in the stream, so records, extension
 * blocks and lines must be taken in file order. gif_identify works apart from this and looks at
 * the signature alone.
 */
#include "GIFReader.h"

#include "GIFFormats.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <PixelLimit.h>
#include <ReaderSupport.h>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The input callback giflib calls for its bytes. A read error is turned into 0 bytes, which giflib
// sees as a short read and reports as a failure of its own call.
int readFunc(GifFileType* gif, GifByteType* buffer, int length)
{
	ssize_t got = ((BPositionIO*)gif->UserData)->Read(buffer, (size_t)length);
	return got < 0 ? 0 : (int)got;
}

// Lets a unique_ptr release the giflib handle on each way out of gif_read. The source stream is
// not closed by this and stays with the caller.
struct GifCloser {
	void operator()(GifFileType* gif) const
	{
		int error;
		DGifCloseFile(gif, &error);
	}
};

// Skips extensions up to the first picture, keeping the transparent colour of a graphics
// control block. false at the end of the file or on an error.
bool findFirstImage(GifFileType* gif, int* transparent)
{
	for (;;) {
		GifRecordType type;
		if (DGifGetRecordType(gif, &type) != GIF_OK)
			return false;
		// DGifGetImageDesc fills gif->Image and leaves the stream at the picture's compressed
		// data, where decode goes on with DGifGetLine.
		if (type == IMAGE_DESC_RECORD_TYPE)
			return DGifGetImageDesc(gif) == GIF_OK;
		if (type != EXTENSION_RECORD_TYPE)
			return false;
		int code;
		GifByteType* extension = NULL;
		if (DGifGetExtension(gif, &code, &extension) != GIF_OK)
			return false;
		// The first byte of an extension block is its length and the data follows it, hence
		// extension + 1 below. A block without a transparent colour gives NO_TRANSPARENT_COLOR, so
		// the last control block before the picture decides.
		if (code == GRAPHICS_EXT_FUNC_CODE && extension != NULL && extension[0] >= 4) {
			GraphicsControlBlock block;
			if (DGifExtensionToGCB(extension[0], extension + 1, &block) == GIF_OK)
				*transparent = block.TransparentColor;
		}
		// The remaining sub-blocks must be read up to the terminator, which giflib reports as
		// NULL, before the next record type can be read.
		while (extension != NULL) {
			if (DGifGetExtensionNext(gif, &extension) != GIF_OK)
				return false;
		}
	}
}

status_t decode(GifFileType* gif, BitsWriter* writer)
{
	int transparent = NO_TRANSPARENT_COLOR;
	if (!findFirstImage(gif, &transparent))
		return B_ILLEGAL_DATA;

	const GifImageDesc& frame = gif->Image;
	// A colour map of the frame's own takes precedence over the global one.
	const ColorMapObject* colors = frame.ColorMap != NULL ? frame.ColorMap : gif->SColorMap;
	if (colors == NULL || colors->Colors == NULL || frame.Width <= 0 || frame.Height <= 0 ||
	    frame.Left < 0 || frame.Top < 0)
		return B_ILLEGAL_DATA;
	// The picture is the logical screen, and a frame reaching past it is clipped to it, as other
	// decoders do. Only a file without a screen size takes the frame's.
	int32 width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
	int32 height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
	bool covers =
	    frame.Left == 0 && frame.Top == 0 && frame.Width >= width && frame.Height >= height;
	// The part of the frame on the screen, possibly none.
	int visibleWidth = std::max(0, std::min<int>(frame.Width, width - frame.Left));
	// With a screen 100 wide, a frame at Left 90 and 30 wide shows min(30, 10) = 10 columns; at
	// Left 120 the difference is -20 and the result is 0.
	int visibleHeight = std::max(0, std::min<int>(frame.Height, height - frame.Top));
	bool alpha = !covers || (transparent >= 0 && transparent < colors->ColorCount);
	if (BPrivate::check_pixel_limit(width, height) != B_OK)
		return B_ILLEGAL_DATA;
	status_t status = writer->Begin(width, height, alpha ? B_RGBA32 : B_RGB32);
	if (status != B_OK)
		return status;

	// Interlaced rows arrive out of order, so the picture is built whole.
	uint8* image = writer->Image();
	// Sized by the whole frame and not by its visible part, because giflib unpacks full lines.
	std::unique_ptr<GifPixelType[]> line(new (std::nothrow) GifPixelType[frame.Width]);
	if (image == NULL || line == NULL)
		return B_NO_MEMORY;
	size_t rowBytes = (size_t)writer->BytesPerRow();
	// Pixels outside the frame are not written below, so they must start as transparent black. A
	// covering frame writes each pixel of the image itself.
	if (!covers)
		memset(image, 0, rowBytes * height);

	// The four passes of an interlaced picture. With 10 rows they bring rows 0 and 8, then 4, then
	// 2 and 6, then 1, 3, 5, 7 and 9.
	static const int kStart[] = {0, 4, 2, 1};
	static const int kStep[] = {8, 8, 4, 2};
	int passes = frame.Interlace ? 4 : 1;
	for (int pass = 0; pass < passes; pass++) {
		int start = frame.Interlace ? kStart[pass] : 0;
		int step = frame.Interlace ? kStep[pass] : 1;
		for (int y = start; y < frame.Height; y += step) {
			if (DGifGetLine(gif, line.get(), frame.Width) != GIF_OK)
				return B_ILLEGAL_DATA;
			// The row is dropped after decoding, not before: the compressed data is one sequence,
			// and later passes would get the wrong lines if hidden ones were left unread.
			if (y >= visibleHeight)
				continue;
			uint8* out = image + (size_t)(frame.Top + y) * rowBytes + (size_t)frame.Left * 4;
			for (int x = 0; x < visibleWidth; x++, out += 4) {
				int index = line[x];
				// An index past the end of the colour map is drawn black.
				GifColorType color = {0, 0, 0};
				if (index < colors->ColorCount)
					color = colors->Colors[index];
				out[0] = color.Blue;
				out[1] = color.Green;
				out[2] = color.Red;
				out[3] = index == transparent ? 0 : 255;
			}
		}
	}
	return writer->CommitImage();
}

} // namespace

// Reads from the current position and leaves the source after the signature. A source shorter than
// six bytes is simply not a GIF, while a read error is passed on.
status_t gif_identify(BPositionIO* source, translator_info* outInfo)
{
	char header[6];
	ssize_t got = source->Read(header, sizeof(header));
	if (got < 0)
		return (status_t)got;
	if (got < (ssize_t)sizeof(header) ||
	    (memcmp(header, "GIF87a", 6) != 0 && memcmp(header, "GIF89a", 6) != 0))
		return B_NO_TRANSLATOR;
	BPrivate::set_translator_info(kGIFFormats[0], outInfo);
	return B_OK;
}

status_t gif_read(BPositionIO* source, BPositionIO* destination)
{
	int error = 0;
	// DGifOpen reads the signature and the screen description itself, so the source must stand at
	// the start of the GIF, and a failure here can mean bad data as well as lack of memory.
	std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(source, readFunc, &error));
	if (gif == NULL)
		return error == D_GIF_ERR_NOT_ENOUGH_MEM ? B_NO_MEMORY : B_ILLEGAL_DATA;
	BitsWriter writer(destination);
	return decode(gif.get(), &writer);
}
