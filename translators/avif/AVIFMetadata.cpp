/*
 * Carries Exif, XMP and the colour profile between libavif's images and the translator's own
 * metadata types, one function for each direction; blocks that are empty are skipped both ways.
 */
#include "AVIFMetadata.h"

#include <ExifTags.h>
#include <SRGBConverter.h>
#include <WriterMetadata.h>

PictureMetadata avif_metadata(const avifImage* image)
{
	PictureMetadata metadata;
	if (image->exif.size > 0)
		metadata.exif = exif_from_item(image->exif.data, image->exif.size);
	if (image->xmp.size > 0)
		metadata.xmp.assign(image->xmp.data, image->xmp.data + image->xmp.size);
	// 'RGB ', with its trailing space, is the ICC signature for RGB data; a profile of another
	// space could not describe the RGB pixels handed over.
	if (SRGBConverter::ProfileSpace(image->icc.data, image->icc.size) == 'RGB ')
		metadata.icc.assign(image->icc.data, image->icc.data + image->icc.size);
	return metadata;
}

void avif_set_metadata(avifImage* image, const WriterMetadata& metadata)
{
	if (!metadata.Exif().empty())
		libavif().avifImageSetMetadataExif(image, metadata.Exif().data(), metadata.Exif().size());
	if (!metadata.Xmp().empty())
		libavif().avifImageSetMetadataXMP(image, metadata.Xmp().data(), metadata.Xmp().size());
	if (!metadata.Profile().empty())
		libavif().avifImageSetProfileICC(image, metadata.Profile().data(),
		                                 metadata.Profile().size());
}
