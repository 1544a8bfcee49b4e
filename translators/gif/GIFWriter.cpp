/*
 * Turns a native bitmap into a GIF of one picture. gif_write reads the whole bitmap into an RGBA
 * buffer, tries exactPalette on it and falls back to quantize when there are too many colours;
 * both fill the same Indexed, which encode then writes through giflib. Alpha is reduced to clear
 * or opaque while reading, so the later steps deal with at most one transparent index.
 */
#include "GIFWriter.h"

#include "GIFSettings.h"

#include <BitsReader.h>
#include <DataIO.h>
#include <WriterMetadata.h>

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

namespace {

const int kMaxSide = 65535; // GIF sizes are 16 bits wide

// The output callback of giflib. An error becomes 0 bytes written, which giflib takes as a failed
// write.
int writeFunc(GifFileType* gif, const GifByteType* data, int length)
{
	ssize_t written = ((BPositionIO*)gif->UserData)->Write(data, (size_t)length);
	return written < 0 ? 0 : (int)written;
}

// A picture reduced to indices into a palette of at most 256 colours.
struct Indexed {
	// One byte for each pixel, row after row without padding. The caller allocates it before a
	// palette is made.
	std::unique_ptr<uint8[]> pixels;
	GifColorType palette[256] = {};
	int count = 0;
	int transparent = NO_TRANSPARENT_COLOR;
};

// The picture as R, G, B, A with alpha 0 or 255 (0 also clearing the colour), as the
// quantizer wants it.
std::unique_ptr<uint8[]> readPicture(BitsReader* reader)
{
	size_t width = (size_t)reader->Width();
	std::unique_ptr<uint8[]> rgba(new (std::nothrow) uint8[width * reader->Height() * 4]);
	if (rgba == NULL)
		return NULL;
	bool alpha = reader->HasAlpha();
	for (int32 y = 0; y < reader->Height(); y++) {
		const uint8* in = reader->Row(y);
		if (in == NULL)
			return NULL;
		uint8* out = rgba.get() + y * width * 4;
		for (size_t x = 0; x < width; x++, in += 4, out += 4) {
			// Alpha 127 is clear and 128 is opaque. Clear pixels become four zero bytes whatever
			// their colour was, so they all count as one colour in exactPalette.
			bool clear = alpha && in[3] < 128;
			out[0] = clear ? 0 : in[2];
			out[1] = clear ? 0 : in[1];
			out[2] = clear ? 0 : in[0];
			out[3] = clear ? 0 : 255;
		}
	}
	return rgba;
}

// The exact palette, when the picture has no more than 256 colours.
bool exactPalette(const uint8* rgba, size_t count, Indexed* indexed)
{
	std::unordered_map<uint32, uint8> seen;
	for (size_t i = 0; i < count; i++) {
		uint32 color;
		// The four bytes serve as a key that is compared for equality alone, so the machine's byte
		// order does not matter.
		memcpy(&color, rgba + i * 4, 4);
		auto found = seen.find(color);
		if (found == seen.end()) {
			// This is the 257th colour, counting the clear one. Pixels, palette and perhaps the
			// transparent index are partly filled by now, and the caller must not rely on them.
			if (seen.size() == 256)
				return false;
			// Indices are given in order of first appearance: red, blue, red yields 0, 1, 0 and a
			// count of 2.
			int index = (int)seen.size();
			found = seen.emplace(color, (uint8)index).first;
			const uint8* c = rgba + i * 4;
			indexed->palette[index] = {c[0], c[1], c[2]};
			if (c[3] == 0)
				indexed->transparent = index;
		}
		indexed->pixels[i] = found->second;
	}
	indexed->count = (int)seen.size();
	return true;
}

// Expects exactPalette to have failed and indexed.transparent to be reset. Starts from B_ERROR and
// reports B_OK after the remapping has succeeded; the libimagequant objects are destroyed on both
// outcomes.
status_t quantize(uint8* rgba, int32 width, int32 height, bool dither, Indexed* indexed)
{
	liq_attr* attr = liq_attr_create();
	if (attr == NULL)
		return B_NO_MEMORY;
	status_t status = B_ERROR;
	// The library works on the caller's pixels without copying them, so rgba must live until the
	// image is destroyed.
	liq_image* image = liq_image_create_rgba(attr, rgba, width, height, 0);
	liq_result* result = NULL;
	if (image != NULL && liq_image_quantize(image, attr, &result) == LIQ_OK) {
		liq_set_dithering_level(result, dither ? 1.0f : 0.0f);
		size_t count = (size_t)width * height;
		if (liq_write_remapped_image(result, image, indexed->pixels.get(), count) == LIQ_OK) {
			// The palette is fetched after the remapping, which may still refine it. It belongs to
			// the result, so the colours are copied out before that is destroyed.
			const liq_palette* palette = liq_get_palette(result);
			indexed->count = (int)palette->count;
			int remap[256];
			for (int i = 0; i < indexed->count; i++) {
				const liq_color& c = palette->entries[i];
				indexed->palette[i] = {c.r, c.g, c.b};
				remap[i] = i;
				// Every clear entry becomes the one transparent colour.
				if (c.a < 128) {
					if (indexed->transparent < 0)
						indexed->transparent = i;
					// If entries 3 and 7 are both clear, 3 becomes the transparent index and
					// pixels with 7 are changed to 3. Entry 7 stays in the palette unused.
					remap[i] = indexed->transparent;
				}
			}
			for (size_t i = 0; i < count; i++)
				indexed->pixels[i] = (uint8)remap[indexed->pixels[i]];
			status = B_OK;
		}
		liq_result_destroy(result);
	}
	if (image != NULL)
		liq_image_destroy(image);
	liq_attr_destroy(attr);
	return status;
}

status_t encode(GifFileType* gif, const Indexed& indexed, int32 width, int32 height)
{
	// giflib takes colour maps whose size is a power of two. Five colours need 3 bits, so the map
	// has 8 entries, the last three black; a single colour still gets 1 bit and two entries.
	int bits = GifBitSize(std::max(indexed.count, 2));
	GifColorType colors[256] = {};
	memcpy(colors, indexed.palette, sizeof(GifColorType) * indexed.count);
	ColorMapObject* map = GifMakeMapObject(1 << bits, colors);
	if (map == NULL)
		return B_NO_MEMORY;
	bool transparent = indexed.transparent >= 0;
	// Must come before the screen description, which writes the version. The transparent colour
	// needs a GIF89a extension.
	EGifSetGifVersion(gif, transparent);
	int ok = EGifPutScreenDesc(gif, width, height, bits, 0, map);
	// giflib keeps its own copy of the map, so this one can go whether or not the call succeeded.
	GifFreeMapObject(map);
	if (ok == GIF_OK && transparent) {
		// The control block applies to the picture that follows it, so it is written ahead of the
		// image description.
		GraphicsControlBlock block = {DISPOSAL_UNSPECIFIED, false, 0, indexed.transparent};
		GifByteType extension[4];
		EGifGCBToExtension(&block, extension);
		ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
	}
	if (ok == GIF_OK)
		ok = EGifPutImageDesc(gif, 0, 0, width, height, false, NULL);
	// Stops at the first line that fails.
	for (int32 y = 0; ok == GIF_OK && y < height; y++)
		ok = EGifPutLine(gif, indexed.pixels.get() + (size_t)y * width, width);
	return ok == GIF_OK ? B_OK : B_IO_ERROR;
}

} // namespace

