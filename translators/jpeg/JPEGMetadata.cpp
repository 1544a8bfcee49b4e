/*
 * Carries metadata between JPEG segments and plain blocks, in both directions. On reading, one
 * walk over libjpeg's saved markers recognises each block by its segment number and prefix, and
 * the profile's chunks are gathered first and joined only after the walk. On writing, each block
 * gets its prefix back, and IPTC is also wrapped in an image resource. The prefix constants are
 * compared and written with sizeof, so their terminating zero is part of them.
 */
#include "JPEGMetadata.h"

#include <ExifTags.h>
#include <WriterMetadata.h>

#include <cstring>
#include <map>

const int kJPEGMetadataMarkers[3] = {JPEG_APP0 + 1, JPEG_APP0 + 2, JPEG_APP0 + 13};

namespace {

const char kXmpPrefix[] = "http://ns.adobe.com/xap/1.0/"; // and its terminating zero
const char kIccPrefix[] = "ICC_PROFILE";
const char kPhotoshopPrefix[] = "Photoshop 3.0";
const uint16 kIptcResource = 0x0404;
// A segment's 16-bit length field counts its own two bytes, which leaves 65535 − 2 for the data.
const size_t kMaximumSegment = 65533;

bool startsWith(const uint8* data, size_t length, const char* prefix, size_t prefixLength)
{
	return length >= prefixLength && memcmp(data, prefix, prefixLength) == 0;
}

uint32 bigEndian32(const uint8* p)
{
	return (uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3];
}

// The IPTC datasets among the image resources ("8BIM" blocks) of an APP13 segment.
MetadataBlock iptcOfResources(const uint8* data, size_t length)
{
	size_t at = 0;
	// Twelve bytes is the smallest block: signature 4, id 2, empty padded name 2, size 4. The
	// subtraction cannot wrap, since at never passes length.
	while (length - at >= 12 && memcmp(data + at, "8BIM", 4) == 0) {
		uint16 id = (uint16)(data[at + 4] << 8 | data[at + 5]);
		// A Pascal name padded to an even length, then the size and the data, also padded.
		size_t nameLength = data[at + 6];
		// The name's length byte counts towards the padding. An empty name takes (0 + 2) & ~1 = 2
		// bytes, and a name of three characters takes 4.
		size_t sizeAt = at + 6 + ((nameLength + 2) & ~(size_t)1);
		if (sizeAt > length || length - sizeAt < 4)
			break;
		uint32 size = bigEndian32(data + sizeAt);
		size_t dataAt = sizeAt + 4;
		if (size > length - dataAt)
			break;
		if (id == kIptcResource)
			return MetadataBlock(data + dataAt, data + dataAt + size);
		// Data of odd size is followed by a pad byte: after 5 bytes the next block starts 6
		// further on. If the pad is cut off, at would pass length, so the walk stops there.
		at = dataAt + ((size + 1) & ~(size_t)1);
		if (at > length)
			break;
	}
	return MetadataBlock();
}

// The profile from its chunks: each says its number (from 1) and the number of chunks. Chunks
// that are missing, repeated or inconsistent give no profile.
MetadataBlock profileOfChunks(const std::map<int, std::pair<const uint8*, size_t>>& chunks,
                              int count)
{
	// The keys are distinct, so the right number of them with 1 as the lowest and count as the
	// highest must be exactly 1 … count. With a count of 3, chunks 1 and 3 fail by their number,
	// and chunks 1, 2 and 4 fail by the last key.
	if (count == 0 || (int)chunks.size() != count || chunks.begin()->first != 1 ||
	    chunks.rbegin()->first != count)
		return MetadataBlock();
	MetadataBlock profile;
	// The map iterates by chunk number, so the chunks may come in any order in the file.
	for (const auto& [number, chunk] : chunks)
		profile.insert(profile.end(), chunk.first, chunk.first + chunk.second);
	return profile;
}

} // namespace

