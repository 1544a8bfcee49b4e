/*
 * Moves metadata between libpng's info struct and the translator's own blocks, in both directions.
 * For reading, png_metadata copies EXIF, profile and XMP out, so the result outlives the info
 * struct, while png_orientation needs only the EXIF. For writing, png_set_metadata sets a chunk
 * only for what is present.
 */
#include "PNGMetadata.h"

#include <ExifTags.h>
#include <SRGBConverter.h>
#include <WriterMetadata.h>

#include <cstring>

const char kPNGXmpKeyword[] = "XML:com.adobe.xmp";

PictureMetadata png_metadata(png_structp png, png_infop info)
{
	PictureMetadata metadata;
	png_bytep exif = NULL;
	png_uint_32 exifLength = 0;
	if (png_get_eXIf_1(png, info, &exifLength, &exif) != 0 && exif != NULL)
		metadata.exif.assign(exif, exif + exifLength);

	png_charp name = NULL;
	int compression = 0;
	png_bytep profile = NULL;
	png_uint_32 profileLength = 0;
	if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) != 0 &&
	    profile != NULL && SRGBConverter::ProfileSpace(profile, profileLength) == 'RGB ')
		metadata.icc.assign(profile, profile + profileLength);

	png_textp texts = NULL;
	int count = png_get_text(png, info, &texts, NULL);
	for (int i = 0; i < count; i++) {
		if (strcmp(texts[i].key, kPNGXmpKeyword) != 0)
			continue;
		// libpng puts the length of an iTXt text in itxt_length and that of tEXt or zTXt in
		// text_length, leaving the other zero; the compression value tells the kinds apart, iTXt
		// having 1 and up.
		size_t length = texts[i].compression >= PNG_ITXT_COMPRESSION_NONE ? texts[i].itxt_length
		                                                                  : texts[i].text_length;
		metadata.xmp.assign((const uint8*)texts[i].text, (const uint8*)texts[i].text + length);
		// The first chunk with the keyword wins; later duplicates are ignored.
		break;
	}
	return metadata;
}

int32 png_orientation(png_structp png, png_infop info)
{
	png_bytep exif = NULL;
	png_uint_32 length = 0;
	if (png_get_eXIf_1(png, info, &length, &exif) == 0 || exif == NULL)
		return 1;
	return exif_orientation(exif, length);
}

void png_set_metadata(png_structp png, png_infop info, const WriterMetadata* metadata,
                      const char* xmp)
{
	const MetadataBlock& exif = metadata->Exif();
	if (!exif.empty())
		png_set_eXIf_1(png, info, (png_uint_32)exif.size(), (png_bytep)exif.data());
	const MetadataBlock& profile = metadata->Profile();
	if (!profile.empty()) {
		png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, profile.data(),
		             (png_uint_32)profile.size());
	}
	if (*xmp != '\0') {
		png_text text;
		// Zeroes the lengths too, which libpng works out itself from the string.
		memset(&text, 0, sizeof(text));
		text.compression = PNG_ITXT_COMPRESSION_NONE;
		text.key = (png_charp)kPNGXmpKeyword;
		text.text = (png_charp)xmp;
		text.lang = (png_charp) "";
		text.lang_key = (png_charp) "";
		png_set_text(png, info, &text, 1);
	}
}
