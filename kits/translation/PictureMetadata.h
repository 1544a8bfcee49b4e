// Metadata that travels beside a picture: its EXIF, XMP and IPTC blocks and its ICC colour
// profile, each as the raw bytes the file carries. They cross the translator interface as
// optional fields of the extension message, so that a translator that knows nothing of
// metadata keeps working (it reads pictures without them and writes none).
//
// Reading (a translator's own format → 'bits'): when the caller passes an extension message, a
// reader that knows metadata adds one B_RAW_TYPE field for each block the file carries, after a
// successful decode, and removes fields of these names that the message held before:
//
//   "metadata/exif"  EXIF as a TIFF structure, starting with "II*\0" or "MM\0*" (without the
//                    "Exif\0\0" that JPEG and some other formats put in front). A reader that
//                    turned the picture upright by the EXIF orientation hands over EXIF that
//                    says orientation 1 and gives the turned width and height; a reader set to
//                    leave pictures as stored keeps the tag as it was.
//   "metadata/xmp"   the XMP packet, UTF-8 XML.
//   "metadata/iptc"  IPTC-IIM datasets (what Photoshop's image resource 0x0404 holds).
//   "metadata/icc"   the ICC profile of the colour space the bitmap's pixels are in: an RGB
//                    profile for a colour bitmap, a grey one for a B_GRAY8 bitmap. A profile
//                    that does not fit the bitmap handed over (a CMYK profile, or a grey one
//                    for a picture delivered as RGB) gives no field: the pixels are taken as
//                    sRGB, or the reader converted them to it.
//
// Writing ('bits' → a translator's own format): a writer takes the same fields from the
// extension message and embeds what its format can hold, with its own library. Where the
// format can hold no profile, a writer converts the pixels of a picture with a profile to sRGB
// first, so that it still looks right (WriterMetadata does both). The writer gives the EXIF the
// width and height of the picture it writes, and leaves out its thumbnail, which shows the
// picture as it was read.
//
//   "metadata/keep"  bool or int32; 0 writes no metadata and no profile (the pixels of a picture
//                    with a profile are converted to sRGB). Every writer that knows metadata has
//                    a setting of this name, default 1, that the field overrides for one call.
//
// PictureMetadata is the caller's view of the same fields.
#pragma once

#include <SupportDefs.h>

#include <vector>

class BMessage;

#define B_METADATA_EXIF "metadata/exif"
#define B_METADATA_XMP "metadata/xmp"
#define B_METADATA_IPTC "metadata/iptc"
#define B_METADATA_ICC "metadata/icc"
#define B_METADATA_KEEP "metadata/keep"

typedef std::vector<uint8> MetadataBlock;

struct PictureMetadata {
	MetadataBlock exif;
	MetadataBlock xmp;
	MetadataBlock iptc;
	MetadataBlock icc;

	// The blocks of message; those it lacks (or a NULL message) are empty.
	static PictureMetadata From(const BMessage* message);

	// Replaces the metadata fields of message by these blocks; empty blocks add no field.
	status_t ReplaceIn(BMessage* message) const;

	bool IsEmpty() const { return exif.empty() && xmp.empty() && iptc.empty() && icc.empty(); }
};
