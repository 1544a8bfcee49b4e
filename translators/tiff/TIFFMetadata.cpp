#include "TIFFMetadata.h"

#include <SRGBConverter.h>
#include <WriterMetadata.h>

#include <vector>

namespace {

// Bytes per value of the IPTC-NAA tag: libtiff keeps it as bytes, older versions as 32-bit
// words.
size_t iptcUnit(TIFF* tiff)
{
	const TIFFField* field = TIFFFieldWithTag(tiff, TIFFTAG_RICHTIFFIPTC);
	return field != NULL && TIFFFieldDataType(field) == TIFF_LONG ? 4 : 1;
}

} // namespace

PictureMetadata tiff_metadata(TIFF* tiff)
{
	PictureMetadata metadata;
	uint32_t count = 0;
	void* data = NULL;
	if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &data) && data != NULL &&
	    SRGBConverter::ProfileSpace(data, count) == 'RGB ')
		metadata.icc.assign((const uint8*)data, (const uint8*)data + count);
	if (TIFFGetField(tiff, TIFFTAG_XMLPACKET, &count, &data) && data != NULL)
		metadata.xmp.assign((const uint8*)data, (const uint8*)data + count);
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
		words.resize((words.size() + 3) / 4 * 4, 0);
		TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, (uint32_t)(words.size() / unit), words.data());
	}
}
