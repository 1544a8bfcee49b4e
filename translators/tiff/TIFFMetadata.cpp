/*
 * Moves metadata between TIFF files and the translator's own blocks. ICC, XMP and IPTC go through
 * libtiff's tag calls on an open TIFF, while EXIF is read from the bytes of the file by
 * ExifDirectories. For that reason tiff_add_exif works on a finished file: it merges the camera's
 * tags into the existing first directory, appends the result and redirects the header to it.
 */
#include "TIFFMetadata.h"

#include <DataIO.h>
#include <ExifDirectories.h>
#include <SRGBConverter.h>
#include <WriterMetadata.h>

#include <cstring>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Bytes per value of the IPTC-NAA tag: libtiff keeps it as bytes, older versions as 32-bit
// words.
size_t iptcUnit(TIFF* tiff)
{
	const TIFFField* field = TIFFFieldWithTag(tiff, TIFFTAG_RICHTIFFIPTC);
	return field != NULL && TIFFFieldDataType(field) == TIFF_LONG ? 4 : 1;
}

// Gives ExifDirectories a reader whose offsets count from base. The comparison keeps base + offset
// from overflowing, and a short read counts as failure.
ExifDirectories::Reader readerOf(BPositionIO* io, off_t base)
{
	return [io, base](uint64 offset, void* buffer, size_t size) {
		return offset < (uint64)INT64_MAX - base &&
		       io->ReadAt(base + (off_t)offset, buffer, size) == (ssize_t)size;
	};
}

// The camera's tags of the file's first directory, with its EXIF and GPS directories.
MetadataBlock exifOfFile(BPositionIO* source, off_t base)
{
	ExifDirectories directories;
	if (!ExifDirectories::Read(readerOf(source, base), &directories))
		return MetadataBlock();
	// The main directory also describes how the pixels are stored; only the descriptive tags are
	// kept.
	std::erase_if(directories.main, [](const ExifEntry& entry) {
		return !ExifDirectories::IsDescriptive(entry.tag);
	});
	return directories.IsEmpty() ? MetadataBlock() : directories.ToBlock();
}

} // namespace

PictureMetadata tiff_metadata(TIFF* tiff, BPositionIO* source, off_t base)
{
	PictureMetadata metadata;
	metadata.exif = exifOfFile(source, base);
	uint32_t count = 0;
	void* data = NULL;
	// The pointers belong to libtiff, so the bytes are copied while the TIFF is still open.
	if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &data) && data != NULL &&
	    SRGBConverter::ProfileSpace(data, count) == 'RGB ')
		metadata.icc.assign((const uint8*)data, (const uint8*)data + count);
	if (TIFFGetField(tiff, TIFFTAG_XMLPACKET, &count, &data) && data != NULL)
		metadata.xmp.assign((const uint8*)data, (const uint8*)data + count);
	// The count may be in 4-byte words; the limit keeps the byte size below 4 GB.
	if (TIFFGetField(tiff, TIFFTAG_RICHTIFFIPTC, &count, &data) && data != NULL &&
	    count < 0x40000000)
		metadata.iptc.assign((const uint8*)data, (const uint8*)data + count * iptcUnit(tiff));
	return metadata;
}

void tiff_set_metadata(TIFF* tiff, const WriterMetadata& metadata)
{
	const MetadataBlock& profile = metadata.Profile();
	if (!profile.empty())
		TIFFSetField(tiff, TIFFTAG_ICCPROFILE, (uint32_t)profile.size(), profile.data());
	const MetadataBlock& xmp = metadata.Xmp();
	if (!xmp.empty())
		TIFFSetField(tiff, TIFFTAG_XMLPACKET, (uint32_t)xmp.size(), xmp.data());
	const MetadataBlock& iptc = metadata.Iptc();
	if (!iptc.empty()) {
		// Padded with zeros to whole 32-bit words, the tag's traditional type.
		size_t unit = iptcUnit(tiff);
		std::vector<uint8> words(iptc);
		// 5 bytes grow to 8, passed to libtiff as a count of 8 bytes or 2 words, depending on the
		// unit.
		words.resize((words.size() + 3) / 4 * 4, 0);
		TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, (uint32_t)(words.size() / unit), words.data());
	}
}

status_t tiff_add_exif(BPositionIO* destination, off_t base, const MetadataBlock& exif)
{
	ExifDirectories file, camera;
	uint8 header[4];
	// An empty or unreadable EXIF block leaves the file as it is and counts as success.
	if (exif.empty() || !ExifDirectories::Read(exif, &camera))
		return B_OK;
	if (destination->ReadAt(base, header, 4) != 4 ||
	    !ExifDirectories::Read(readerOf(destination, base), &file))
		return B_IO_ERROR;
	// The file's own tags win, so the camera's values cannot replace those that describe the
	// written picture.
	for (const ExifEntry& entry : camera.main) {
		bool present = std::any_of(file.main.begin(), file.main.end(),
		                           [&](const ExifEntry& own) { return own.tag == entry.tag; });
		if (ExifDirectories::IsDescriptive(entry.tag) && !present)
			file.main.push_back(entry);
	}
	file.exif = camera.exif;
	file.gps = camera.gps;
	// libtiff, and so most TIFF readers, take the picture's size only as LONG.
	for (ExifEntry& entry : file.exif) {
		if ((entry.tag == 0xa002 || entry.tag == 0xa003) && entry.type == 3 && entry.count == 1) {
			entry.type = 4;
			entry.value.resize(4, 0);
		}
	}

	off_t end = destination->Seek(0, SEEK_END);
	if (end < base)
		return B_IO_ERROR;
	// Directories must start at an even offset: a file of 1001 bytes gets one zero and the
	// directory starts at 1002.
	if ((end - base) % 2 != 0) {
		uint8 pad = 0;
		if (destination->Write(&pad, 1) != 1)
			return B_IO_ERROR;
		end++;
	}
	if (end - base > (off_t)UINT32_MAX)
		return B_NOT_SUPPORTED;
	uint32 offset = (uint32)(end - base);
	bool bigEndian = memcmp(header, "MM", 2) == 0;
	std::vector<uint8> directories = file.Layout(offset, bigEndian);
	uint8 pointer[4];
	for (int i = 0; i < 4; i++)
		pointer[i] = (uint8)(offset >> (8 * (bigEndian ? 3 - i : i)));
	// The header's pointer is changed last, and only if the directories were written in full;
	// until then it still leads to the old directory.
	if (destination->Write(directories.data(), directories.size()) != (ssize_t)directories.size() ||
	    destination->WriteAt(base + 4, pointer, 4) != 4)
		return B_IO_ERROR;
	return B_OK;
}
