/*
 * Gathers colour profile, EXIF and XMP in step with the decoder's events. A box is read into one
 * growing buffer, and the target pointer says which block it will become; null means no box is
 * being read. A box is stored only when the next one starts or at the finish, so Finish must come
 * last.
 */
#include "JXLMetadataReader.h"

#include <ExifTags.h>
#include <SRGBConverter.h>

#include <cstring>

namespace {

// Boxes larger than this are not metadata we keep: a hostile file gets no unbounded buffer.
const size_t kLargestBox = 16 * 1024 * 1024;
const size_t kFirstBuffer = 64 * 1024;

bool IsSRGB(const JxlColorEncoding& colour)
{
	return colour.color_space == JXL_COLOR_SPACE_RGB && colour.white_point == JXL_WHITE_POINT_D65 &&
	       colour.primaries == JXL_PRIMARIES_SRGB &&
	       colour.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

} // namespace

JXLMetadataReader::JXLMetadataReader(JxlDecoder* decoder) : fDecoder(decoder)
{
	libjxl().JxlDecoderSetDecompressBoxes(decoder, JXL_TRUE);
}

void JXLMetadataReader::ColourEncoding()
{
	JxlColorEncoding colour;
	if (libjxl().JxlDecoderGetColorAsEncodedProfile(fDecoder, NULL, JXL_COLOR_PROFILE_TARGET_DATA,
	                                                &colour) == JXL_DEC_SUCCESS &&
	    IsSRGB(colour))
		return;
	size_t size = 0;
	if (libjxl().JxlDecoderGetICCProfileSize(fDecoder, NULL, JXL_COLOR_PROFILE_TARGET_DATA,
	                                         &size) != JXL_DEC_SUCCESS ||
	    size == 0 || size > kLargestBox)
		return;
	// Only RGB profiles are kept; on any failure the profile stays empty.
	MetadataBlock icc(size);
	if (libjxl().JxlDecoderGetColorAsICCProfile(fDecoder, NULL, JXL_COLOR_PROFILE_TARGET_DATA,
	                                            icc.data(), size) == JXL_DEC_SUCCESS &&
	    SRGBConverter::ProfileSpace(icc.data(), icc.size()) == 'RGB ')
		fMetadata.icc = std::move(icc);
}

status_t JXLMetadataReader::BoxStarts()
{
	// The previous box must be stored first: the emptiness tests below then see it, so the first
	// non-empty block of each kind wins.
	BoxEnds();
	JxlBoxType type;
	if (libjxl().JxlDecoderGetBoxType(fDecoder, type, JXL_TRUE) != JXL_DEC_SUCCESS)
		return B_ILLEGAL_DATA;
	fExif = memcmp(type, "Exif", 4) == 0;
	if (fExif && fMetadata.exif.empty())
		fTarget = &fMetadata.exif;
	else if (memcmp(type, "xml ", 4) == 0 && fMetadata.xmp.empty())
		fTarget = &fMetadata.xmp;
	else
		return B_OK;
	fBox.resize(kFirstBuffer);
	return libjxl().JxlDecoderSetBoxBuffer(fDecoder, fBox.data(), fBox.size()) == JXL_DEC_SUCCESS
	           ? B_OK
	           : B_ERROR;
}

status_t JXLMetadataReader::BoxNeedsMore()
{
	if (fTarget == nullptr)
		return B_ILLEGAL_DATA;
	// The buffer is taken back before resizing, which may move it. The decoder reports the bytes
	// left unfilled, so writing resumes right after the used ones.
	size_t unused = libjxl().JxlDecoderReleaseBoxBuffer(fDecoder);
	size_t used = fBox.size() - unused;
	// Doubling from 64 KiB reaches 16 MiB after eight steps; a box that still needs more is
	// dropped.
	if (fBox.size() * 2 > kLargestBox) {
		// Too large: the rest of the box is skipped.
		fTarget = nullptr;
		fBox.clear();
		return B_OK;
	}
	fBox.resize(fBox.size() * 2);
	return libjxl().JxlDecoderSetBoxBuffer(fDecoder, fBox.data() + used, fBox.size() - used) ==
	               JXL_DEC_SUCCESS
	           ? B_OK
	           : B_ERROR;
}

void JXLMetadataReader::BoxEnds()
{
	if (fTarget == nullptr)
		return;
	size_t unused = libjxl().JxlDecoderReleaseBoxBuffer(fDecoder);
	// Cuts the unfilled tail: 65536 bytes with 65000 unused leave 536.
	fBox.resize(fBox.size() - unused);
	*fTarget = fExif ? exif_from_item(fBox.data(), fBox.size()) : fBox;
	fTarget = nullptr;
	fBox.clear();
}

PictureMetadata JXLMetadataReader::Finish()
{
	// No further box event follows the last box, so it is stored here.
	BoxEnds();
	if (!fMetadata.exif.empty())
		exif_set_orientation(fMetadata.exif, 1);
	return fMetadata;
}
