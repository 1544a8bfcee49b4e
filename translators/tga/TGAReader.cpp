/*
 * Decodes TGA pictures into the native bitmap. Since nothing in the format's header marks it as
 * TGA, readHeader and parseHeader accept a file only when its fields and size are plausible, and
 * both tga_identify and tga_read go through them. The Header they fill also carries derived
 * values, such as offsets and pixel size, that the decoding relies on. tga_read then loads the
 * palette and the pixel data into memory, walks the pixels in stored order, and places them by the
 * descriptor's direction bits before committing the whole image.
 */
#include "TGAReader.h"

#include "TGAFormats.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <PixelLimit.h>
#include <ReaderSupport.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

struct Header {
	uint8 idLength = 0;
	uint8 colorMapType = 0;
	uint8 imageType = 0;
	uint16 mapFirst = 0;
	uint16 mapLength = 0;
	uint8 mapEntrySize = 0;
	uint16 width = 0;
	uint16 height = 0;
	uint8 depth = 0;
	uint8 descriptor = 0;

	// The fields from here on are derived by parseHeader, not stored in the file. Both offsets
	// count from the start of the TGA data, not of the stream.
	int baseType = 0; // kTGAColorMapped, kTGATrueColor or kTGAGray
	bool rle = false;
	int bytesPerPixel = 0;
	bool alpha = false;
	off_t mapOffset = 0;
	off_t dataOffset = 0;
};

uint16 le16(const uint8* p)
{
	return (uint16)(p[0] | p[1] << 8);
}

