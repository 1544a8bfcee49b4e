/*
 * Builds one Little CMS transform from a profile to sRGB and runs rows of pixels through it. The
 * constructor picks the input layout by the colour space that ProfileSpace finds in the header;
 * when that or the library fails, fTransform stays null, InitCheck reports it and ConvertRow
 * leaves its output alone. ConvertBitmap wraps these steps for a whole bitmap, one row at a time.
 */
#include "SRGBConverter.h"

#include <Bitmap.h>

#include <lcms2.h>

#include <cstring>

namespace {

const uint32 kRGBSpace = 'RGB ';
const uint32 kGraySpace = 'GRAY';
const uint32 kCMYKSpace = 'CMYK';
const size_t kProfileHeaderSize = 128;

// Grey rows are read from their blue byte, the other three skipped.
const cmsUInt32Number kGrayOfBGRA =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);

} // namespace

SRGBConverter::SRGBConverter(const void* profile, size_t size, bool invertedCMYK)
{
	cmsUInt32Number format;
	switch (ProfileSpace(profile, size)) {
	case kRGBSpace:
		format = TYPE_BGRA_8;
		break;
	case kGraySpace:
		format = kGrayOfBGRA;
		break;
	case kCMYKSpace:
		format = invertedCMYK ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
		// The fourth input byte is K, not alpha, so ConvertRow must overwrite it after its copy.
		fOpaque = true;
		break;
	default:
		return;
	}
	cmsHPROFILE input = cmsOpenProfileFromMem(profile, (cmsUInt32Number)size);
	if (input == nullptr)
		return;
	cmsHPROFILE output = cmsCreate_sRGBProfile();
	if (output != nullptr) {
		// No cache: one transform may convert rows in several threads at once.
		fTransform = cmsCreateTransform(input, format, output, TYPE_BGRA_8, INTENT_PERCEPTUAL,
		                                cmsFLAGS_NOCACHE);
		// A finished transform no longer needs its profiles, so both are closed here whether or
		// not it was created.
		cmsCloseProfile(output);
	}
	cmsCloseProfile(input);
}

SRGBConverter::SRGBConverter(const MetadataBlock& profile)
    : SRGBConverter(profile.data(), profile.size())
{
}

SRGBConverter::~SRGBConverter()
{
	if (fTransform != nullptr)
		cmsDeleteTransform(fTransform);
}

void SRGBConverter::ConvertRow(const uint8* in, uint8* out, int32 width) const
{
	if (fTransform == nullptr || width <= 0)
		return;
	// The transform writes only the colour bytes: the fourth comes along with the copy.
	if (out != in)
		memcpy(out, in, (size_t)width * 4);
	cmsDoTransform(fTransform, in, out, (cmsUInt32Number)width);
	if (fOpaque) {
		for (int32 x = 0; x < width; x++)
			out[x * 4 + 3] = 255;
	}
}

status_t SRGBConverter::ConvertBitmap(BBitmap* bitmap, const MetadataBlock& profile)
{
	if (bitmap == nullptr)
		return B_BAD_VALUE;
	// Tested before the colour space, so a bitmap of another space without a profile also counts
	// as done.
	if (profile.empty())
		return B_OK;
	color_space space = bitmap->ColorSpace();
	if (space != B_RGB32 && space != B_RGBA32)
		return B_BAD_VALUE;
	SRGBConverter converter(profile);
	if (converter.InitCheck() != B_OK)
		return converter.InitCheck();
	// Bounds are inclusive: a bitmap 640 pixels wide spans 0 to 639, and IntegerWidth gives 639.
	int32 width = bitmap->Bounds().IntegerWidth() + 1;
	int32 height = bitmap->Bounds().IntegerHeight() + 1;
	uint8* bits = (uint8*)bitmap->Bits();
	for (int32 y = 0; y < height; y++) {
		uint8* line = bits + (size_t)y * bitmap->BytesPerRow();
		converter.ConvertRow(line, line, width);
	}
	return B_OK;
}

uint32 SRGBConverter::ProfileSpace(const void* profile, size_t size)
{
	if (profile == nullptr || size < kProfileHeaderSize)
		return 0;
	const uint8* header = (const uint8*)profile;
	uint32 declared =
	    (uint32)header[0] << 24 | (uint32)header[1] << 16 | header[2] << 8 | header[3];
	// "acsp" marks a profile; its declared size must fit the data.
	if (memcmp(header + 36, "acsp", 4) != 0 || declared < kProfileHeaderSize || declared > size)
		return 0;
	// Bytes 16 to 19, big-endian, spell the signature: 'G', 'R', 'A', 'Y' give 0x47524159, which
	// equals kGraySpace.
	return (uint32)header[16] << 24 | (uint32)header[17] << 16 | header[18] << 8 | header[19];
}
