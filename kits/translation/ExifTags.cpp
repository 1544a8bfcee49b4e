/*
 * Finds a few tags in a TIFF structure held in memory and overwrites their values in place, so a
 * block keeps its size and no offset in it has to move. Each function that looks up tags wraps the
 * bytes in a Tiff and must call Open first, which also settles the byte order of later reads and
 * writes. Two further functions cut the structure out of the wrappers that other formats put
 * around it.
 */
#include "ExifTags.h"

#include <cstring>

namespace {

const uint16 kOrientationTag = 0x0112;
const uint16 kImageWidthTag = 0x0100;
const uint16 kImageLengthTag = 0x0101;
const uint16 kExifDirectoryTag = 0x8769;
const uint16 kPixelXTag = 0xa002;
const uint16 kPixelYTag = 0xa003;
const uint16 kShort = 3;
const uint16 kLong = 4;

// The TIFF structure, read and patched in place; every access is bounds-checked.
struct Tiff {
	uint8* data;
	size_t length;
	bool bigEndian = false;

	bool Open()
	{
		if (length < 8)
			return false;
		if (memcmp(data, "MM", 2) == 0)
			bigEndian = true;
		else if (memcmp(data, "II", 2) != 0)
			return false;
		uint16 magic;
		return Get16(2, &magic) && magic == 42;
	}

	bool Get16(size_t offset, uint16* value) const
	{
		// Subtracting after the first test keeps the check free of wraparound, which offset + 2
		// could suffer near the top of size_t.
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

	// Does no check of its own: the caller must already have found these bytes to be inside the
	// data, through FindEntry or a read.
	void Put16(size_t offset, uint16 value)
	{
		uint8* p = data + offset;
		p[bigEndian ? 0 : 1] = (uint8)(value >> 8);
		p[bigEndian ? 1 : 0] = (uint8)value;
	}

	void Put32(size_t offset, uint32 value)
	{
		uint8* p = data + offset;
		for (int i = 0; i < 4; i++)
			p[bigEndian ? i : 3 - i] = (uint8)(value >> (24 - 8 * i));
	}

	// The offset of the 12-byte entry of tag in the directory at ifd, or 0 when it has none.
	size_t FindEntry(uint32 ifd, uint16 wanted) const
	{
		uint16 count;
		if (!Get16(ifd, &count))
			return 0;
		for (uint32 i = 0; i < count; i++) {
			// Entries follow the 2-byte count, 12 bytes each: with the directory at 8, the third
			// (i = 2) starts at 8 + 2 + 24 = 34.
			size_t entry = (size_t)ifd + 2 + (size_t)i * 12;
			uint16 tag;
			if (!Get16(entry, &tag) || entry + 12 > length)
				return 0;
			if (tag == wanted)
				return entry;
		}
		return 0;
	}

	uint32 FirstDirectory() const
	{
		uint32 ifd = 0;
		Get32(4, &ifd);
		return ifd;
	}

	// Sets a SHORT or LONG entry that holds one value in itself.
	void SetNumber(uint32 ifd, uint16 tag, uint32 value)
	{
		size_t entry = FindEntry(ifd, tag);
		uint16 type;
		uint32 values;
		if (entry == 0 || !Get16(entry + 2, &type) || !Get32(entry + 4, &values) || values != 1)
			return;
		// A SHORT sits in the first two of the four value bytes in either byte order, so both
		// types are written at the same offset. A number above 65535 does not fit a SHORT and
		// leaves the entry as it was.
		if (type == kShort && value <= 0xffff)
			Put16(entry + 8, (uint16)value);
		else if (type == kLong)
			Put32(entry + 8, value);
	}
};

} // namespace

int32 exif_orientation(const uint8* data, size_t length)
{
	if (data == nullptr)
		return 1;
	// The cast only lets Tiff hold the pointer; nothing below writes through it.
	Tiff tiff = {const_cast<uint8*>(data), length};
	if (!tiff.Open())
		return 1;
	size_t entry = tiff.FindEntry(tiff.FirstDirectory(), kOrientationTag);
	uint16 type, orientation;
	uint32 values;
	// A SHORT, stored in the entry itself.
	if (entry == 0 || !tiff.Get16(entry + 2, &type) || !tiff.Get32(entry + 4, &values) ||
	    type != kShort || values < 1 || !tiff.Get16(entry + 8, &orientation))
		return 1;
	return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

void exif_set_orientation(MetadataBlock& exif, int32 orientation)
{
	Tiff tiff = {exif.data(), exif.size()};
	if (tiff.Open())
		tiff.SetNumber(tiff.FirstDirectory(), kOrientationTag, (uint32)orientation);
}

void exif_set_dimensions(MetadataBlock& exif, uint32 width, uint32 height)
{
	Tiff tiff = {exif.data(), exif.size()};
	if (!tiff.Open())
		return;
	uint32 first = tiff.FirstDirectory();
	tiff.SetNumber(first, kImageWidthTag, width);
	tiff.SetNumber(first, kImageLengthTag, height);
	size_t pointer = tiff.FindEntry(first, kExifDirectoryTag);
	uint32 exifDirectory;
	if (pointer == 0 || !tiff.Get32(pointer + 8, &exifDirectory))
		return;
	tiff.SetNumber(exifDirectory, kPixelXTag, width);
	tiff.SetNumber(exifDirectory, kPixelYTag, height);
}

void exif_drop_thumbnail(MetadataBlock& exif)
{
	Tiff tiff = {exif.data(), exif.size()};
	uint32 first;
	uint16 count;
	if (!tiff.Open() || (first = tiff.FirstDirectory()) == 0 || !tiff.Get16(first, &count))
		return;
	// The offset of the next directory follows the last entry, and zero there ends the chain. The
	// thumbnail's bytes stay in the block, so its size is unchanged.
	size_t next = (size_t)first + 2 + (size_t)count * 12;
	uint32 thumbnail;
	if (tiff.Get32(next, &thumbnail))
		tiff.Put32(next, 0);
}

void exif_make_upright(MetadataBlock& exif, int32 orientation, uint32 width, uint32 height)
{
	if (orientation == 1)
		return;
	// The sizes passed in are the stored ones: 4000 × 3000 with orientation 6 is recorded as 3000
	// × 4000.
	bool swap = orientation_swaps_axes(orientation);
	exif_set_orientation(exif, 1);
	exif_set_dimensions(exif, swap ? height : width, swap ? width : height);
}

MetadataBlock exif_from_app1(const uint8* data, size_t length)
{
	if (data == nullptr || length <= 6 || memcmp(data, "Exif\0\0", 6) != 0)
		return MetadataBlock();
	return MetadataBlock(data + 6, data + length);
}

MetadataBlock exif_from_item(const uint8* data, size_t length)
{
	// The header may start at 0, at 4 after an offset, at 6 after "Exif\0\0" or at 10 after both,
	// which is why the search ends there.
	for (size_t start = 0; data != nullptr && start + 4 <= length && start <= 10; start++) {
		if (memcmp(data + start, "II*\0", 4) == 0 || memcmp(data + start, "MM\0*", 4) == 0)
			return MetadataBlock(data + start, data + length);
	}
	return MetadataBlock();
}