// Sizes allowed for palette entries and true-colour pixels; toBGRA treats whatever is not 15, 16
// or 24 as 32 bits, so a size added here needs a case there.
bool validEntrySize(int bits)
{
	return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// The checks that stand in for a signature.
status_t parseHeader(const uint8* b, off_t fileSize, Header* h)
{
	h->idLength = b[0];
	h->colorMapType = b[1];
	h->imageType = b[2];
	h->mapFirst = le16(b + 3);
	h->mapLength = le16(b + 5);
	h->mapEntrySize = b[7];
	h->width = le16(b + 12);
	h->height = le16(b + 14);
	h->depth = b[16];
	h->descriptor = b[17];

	// The top two descriptor bits must be clear, and an empty picture is refused, so later
	// divisions by width have a nonzero divisor.
	if (h->colorMapType > 1 || (h->descriptor & 0xc0) != 0 || h->width == 0 || h->height == 0)
		return B_NO_TRANSLATOR;
	h->rle = (h->imageType & kTGARLEFlag) != 0;
	h->baseType = h->imageType & ~kTGARLEFlag;
	// The low four descriptor bits give the number of attribute bits. When they are zero, a fourth
	// byte in the pixel is ignored and the picture counts as opaque.
	int attributeBits = h->descriptor & 0x0f;
	switch (h->baseType) {
	case kTGAColorMapped:
		if (h->colorMapType != 1 || h->mapLength == 0 || !validEntrySize(h->mapEntrySize) ||
		    (h->depth != 8 && h->depth != 16))
			return B_NO_TRANSLATOR;
		h->alpha = h->mapEntrySize == 32 && attributeBits > 0;
		break;
	case kTGATrueColor:
		if (!validEntrySize(h->depth))
			return B_NO_TRANSLATOR;
		h->alpha = h->depth == 32 && attributeBits > 0;
		break;
	case kTGAGray:
		if (h->depth != 8 && h->depth != 16)
			return B_NO_TRANSLATOR;
		h->alpha = h->depth == 16 && attributeBits > 0;
		break;
	default:
		return B_NO_TRANSLATOR;
	}
	if (h->imageType != h->baseType && h->imageType != h->baseType + kTGARLEFlag)
		return B_NO_TRANSLATOR;
	// A true-colour or grey file may carry a palette too. It is not used, but its entry size must
	// be known to skip over it to the pixels.
	if (h->colorMapType == 1 && !validEntrySize(h->mapEntrySize) && h->mapLength > 0)
		return B_NO_TRANSLATOR;
	h->bytesPerPixel = (h->depth + 7) / 8;
	h->mapOffset = kTGAHeaderSize + h->idLength;
	h->dataOffset = h->mapOffset;
	if (h->colorMapType == 1)
		h->dataOffset += (off_t)h->mapLength * ((h->mapEntrySize + 7) / 8);
	// Run-length data holds at most 128 pixels per packet of a header byte and one pixel.
	off_t pixels = (off_t)h->width * h->height;
	// 300 run-length pixels need at least (300 + 127) / 128 = 3 packets, which is 15 bytes at 4
	// bytes per pixel. Uncompressed data needs its full size.
	off_t minimum =
	    h->rle ? (pixels + 127) / 128 * (1 + h->bytesPerPixel) : pixels * h->bytesPerPixel;
	if (fileSize < h->dataOffset + minimum)
		return B_NO_TRANSLATOR;
	return B_OK;
}

// One stored pixel of `bits` bits to B, G, R, A.
void toBGRA(const uint8* in, int bits, bool gray, bool alpha, uint8* out)
{
	if (gray) {
		out[0] = out[1] = out[2] = in[0];
		out[3] = bits == 16 && alpha ? in[1] : 255;
		return;
	}
	switch (bits) {
	case 15:
	case 16: {
		uint16 v = le16(in);
		// Five bits are scaled to eight with rounding: 31 gives 255 and 16 gives (4080 + 15) / 31
		// = 132. Blue is in the lowest bits; the top bit is ignored and the pixel is opaque.
		out[0] = (uint8)(((v & 0x1f) * 255 + 15) / 31);
		out[1] = (uint8)((((v >> 5) & 0x1f) * 255 + 15) / 31);
		out[2] = (uint8)((((v >> 10) & 0x1f) * 255 + 15) / 31);
		out[3] = 255;
		break;
	}
	case 24:
		out[0] = in[0];
		out[1] = in[1];
		out[2] = in[2];
		out[3] = 255;
		break;
	default:
		out[0] = in[0];
		out[1] = in[1];
		out[2] = in[2];
		out[3] = alpha ? in[3] : 255;
		break;
	}
}

// Reads at an absolute offset, so the stream's position stays where it was. A read error is passed
// on, while a file too short for a header is merely not a TGA.
status_t readHeader(BPositionIO* source, off_t start, Header* h)
{
	uint8 bytes[kTGAHeaderSize];
	ssize_t got = source->ReadAt(start, bytes, sizeof(bytes));
	if (got < 0)
		return (status_t)got;
	if (got != kTGAHeaderSize)
		return B_NO_TRANSLATOR;
	off_t size = 0;
	if (source->GetSize(&size) != B_OK)
		return B_NO_TRANSLATOR;
	// Only the bytes after start count as the file, since the picture may begin in the middle of
	// the stream.
	return parseHeader(bytes, size - start, h);
}

} // namespace

status_t tga_identify(BPositionIO* source, translator_info* outInfo)
{
	Header header;
	status_t status = readHeader(source, source->Position(), &header);
	if (status != B_OK)
		return status;
	BPrivate::set_translator_info(kTGAFormats[0], outInfo);
	return B_OK;
}

