/*
 * Moves metadata between libheif and the translator's own blocks. For reading, heif_metadata
 * collects Exif, XMP and the ICC profile from a picture handle, and whatever is absent or
 * unreadable just stays empty. For writing there are two steps at different times: the profile is
 * set on the image before it is encoded, while Exif and XMP are attached to the handle of the
 * encoded picture.
 */
#include "HEIFMetadata.h"

#include <ExifTags.h>
#include <SRGBConverter.h>
#include <WriterMetadata.h>

#include <cstring>
#include <vector>

namespace {

// The first metadata item of the type (and, for "mime" items, of the content type).
MetadataBlock ItemOf(const heif_image_handle* handle, const char* type, const char* content)
{
	int count = libheif().heif_image_handle_get_number_of_metadata_blocks(handle, type);
	if (count <= 0)
		return MetadataBlock();
	std::vector<heif_item_id> ids((size_t)count);
	// The second call returns how many IDs it really stored, and the loop goes by that number.
	count =
	    libheif().heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
	for (int i = 0; i < count; i++) {
		const char* found = libheif().heif_image_handle_get_metadata_content_type(handle, ids[i]);
		// A NULL content accepts an item of any content type.
		if (content != nullptr && (found == nullptr || strcmp(found, content) != 0))
			continue;
		size_t size = libheif().heif_image_handle_get_metadata_size(handle, ids[i]);
		MetadataBlock block(size);
		// An empty or unreadable item is passed over and the next match is tried.
		if (size > 0 &&
		    libheif().heif_image_handle_get_metadata(handle, ids[i], block.data()).code ==
		        heif_error_Ok)
			return block;
	}
	return MetadataBlock();
}

bool Failed(const heif_error& error)
{
	return error.code != heif_error_Ok;
}

} // namespace

PictureMetadata heif_metadata(const heif_image_handle* handle)
{
	PictureMetadata metadata;
	MetadataBlock exif = ItemOf(handle, "Exif", nullptr);
	// In HEIF an Exif item begins with a four-byte offset to the TIFF header, so its bytes are not
	// used as they are.
	metadata.exif = exif_from_item(exif.data(), exif.size());
	// The pixels are already upright, so the old orientation would make a viewer turn them a
	// second time.
	if (!metadata.exif.empty())
		exif_set_orientation(metadata.exif, 1);
	metadata.xmp = ItemOf(handle, "mime", "application/rdf+xml");
	heif_color_profile_type type = libheif().heif_image_handle_get_color_profile_type(handle);
	// Both ICC kinds are taken; a profile given as nclx code numbers has no ICC data to hand over.
	if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
		MetadataBlock icc(libheif().heif_image_handle_get_raw_color_profile_size(handle));
		if (!icc.empty() &&
		    !Failed(libheif().heif_image_handle_get_raw_color_profile(handle, icc.data())) &&
		    SRGBConverter::ProfileSpace(icc.data(), icc.size()) == 'RGB ')
			metadata.icc = std::move(icc);
	}
	return metadata;
}

// No profile to embed counts as success.
status_t heif_set_profile(heif_image* image, const WriterMetadata& metadata)
{
	const MetadataBlock& icc = metadata.Profile();
	if (icc.empty())
		return B_OK;
	return Failed(libheif().heif_image_set_raw_color_profile(image, "prof", icc.data(), icc.size()))
	           ? B_NO_MEMORY
	           : B_OK;
}

// Empty blocks are skipped. A failure with Exif returns before XMP is tried.
status_t heif_add_metadata(heif_context* context, const heif_image_handle* handle,
                           const WriterMetadata& metadata)
{
	if (!metadata.Exif().empty() &&
	    Failed(libheif().heif_context_add_exif_metadata(context, handle, metadata.Exif().data(),
	                                                    (int)metadata.Exif().size())))
		return B_ERROR;
	if (!metadata.Xmp().empty() &&
	    Failed(libheif().heif_context_add_XMP_metadata(context, handle, metadata.Xmp().data(),
	                                                   (int)metadata.Xmp().size())))
		return B_ERROR;
	return B_OK;
}