PictureMetadata jpeg_metadata(jpeg_saved_marker_ptr markers)
{
	PictureMetadata metadata;
	// Holds pointers into libjpeg's saved markers, not copies, so the decompressor must not be
	// destroyed before the profile is joined.
	std::map<int, std::pair<const uint8*, size_t>> chunks;
	int chunkCount = 0;
	bool chunksConsistent = true;
	for (jpeg_saved_marker_ptr marker = markers; marker != NULL; marker = marker->next) {
		const uint8* data = marker->data;
		size_t length = marker->data_length;
		if (marker->marker == JPEG_APP0 + 1) {
			// The first EXIF, XMP and IPTC blocks found are kept, and later ones are ignored.
			if (metadata.exif.empty())
				metadata.exif = exif_from_app1(data, length);
			if (metadata.xmp.empty() && startsWith(data, length, kXmpPrefix, sizeof(kXmpPrefix)))
				metadata.xmp.assign(data + sizeof(kXmpPrefix), data + length);
		} else if (marker->marker == JPEG_APP0 + 2 &&
		           startsWith(data, length, kIccPrefix, sizeof(kIccPrefix)) &&
		           length >= sizeof(kIccPrefix) + 2) {
			// After the 12 bytes of the prefix come the chunk's number and the count, so the
			// profile's bytes start at 14.
			int number = data[sizeof(kIccPrefix)];
			int count = data[sizeof(kIccPrefix) + 1];
			if (chunkCount != 0 && count != chunkCount)
				chunksConsistent = false;
			chunkCount = count;
			// emplace refuses a number that is already there, which is how a repeated chunk is
			// noticed.
			if (!chunks
			         .emplace(number, std::make_pair(data + sizeof(kIccPrefix) + 2,
			                                         length - sizeof(kIccPrefix) - 2))
			         .second)
				chunksConsistent = false;
		} else if (marker->marker == JPEG_APP0 + 13 && metadata.iptc.empty() &&
		           startsWith(data, length, kPhotoshopPrefix, sizeof(kPhotoshopPrefix))) {
			metadata.iptc =
			    iptcOfResources(data + sizeof(kPhotoshopPrefix), length - sizeof(kPhotoshopPrefix));
		}
	}
	if (chunksConsistent)
		metadata.icc = profileOfChunks(chunks, chunkCount);
	return metadata;
}

std::vector<JPEGSegment> jpeg_segments(const WriterMetadata& metadata)
{
	std::vector<JPEGSegment> segments;
	// The prefix takes room from the segment: after the 6 bytes for EXIF, the largest block that
	// fits is 65527 bytes.
	auto add = [&](const char* prefix, size_t prefixLength, const MetadataBlock& block) {
		if (block.empty() || block.size() > kMaximumSegment - prefixLength)
			return;
		JPEGSegment segment = {JPEG_APP0 + 1, std::vector<uint8>(prefix, prefix + prefixLength)};
		segment.data.insert(segment.data.end(), block.begin(), block.end());
		segments.push_back(std::move(segment));
	};
	add("Exif\0\0", 6, metadata.Exif());
	add(kXmpPrefix, sizeof(kXmpPrefix), metadata.Xmp());

	const MetadataBlock& iptc = metadata.Iptc();
	if (!iptc.empty()) {
		JPEGSegment segment = {
		    JPEG_APP0 + 13,
		    std::vector<uint8>(kPhotoshopPrefix, kPhotoshopPrefix + sizeof(kPhotoshopPrefix))};
		// The 12-byte header that iptcOfResources reads back: signature, id, empty name and the
		// size, high byte first. The size is that of the data without its pad byte.
		const uint8 resource[] = {'8',
		                          'B',
		                          'I',
		                          'M',
		                          kIptcResource >> 8,
		                          kIptcResource & 0xff,
		                          0,
		                          0, // an empty name, padded
		                          (uint8)(iptc.size() >> 24),
		                          (uint8)(iptc.size() >> 16),
		                          (uint8)(iptc.size() >> 8),
		                          (uint8)iptc.size()};
		segment.data.insert(segment.data.end(), resource, resource + sizeof(resource));
		segment.data.insert(segment.data.end(), iptc.begin(), iptc.end());
		if (iptc.size() % 2 != 0)
			segment.data.push_back(0);
		// The prefix and header take 14 + 12 = 26 bytes, so 65506 bytes of IPTC still fit. With
		// 65507 the pad byte brings the segment to 65534, and it is left out.
		if (segment.data.size() <= kMaximumSegment)
			segments.push_back(std::move(segment));
	}
	return segments;
}
