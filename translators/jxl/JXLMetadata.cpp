/*
 * Passes a picture's colour profile, orientation, EXIF and XMP to the encoder in two steps. The
 * first fills fields of the basic information; the second, run once that is set, hands over the
 * colour encoding and then the boxes. With no profile, the colours are declared sRGB.
 */
#include "JXLMetadata.h"

#include <ExifTags.h>
#include <WriterMetadata.h>

#include <vector>

void jxl_describe(JxlBasicInfo* info, const WriterMetadata& metadata)
{
	// The flag is only raised here; without a profile the caller's value stays.
	if (!metadata.Profile().empty())
		info->uses_original_profile = JXL_TRUE;
	// The codestream's orientation rules over the EXIF one; both must say the same.
	const MetadataBlock& exif = metadata.Exif();
	info->orientation = (JxlOrientation)exif_orientation(exif.data(), exif.size());
}

status_t jxl_add_metadata(JxlEncoder* encoder, const WriterMetadata& metadata)
{
	const MetadataBlock& icc = metadata.Profile();
	if (icc.empty()) {
		JxlColorEncoding colour;
		libjxl().JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
		if (libjxl().JxlEncoderSetColorEncoding(encoder, &colour) != JXL_ENC_SUCCESS)
			return B_ERROR;
	} else if (libjxl().JxlEncoderSetICCProfile(encoder, icc.data(), icc.size()) !=
	           JXL_ENC_SUCCESS) {
		return B_ERROR;
	}
	// With neither block, no container is requested.
	if (metadata.Exif().empty() && metadata.Xmp().empty())
		return B_OK;
	// Boxes live in the container format, and the encoder accepts them only after
	// JxlEncoderUseBoxes.
	if (libjxl().JxlEncoderUseContainer(encoder, JXL_TRUE) != JXL_ENC_SUCCESS ||
	    libjxl().JxlEncoderUseBoxes(encoder) != JXL_ENC_SUCCESS)
		return B_ERROR;
	if (!metadata.Exif().empty()) {
		// The box starts with the offset of the TIFF header that follows.
		std::vector<uint8> box(4, 0);
		box.insert(box.end(), metadata.Exif().begin(), metadata.Exif().end());
		if (libjxl().JxlEncoderAddBox(encoder, "Exif", box.data(), box.size(), JXL_FALSE) !=
		    JXL_ENC_SUCCESS)
			return B_ERROR;
	}
	if (!metadata.Xmp().empty() &&
	    libjxl().JxlEncoderAddBox(encoder, "xml ", metadata.Xmp().data(), metadata.Xmp().size(),
	                              JXL_FALSE) != JXL_ENC_SUCCESS)
		return B_ERROR;
	libjxl().JxlEncoderCloseBoxes(encoder);
	return B_OK;
}
