/*
 * Finds the orientation tag in an EXIF block and moves decoded pixels to their upright places. The
 * parser reads every number through one bounds-checked view whose byte order is set from the
 * block's first two TIFF bytes, and it falls back to 1 at the first thing that does not fit. That
 * result is the orientation the pixel copy takes, where 1 means a plain copy.
 */
#include "ExifOrientation.h"

#include <cstring>

namespace {

struct TiffData {
	const uint8* data;
	size_t length;
	bool bigEndian;

	bool Get16(size_t offset, uint16* value) const
	{
		// Subtracting from length, after checking that offset does not pass it, keeps a huge
		// offset from the file from wrapping round, as offset + 2 could.
		if (offset > length || length - offset < 2)
			return false;
		const uint8* p = data + offset;
		*value = bigEndian ? (uint16)(p[0] << 8 | p[1]) : (uint16)(p[1] << 8 | p[0]);
		return true;
	}

	bool Get32(size_t offset, uint32* value) const
	{
		if (offset > length || length - offset < 4)
			return false;
		const uint8* p = data + offset;
		*value = bigEndian ? ((uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3])
		                   : ((uint32)p[3] << 24 | (uint32)p[2] << 16 | (uint32)p[1] << 8 | p[0]);
		return true;
	}
};

} // namespace

int32 exif_orientation(const uint8* data, size_t length)
{
	if (data == nullptr || length < 6 + 8 || memcmp(data, "Exif\0\0", 6) != 0)
		return 1;
	// TIFF offsets count from the byte-order mark, so the view starts after the six bytes of
	// "Exif\0\0".
	TiffData tiff = {data + 6, length - 6, false};
	if (memcmp(tiff.data, "MM", 2) == 0)
		tiff.bigEndian = true;
	else if (memcmp(tiff.data, "II", 2) != 0)
		return 1;
	uint16 magic;
	uint32 ifd;
	if (!tiff.Get16(2, &magic) || magic != 42 || !tiff.Get32(4, &ifd))
		return 1;
	uint16 count;
	if (!tiff.Get16(ifd, &count))
		return 1;
	for (uint32 i = 0; i < count; i++) {
		// An entry is 12 bytes: tag, type, value count and value at 0, 2, 4 and 8. With the
		// directory at 8, the entries start at 10, 22, 34 and so on.
		size_t entry = (size_t)ifd + 2 + (size_t)i * 12;
		uint16 tag, type;
		uint32 values;
		if (!tiff.Get16(entry, &tag) || !tiff.Get16(entry + 2, &type) ||
		    !tiff.Get32(entry + 4, &values))
			return 1;
		if (tag != 0x0112)
			continue;
		uint16 orientation;
		// A SHORT, stored in the entry itself.
		if (type != 3 || values < 1 || !tiff.Get16(entry + 8, &orientation))
			return 1;
		// The first entry with the tag decides, and a value outside 1 … 8 counts as upright.
		return orientation >= 1 && orientation <= 8 ? orientation : 1;
	}
	return 1;
}

// For orientations 5 … 8 the destination must be height pixels wide and width rows high. The two
// buffers must not overlap, because pixels are written while others are still to be read.
void apply_orientation(int32 orientation, const uint8* source, int32 width, int32 height,
                       size_t sourceRowBytes, uint8* destination, size_t destinationRowBytes)
{
	for (int32 y = 0; y < height; y++) {
		const uint32* in = (const uint32*)(source + (size_t)y * sourceRowBytes);
		for (int32 x = 0; x < width; x++) {
			int32 tx, ty;
			switch (orientation) {
			case 2:
				tx = width - 1 - x;
				ty = y;
				break;
			case 3:
				tx = width - 1 - x;
				ty = height - 1 - y;
				break;
			case 4:
				tx = x;
				ty = height - 1 - y;
				break;
			case 5:
				tx = y;
				ty = x;
				break;
			case 6:
				// A quarter turn clockwise: in a picture 4 wide and 3 high, the top left pixel (0,
				// 0) goes to (2, 0), the top right corner of the 3 × 4 result.
				tx = height - 1 - y;
				ty = x;
				break;
			case 7:
				tx = height - 1 - y;
				ty = width - 1 - x;
				break;
			case 8:
				tx = y;
				ty = width - 1 - x;
				break;
			default:
				tx = x;
				ty = y;
				break;
			}
			uint32* out = (uint32*)(destination + (size_t)ty * destinationRowBytes);
			out[tx] = in[x];
		}
	}
}
