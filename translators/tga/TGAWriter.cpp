#include "TGAWriter.h"

#include "TGAFormats.h"
#include "TGASettings.h"

#include <BitsReader.h>
#include <DataIO.h>
#include <WriterMetadata.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

// Run-length encodes one row of 4-byte pixels; returns the bytes written to out, which holds
// at least width * 5 bytes. Packets stay within the row.
size_t encodeRow(const uint32* pixels, int32 width, uint8* out)
{
	size_t length = 0;
	int32 x = 0;
	while (x < width) {
		int32 run = 1;
		while (x + run < width && run < 128 && pixels[x + run] == pixels[x])
			run++;
		if (run > 1) {
			out[length++] = (uint8)(0x80 | (run - 1));
			memcpy(out + length, pixels + x, 4);
			length += 4;
			x += run;
			continue;
		}
		// A raw packet up to the next run of two equal pixels.
		int32 count = 1;
		while (x + count < width && count < 128 &&
		       !(x + count + 1 < width && pixels[x + count] == pixels[x + count + 1]))
			count++;
		out[length++] = (uint8)(count - 1);
		memcpy(out + length, pixels + x, (size_t)count * 4);
		length += (size_t)count * 4;
		x += count;
	}
	return length;
}

} // namespace

status_t tga_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	// The format holds no colour profile: the picture is written in sRGB.
	WriterMetadata::ConvertToSRGB(ioExtension, &reader);
	int32 width = reader.Width();
	int32 height = reader.Height();
	if (width > 0xffff || height > 0xffff)
		return B_NOT_ALLOWED;
	bool rle = tga_settings().Snapshot(ioExtension)[kTGARLE] != 0;

	uint8 header[kTGAHeaderSize] = {};
	header[2] = rle ? kTGATrueColor + kTGARLEFlag : kTGATrueColor;
	header[12] = (uint8)width;
	header[13] = (uint8)(width >> 8);
	header[14] = (uint8)height;
	header[15] = (uint8)(height >> 8);
	header[16] = 32;
	bool alpha = reader.HasAlpha();
	// Alpha bits only for pictures that have alpha, so opaque ones read back as opaque.
	header[17] = (alpha ? 8 : 0) | kTGATopToBottom;
	if (destination->Write(header, sizeof(header)) != (ssize_t)sizeof(header))
		return B_IO_ERROR;

	std::unique_ptr<uint32[]> row(new (std::nothrow) uint32[width]);
	std::unique_ptr<uint8[]> packed(new (std::nothrow) uint8[(size_t)width * 5]);
	if (row == nullptr || packed == nullptr)
		return B_NO_MEMORY;
	for (int32 y = 0; y < height; y++) {
		const uint8* in = reader.Row(y);
		if (in == nullptr)
			return B_ILLEGAL_DATA;
		memcpy(row.get(), in, (size_t)width * 4);
		if (!alpha) {
			uint8* bytes = (uint8*)row.get();
			for (int32 x = 0; x < width; x++)
				bytes[x * 4 + 3] = 255;
		}
		const void* out = row.get();
		size_t length = (size_t)width * 4;
		if (rle) {
			length = encodeRow(row.get(), width, packed.get());
			out = packed.get();
		}
		if (destination->Write(out, length) != (ssize_t)length)
			return B_IO_ERROR;
	}

	// No extension or developer area, then the signature.
	static const uint8 footer[26] = {0,   0,   0,   0,   0,   0,   0,   0,   'T',
	                                 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O', 'N',
	                                 '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
	if (destination->Write(footer, sizeof(footer)) != (ssize_t)sizeof(footer))
		return B_IO_ERROR;
	return B_OK;
}
