/*
 * Writes a bitmap as an uncompressed bottom-up BMP, with a 40-byte info header at 24 bits or a
 * version 4 header with channel masks at 32. All sizes are worked out beforehand, so header and
 * rows go out strictly in sequence without seeking back. A failure partway leaves what was already
 * written in the destination.
 */
#include "BMPWriter.h"

#include "BMPFormats.h"
#include "BMPSettings.h"

#include <BitsReader.h>
#include <DataIO.h>
#include <WriterMetadata.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

// Stores the low byte first whatever the byte order of the host, as BMP requires.
void put16(uint8* p, uint16 value)
{
	p[0] = (uint8)value;
	p[1] = (uint8)(value >> 8);
}

void put32(uint8* p, uint32 value)
{
	for (int i = 0; i < 4; i++)
		p[i] = (uint8)(value >> (8 * i));
}

} // namespace

status_t bmp_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	// The format holds no colour profile: the picture is written in sRGB.
	WriterMetadata::ConvertToSRGB(ioExtension, &reader);
	int32 bits = bmp_settings().Snapshot(ioExtension)[kBMPBits];
	// Only 24 and 32 are taken as given; other values let the bitmap's alpha decide.
	if (bits != 24 && bits != 32)
		bits = reader.HasAlpha() ? 32 : 24;

	int32 width = reader.Width();
	int32 height = reader.Height();
	uint32 infoSize = bits == 32 ? kBMPV4HeaderSize : kBMPInfoHeaderSize;
	// Three pixels of 24 bits are 72 bits, giving (72 + 31) / 32 = 3 words: 9 pixel bytes and 3 of
	// padding.
	size_t stride = (((size_t)width * bits + 31) / 32) * 4;
	uint64 dataSize = (uint64)stride * height;
	uint64 fileSize = kBMPFileHeaderSize + infoSize + dataSize;
	// The header's size field has 32 bits; the sum is formed in 64 so that an excess shows here
	// instead of wrapping.
	if (fileSize > UINT32_MAX)
		return B_NOT_ALLOWED;

	// Zeroed, so the fields not set below, such as the palette count, read as 0.
	uint8 header[kBMPFileHeaderSize + kBMPV4HeaderSize] = {};
	header[0] = 'B';
	header[1] = 'M';
	put32(header + 2, (uint32)fileSize);
	// The pixels begin at byte 54 for 24 bits and at 122 for 32 bits.
	put32(header + 10, kBMPFileHeaderSize + infoSize);
	uint8* info = header + kBMPFileHeaderSize;
	put32(info, infoSize);
	put32(info + 4, (uint32)width);
	put32(info + 8, (uint32)height); // bottom-up, as most readers expect
	put16(info + 12, 1);
	put16(info + 14, (uint16)bits);
	put32(info + 16, bits == 32 ? kBMPCompressionBitfields : kBMPCompressionRGB);
	put32(info + 20, (uint32)dataSize);
	put32(info + 24, 2835); // 72 dpi
	put32(info + 28, 2835);
	if (bits == 32) {
		// Masks for red, green, blue and alpha, matching B, G, R, A bytes in memory; the alpha
		// mask makes BMPReader report B_RGBA32.
		put32(info + 40, 0x00ff0000);
		put32(info + 44, 0x0000ff00);
		put32(info + 48, 0x000000ff);
		put32(info + 52, 0xff000000);
		memcpy(info + 56, "BGRs", 4); // LCS_sRGB, stored little-endian
	}
	size_t headerSize = kBMPFileHeaderSize + infoSize;
	if (destination->Write(header, headerSize) != (ssize_t)headerSize)
		return B_IO_ERROR;

	std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[stride]);
	if (row == nullptr)
		return B_NO_MEMORY;
	// The loops write pixels only, so the padding at the row's end stays zero.
	memset(row.get(), 0, stride);
	bool alpha = reader.HasAlpha();
	for (int32 line = 0; line < height; line++) {
		const uint8* in = reader.Row(height - 1 - line);
		if (in == nullptr)
			return B_ILLEGAL_DATA;
		uint8* out = row.get();
		if (bits == 32) {
			for (int32 x = 0; x < width; x++, in += 4, out += 4) {
				out[0] = in[0];
				out[1] = in[1];
				out[2] = in[2];
				// Without alpha in the bitmap the fourth byte is not relied on, and the pixel is
				// written opaque.
				out[3] = alpha ? in[3] : 255;
			}
		} else {
			for (int32 x = 0; x < width; x++, in += 4, out += 3) {
				out[0] = in[0];
				out[1] = in[1];
				out[2] = in[2];
			}
		}
		if (destination->Write(row.get(), stride) != (ssize_t)stride)
			return B_IO_ERROR;
	}
	return B_OK;
}