status_t gif_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	// The format holds no colour profile: the picture is written in sRGB.
	WriterMetadata::ConvertToSRGB(ioExtension, &reader);
	int32 width = reader.Width(), height = reader.Height();
	// Checked before the pixels are read, so an oversized picture costs no large allocation here.
	if (width > kMaxSide || height > kMaxSide)
		return B_NOT_SUPPORTED;
	bool dither = gif_settings().Value(kGIFDither, ioExtension) != 0;

	std::unique_ptr<uint8[]> rgba = readPicture(&reader);
	if (rgba == NULL)
		return B_ILLEGAL_DATA;
	Indexed indexed;
	size_t count = (size_t)width * height;
	indexed.pixels.reset(new (std::nothrow) uint8[count]);
	if (indexed.pixels == NULL)
		return B_NO_MEMORY;
	if (!exactPalette(rgba.get(), count, &indexed)) {
		// exactPalette may have set an index before it gave up. quantize picks one only while this
		// is negative, so a stale index would make the wrong palette entry transparent.
		indexed.transparent = NO_TRANSPARENT_COLOR;
		status = quantize(rgba.get(), width, height, dither, &indexed);
		if (status != B_OK)
			return status;
	}
	// Frees four bytes a pixel before encoding, which needs the indices alone.
	rgba.reset();

	int error = 0;
	GifFileType* gif = EGifOpen(destination, writeFunc, &error);
	if (gif == NULL)
		return B_NO_MEMORY;
	status = encode(gif, indexed, width, height);
	// Closing writes the GIF's end mark and releases the handle, so it runs after a failed encode
	// too. The earlier error is the one returned.
	if (EGifCloseFile(gif, &error) != GIF_OK && status == B_OK)
		status = B_IO_ERROR;
	return status;
}
