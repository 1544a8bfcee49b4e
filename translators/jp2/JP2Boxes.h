// Finding the top-level boxes of a JP2 file, and the XMP box (a "uuid" box with XMP's id).
#pragma once

#include <SupportDefs.h>

#include <vector>

class BPositionIO;

struct JP2Box {
	off_t content; // where the box's contents start
	uint64 length; // the contents' length; UINT64_MAX for a last box that runs to the end
};

// The first top-level box of type (four characters) of the file at base, among its first 64;
// for "uuid", the first one whose contents start with uuid (16 bytes). False when there is none.
bool jp2_find_box(BPositionIO* source, off_t base, const char* type, const uint8* uuid,
                  JP2Box* box);

extern const uint8 kJP2XmpUuid[16];

// The XMP packet of the file at base; empty when it has none (or one of an unlikely size).
std::vector<uint8> jp2_read_xmp(BPositionIO* source, off_t base);

struct JP2Header {
	uint32 width;
	uint32 height;
	uint16 components; // 3 (RGB) or 4 (RGB and alpha), 8 bits each
};

// Writes a JP2 file: its signature, file type and header boxes, the colour box with the ICC
// profile, and the codestream.
status_t jp2_write_file(BPositionIO* destination, const JP2Header& header,
                        const std::vector<uint8>& profile, const uint8* codestream, size_t size);

// Appends an XMP box with the packet to the end of a JP2 file.
status_t jp2_append_xmp(BPositionIO* destination, const std::vector<uint8>& xmp);