// By now the data is supposed to be TGA, so a header that fails the checks is reported as illegal
// data instead of as a missing translator.
status_t tga_read(BPositionIO* source, BPositionIO* destination)
{
	off_t start = source->Position();
	Header h;
	status_t status = readHeader(source, start, &h);
	if (status != B_OK)
		return status == B_NO_TRANSLATOR ? B_ILLEGAL_DATA : status;
	if (BPrivate::check_pixel_limit(h.width, h.height) != B_OK)
		return B_ILLEGAL_DATA;

	// The palette, converted once.
	std::unique_ptr<uint8[]> palette;
	if (h.baseType == kTGAColorMapped) {
		// Entries of 15 bits still take two bytes: (15 + 7) / 8 = 2.
		int entryBytes = (h.mapEntrySize + 7) / 8;
		size_t size = (size_t)h.mapLength * entryBytes;
		std::unique_ptr<uint8[]> entries(new (std::nothrow) uint8[size]);
		palette.reset(new (std::nothrow) uint8[(size_t)h.mapLength * 4]);
		if (entries == nullptr || palette == nullptr)
			return B_NO_MEMORY;
		if (source->ReadAt(start + h.mapOffset, entries.get(), size) != (ssize_t)size)
			return B_ILLEGAL_DATA;
		for (uint32 i = 0; i < h.mapLength; i++)
			toBGRA(entries.get() + i * entryBytes, h.mapEntrySize, false, h.alpha,
			       palette.get() + i * 4);
	}

	off_t fileSize = 0;
	source->GetSize(&fileSize);
	size_t pixels = (size_t)h.width * h.height;
	size_t needed = pixels * h.bytesPerPixel;
	if (h.rle)
		needed += pixels; // at most one packet header per pixel
	size_t available = (size_t)(fileSize - start - h.dataOffset);
	// Compressed data has no stored length, so the worst case is read, cut to what the file holds.
	// Whatever follows the pixels, such as a footer, may be read along and is ignored.
	size_t dataSize = std::min(needed, available);
	std::unique_ptr<uint8[]> data(new (std::nothrow) uint8[dataSize]);
	if (data == nullptr)
		return B_NO_MEMORY;
	if (source->ReadAt(start + h.dataOffset, data.get(), dataSize) != (ssize_t)dataSize)
		return B_ILLEGAL_DATA;

	BitsWriter writer(destination);
	status = writer.Begin(h.width, h.height, h.alpha ? B_RGBA32 : B_RGB32);
	if (status != B_OK)
		return status;
	// The whole image is needed at once because rows may be stored from the bottom up.
	uint8* image = writer.Image();
	if (image == nullptr)
		return B_NO_MEMORY;

	bool gray = h.baseType == kTGAGray;
	bool topDown = (h.descriptor & kTGATopToBottom) != 0;
	bool rightToLeft = (h.descriptor & kTGARightToLeft) != 0;
	int bpp = h.bytesPerPixel;
	size_t in = 0;
	size_t runLeft = 0; // pixels left in the current packet
	bool runRepeats = false;
	const uint8* runPixel = nullptr;
	for (size_t i = 0; i < pixels; i++) {
		const uint8* pixel;
		if (h.rle) {
			if (runLeft == 0) {
				if (in >= dataSize)
					return B_ILLEGAL_DATA;
				uint8 packet = data[in++];
				// Packet 0x83 repeats the next pixel 4 times; packet 0x02 is followed by 3
				// separate pixels. Packets may run on into the next row, as the count is kept
				// across the whole picture.
				runLeft = (packet & 0x7f) + 1u;
				runRepeats = (packet & 0x80) != 0;
				if (runRepeats) {
					if (in + bpp > dataSize)
						return B_ILLEGAL_DATA;
					runPixel = data.get() + in;
					in += bpp;
				}
			}
			if (runRepeats) {
				pixel = runPixel;
			} else {
				if (in + bpp > dataSize)
					return B_ILLEGAL_DATA;
				pixel = data.get() + in;
				in += bpp;
			}
			runLeft--;
		} else {
			// parseHeader has already required a file long enough for all uncompressed pixels, so
			// there is no check here.
			pixel = data.get() + i * bpp;
		}

		// Stored order becomes a position from the top left. In a picture 4 wide and 3 high,
		// stored bottom up, pixel 5 has x = 1 and row 1 from the bottom, so y = 3 - 1 - 1 = 1.
		int32 x = (int32)(i % h.width);
		int32 y = (int32)(i / h.width);
		if (rightToLeft)
			x = h.width - 1 - x;
		if (!topDown)
			y = h.height - 1 - y;
		uint8* out = image + (size_t)y * writer.BytesPerRow() + (size_t)x * 4;
		if (h.baseType == kTGAColorMapped) {
			// The palette may start at an index above zero: with mapFirst 16 and 16 entries, index
			// 20 takes entry 4, while index 5 has no entry and becomes opaque black.
			uint32 index = bpp == 1 ? pixel[0] : le16(pixel);
			if (index >= h.mapFirst && index - h.mapFirst < h.mapLength) {
				memcpy(out, palette.get() + (index - h.mapFirst) * 4, 4);
			} else {
				out[0] = out[1] = out[2] = 0;
				out[3] = 255;
			}
		} else {
			toBGRA(pixel, h.depth, gray, h.alpha, out);
		}
	}
	return writer.CommitImage();
}
