/*
 * Walks and builds the boxes of a JP2 file: a big-endian length that counts its own header, a
 * four-character type, then the contents. Reading goes through jp2_find_box, which jp2_read_xmp
 * uses to reach the packet. Writing assembles everything before the codestream in memory, inner
 * boxes first because an outer length depends on them, and then writes the codestream from the
 * caller's buffer. XMP is added by a separate call once the file is complete.
 */
#include "JP2Boxes.h"

#include <DataIO.h>

#include <cstdint>
#include <cstring>

const uint8 kJP2XmpUuid[16] = {0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                               0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};

namespace {

const int kMaximumBoxes = 64;
// Bounds the allocation in jp2_read_xmp, whose size comes from the file.
const uint64 kMaximumXmp = 16 * 1024 * 1024;

uint32 bigEndian32(const uint8* p)
{
	return (uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3];
}

// High byte first: 0x1234 is stored as 0x12, 0x34.
void put16(std::vector<uint8>& out, uint32 value)
{
	out.push_back((uint8)(value >> 8));
	out.push_back((uint8)value);
}

void put32(std::vector<uint8>& out, uint32 value)
{
	put16(out, value >> 16);
	put16(out, value & 0xffff);
}

// A box of type around contents.
std::vector<uint8> box(const char* type, const std::vector<uint8>& contents)
{
	std::vector<uint8> out;
	// The 8 bytes of length and type count too: the 12 bytes of "ftyp" contents make a box of 20.
	put32(out, (uint32)(8 + contents.size()));
	out.insert(out.end(), type, type + 4);
	out.insert(out.end(), contents.begin(), contents.end());
	return out;
}

} // namespace

bool jp2_find_box(BPositionIO* source, off_t base, const char* type, const uint8* uuid, JP2Box* box)
{
	// Only headers are read, each length leading to the next box; box is filled in only when the
	// result is true.
	off_t at = base;
	for (int count = 0; count < kMaximumBoxes; count++) {
		uint8 header[16];
		if (source->ReadAt(at, header, 8) != 8)
			return false;
		uint64 length = bigEndian32(header);
		off_t headerSize = 8;
		if (length == 1) { // a 64-bit length follows the type
			if (source->ReadAt(at + 8, header + 8, 8) != 8)
				return false;
			length = (uint64)bigEndian32(header + 8) << 32 | bigEndian32(header + 12);
			headerSize = 16;
		}
		// A length of 0 marks a box that runs to the end of the file, so no other can follow it.
		bool last = length == 0;
		// A length below the header's size, such as 2 to 7, would put the next box inside this
		// header, and one beyond INT64_MAX - at would overflow the position.
		if (!last && (length < (uint64)headerSize || length > (uint64)INT64_MAX - at))
			return false; // a broken length
		if (memcmp(header + 4, type, 4) == 0) {
			uint8 id[16];
			if (uuid == NULL ||
			    (source->ReadAt(at + headerSize, id, 16) == 16 && memcmp(id, uuid, 16) == 0)) {
				box->content = at + headerSize;
				box->length = last ? UINT64_MAX : length - headerSize;
				return true;
			}
		}
		if (last)
			return false;
		at += (off_t)length;
	}
	return false;
}

std::vector<uint8> jp2_read_xmp(BPositionIO* source, off_t base)
{
	JP2Box box;
	std::vector<uint8> xmp;
	// The contents start with the 16-byte id, which is not part of the packet. A box that runs to
	// the end has the length UINT64_MAX and so fails the size limit.
	if (!jp2_find_box(source, base, "uuid", kJP2XmpUuid, &box) || box.length < 16 ||
	    box.length - 16 > kMaximumXmp)
		return xmp;
	xmp.resize(box.length - 16);
	if (source->ReadAt(box.content + 16, xmp.data(), xmp.size()) != (ssize_t)xmp.size())
		xmp.clear();
	return xmp;
}

status_t jp2_write_file(BPositionIO* destination, const JP2Header& header,
                        const std::vector<uint8>& profile, const uint8* codestream, size_t size)
{
	if (size > UINT32_MAX - 8 || profile.size() > UINT32_MAX - 64)
		return B_NOT_SUPPORTED;
	std::vector<uint8> file = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0d, 0x0a, 0x87, 0x0a};
	std::vector<uint8> contents = {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '};
	std::vector<uint8> type = box("ftyp", contents);
	file.insert(file.end(), type.begin(), type.end());

	contents.clear();
	put32(contents, header.height);
	put32(contents, header.width);
	put16(contents, header.components);
	// 8-bit unsigned samples, wavelet compression, colour space known, no rights.
	contents.insert(contents.end(), {7, 7, 0, 0});
	// The standard wants "ihdr" first inside "jp2h", so the other boxes are added behind it.
	std::vector<uint8> boxes = box("ihdr", contents);
	contents = {2, 0, 0}; // method 2: a restricted ICC profile
	contents.insert(contents.end(), profile.begin(), profile.end());
	std::vector<uint8> colour = box("colr", contents);
	boxes.insert(boxes.end(), colour.begin(), colour.end());
	if (header.components == 4) {
		// The channels: red, green and blue are the colours 1 to 3, the fourth is opacity.
		contents.clear();
		put16(contents, 4);
		// Each entry is channel, type, association: 0 0 1, 1 0 2 and 2 0 3 for the colours, then 3
		// 1 0, where association 0 means the whole picture.
		for (uint32 channel = 0; channel < 4; channel++) {
			put16(contents, channel);
			put16(contents, channel == 3 ? 1 : 0);
			put16(contents, channel == 3 ? 0 : channel + 1);
		}
		std::vector<uint8> definition = box("cdef", contents);
		boxes.insert(boxes.end(), definition.begin(), definition.end());
	}
	std::vector<uint8> jp2Header = box("jp2h", boxes);
	file.insert(file.end(), jp2Header.begin(), jp2Header.end());
	// Only this box's header joins the buffer; the codestream follows from the caller's memory
	// without a copy.
	put32(file, (uint32)(8 + size));
	file.insert(file.end(), {'j', 'p', '2', 'c'});
	if (destination->Write(file.data(), file.size()) != (ssize_t)file.size() ||
	    destination->Write(codestream, size) != (ssize_t)size)
		return B_IO_ERROR;
	return B_OK;
}

status_t jp2_append_xmp(BPositionIO* destination, const std::vector<uint8>& xmp)
{
	// Header, id and packet: 1000 bytes of XMP give a length of 1024.
	uint64 length = 8 + 16 + xmp.size();
	if (length > UINT32_MAX)
		return B_NOT_SUPPORTED;
	uint8 header[8] = {(uint8)(length >> 24),
	                   (uint8)(length >> 16),
	                   (uint8)(length >> 8),
	                   (uint8)length,
	                   'u',
	                   'u',
	                   'i',
	                   'd'};
	// The file's last box has to carry its real length: one with length 0 would take in whatever
	// is appended here.
	if (destination->Seek(0, SEEK_END) < 0 ||
	    destination->Write(header, sizeof(header)) != (ssize_t)sizeof(header) ||
	    destination->Write(kJP2XmpUuid, 16) != 16 ||
	    destination->Write(xmp.data(), xmp.size()) != (ssize_t)xmp.size())
		return B_IO_ERROR;
	return B_OK;
}
