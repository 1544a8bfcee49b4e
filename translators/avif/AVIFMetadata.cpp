#include "AVIFMetadata.h"

#include <SRGBConverter.h>
#include <WriterMetadata.h>

#include <cstring>

namespace {

// The TIFF structure of an Exif payload, which may come after JPEG's "Exif\0\0" or after the
// offset to the TIFF header that the item itself starts with.
MetadataBlock tiffOfExif(const uint8* data, size_t size)
{
	for (size_t start = 0; start + 4 <= size && start <= 10; start++) {
		if (memcmp(data + start, "II*\0", 4) == 0 || memcmp(data + start, "MM\0*", 4) == 0)
			return MetadataBlock(data + start, data + size);
	}
	return MetadataBlock();
}

} // namespace

PictureMetadata avif_metadata(const avifImage* image)
{
	PictureMetadata metadata;
	if (image->exif.size > 0)
		metadata.exif = tiffOfExif(image->exif.data, image->exif.size);
	if (image->xmp.size > 0)
		metadata.xmp.assign(image->xmp.data, image->xmp.data + image->xmp.size);
	if (SRGBConverter::ProfileSpace(image->icc.data, image->icc.size) == 'RGB ')
		metadata.icc.assign(image->icc.data, image->icc.data + image->icc.size);
	return metadata;
}

void avif_set_metadata(avifImage* image, const WriterMetadata& metadata)
{
	if (!metadata.Exif().empty())
		avifImageSetMetadataExif(image, metadata.Exif().data(), metadata.Exif().size());
	if (!metadata.Xmp().empty())
		avifImageSetMetadataXMP(image, metadata.Xmp().data(), metadata.Xmp().size());
	if (!metadata.Profile().empty())
		avifImageSetProfileICC(image, metadata.Profile().data(), metadata.Profile().size());
}
