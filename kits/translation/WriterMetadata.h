// A writer's side of the metadata that travels with a picture (see PictureMetadata.h): the
// blocks of its translation's extension message that it should embed, and the conversion to
// sRGB of a picture whose profile it will not embed.
#pragma once

#include <PictureMetadata.h>

class BitsReader;

class WriterMetadata {
public:
	// What the writer can hold. Writers list theirs once.
	enum {
		kExif = 1 << 0,
		kXmp = 1 << 1,
		kIptc = 1 << 2,
		kProfile = 1 << 3,
	};

	// keep is the writer's "metadata/keep" setting with the message's override applied.
	WriterMetadata(const BMessage* ioExtension, bool keep);

	// Call after reader->ReadHeader(), with what the format can hold and whether the rows are
	// written as grey. Drops the blocks the format cannot hold, gives the EXIF the picture's
	// width and height (and no thumbnail, which would show the picture as read), and sets the
	// reader to deliver sRGB rows when the picture has a profile that is not embedded: the format
	// holds none, the metadata is not kept, or the profile is not of the space written (an RGB
	// profile for grey rows, a grey one for colour rows).
	void Prepare(BitsReader* reader, uint32 holds, bool grayRows);

	// Lets the reader take a colour picture of grey pixels only as grey (see
	// BitsReader::AcceptGrayPixels()), unless the picture has a colour profile: its colour rows
	// then go with the profile as they are. Call before Prepare().
	void AcceptGrayPixels(BitsReader* reader) const;

	// For writers of formats that hold no metadata and no profile, after reader->ReadHeader():
	// the rows of a picture with a profile come converted to sRGB.
	static void ConvertToSRGB(const BMessage* ioExtension, BitsReader* reader);

	// The blocks to embed; empty when there is nothing to embed.
	const MetadataBlock& Exif() const { return fBlocks.exif; }
	const MetadataBlock& Xmp() const { return fBlocks.xmp; }
	const MetadataBlock& Iptc() const { return fBlocks.iptc; }
	const MetadataBlock& Profile() const { return fBlocks.icc; }

private:
	PictureMetadata fBlocks;
	bool fKeep;
};
