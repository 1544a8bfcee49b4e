// The metadata of JPEG files: EXIF and XMP in APP1 segments, the ICC profile in APP2 segments
// (in chunks), IPTC in Photoshop's APP13 segment.
#pragma once

#include <PictureMetadata.h>

#include <vector>

#include <cstdio>
#include <jpeglib.h>

class WriterMetadata;

// The segments the reader keeps for jpeg_metadata (jpeg_save_markers for each).
extern const int kJPEGMetadataMarkers[3];

// The metadata of the saved segments of a file, its profile whatever its space.
PictureMetadata jpeg_metadata(jpeg_saved_marker_ptr markers);

struct JPEGSegment {
	int marker; // JPEG_APP0 + n
	std::vector<uint8> data;
};

// The segments that carry what the writer embeds, in file order, each at most 65 533 bytes
// (a block too large for one segment is left out); the profile goes separately, in chunks.
std::vector<JPEGSegment> jpeg_segments(const WriterMetadata& metadata);
