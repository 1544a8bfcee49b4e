/*
 * Decides which metadata blocks of a translation's message go into the output, and has the reader
 * convert the rows to sRGB when a colour profile does not.
 */
#include "WriterMetadata.h"

#include "BitsReader.h"
#include "ExifTags.h"
#include "SRGBConverter.h"

WriterMetadata::WriterMetadata(const BMessage* ioExtension, bool keep)
    : fBlocks(PictureMetadata::From(ioExtension)), fKeep(keep)
{
}

void WriterMetadata::Prepare(BitsReader* reader, uint32 holds, bool grayRows)
{
	MetadataBlock profile;
	// Taken out first, so that Profile() stays empty unless the profile is put back. With grayRows
	// set an 'RGB ' profile does not fit and goes to the reader instead.
	profile.swap(fBlocks.icc);
	uint32 space = SRGBConverter::ProfileSpace(profile.data(), profile.size());
	bool fits = space == (grayRows ? 'GRAY' : 'RGB ');
	if (fKeep && (holds & kProfile) != 0 && fits)
		fBlocks.icc.swap(profile);
	else if (!profile.empty())
		reader->ConvertToSRGB(profile);

	if (!fKeep || (holds & kExif) == 0)
		fBlocks.exif.clear();
	if (!fKeep || (holds & kXmp) == 0)
		fBlocks.xmp.clear();
	if (!fKeep || (holds & kIptc) == 0)
		fBlocks.iptc.clear();
	exif_set_dimensions(fBlocks.exif, (uint32)reader->Width(), (uint32)reader->Height());
	exif_drop_thumbnail(fBlocks.exif);
}

void WriterMetadata::AcceptGrayPixels(BitsReader* reader) const
{
	if (fBlocks.icc.empty())
		reader->AcceptGrayPixels();
}

void WriterMetadata::ConvertToSRGB(const BMessage* ioExtension, BitsReader* reader)
{
	WriterMetadata(ioExtension, false).Prepare(reader, 0, reader->IsGray());
}
