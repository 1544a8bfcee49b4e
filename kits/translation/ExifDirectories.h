// EXIF as directories of entries, for moving it between formats that store it differently: a
// TIFF file keeps the camera's tags in its own first directory, beside the picture's layout, and
// points from there to the EXIF and GPS directories; other formats carry the same as a TIFF
// structure of its own (a "metadata/exif" block, see PictureMetadata.h).
#pragma once

#include <PictureMetadata.h>

#include <functional>
#include <vector>

struct ExifEntry {
	uint16 tag;
	uint16 type;
	uint32 count;
	std::vector<uint8> value; // count values of type, little-endian
};

struct ExifDirectories {
	std::vector<ExifEntry> main; // the first directory, without pointers to other directories
	std::vector<ExifEntry> exif; // the EXIF directory, without the interoperability pointer
	std::vector<ExifEntry> gps;  // the GPS directory

	// Reads bytes at an offset of the TIFF structure; false when they are not there.
	typedef std::function<bool(uint64 offset, void* buffer, size_t size)> Reader;

	// The directories of a TIFF structure: an EXIF block or a whole TIFF file. Entries that
	// are malformed or point outside the structure are left out. False when it is no TIFF.
	static bool Read(const Reader& read, ExifDirectories* directories);
	static bool Read(const MetadataBlock& block, ExifDirectories* directories);

	// Whether a tag of the first directory describes the picture (camera, date, author, print
	// resolution…) rather than how its pixels are stored.
	static bool IsDescriptive(uint16 tag);

	bool IsEmpty() const { return main.empty() && exif.empty() && gps.empty(); }

	// The directories as one TIFF structure (little-endian), header included.
	MetadataBlock ToBlock() const;

	// The directories laid out to be placed at offset base of a TIFF file of that byte order:
	// the first directory at base (base must be even), then the others and the values.
	std::vector<uint8> Layout(uint32 base, bool bigEndian) const;
};
