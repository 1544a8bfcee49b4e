// Converts pixels from the colour space of an ICC profile to sRGB, with Little CMS: for writers
// of formats that hold no profile, for showing pictures on the screen, which is taken to be
// sRGB, and for readers of CMYK pictures. Rows come out as 4-byte pixels in memory order B, G, R,
// A (B_RGB32, B_RGBA32); of RGB and grey rows, which come in the same way, the fourth byte is
// kept as it is, CMYK rows come in as C, M, Y, K and go out opaque.
#pragma once

#include <PictureMetadata.h>

class BBitmap;

class SRGBConverter {
public:
	// A converter from the profile's space: RGB, grey (for rows whose three colour bytes are
	// equal) or CMYK (inverted: 255 is no ink, as in Adobe's JPEGs). InitCheck fails for a
	// malformed profile or one of another space.
	SRGBConverter(const void* profile, size_t size, bool invertedCMYK = false);
	explicit SRGBConverter(const MetadataBlock& profile);
	~SRGBConverter();
	SRGBConverter(const SRGBConverter&) = delete;
	SRGBConverter& operator=(const SRGBConverter&) = delete;

	status_t InitCheck() const { return fTransform != nullptr ? B_OK : B_BAD_VALUE; }

	// Converts width pixels of in into out, which may be in.
	void ConvertRow(const uint8* in, uint8* out, int32 width) const;

	// Converts a B_RGB32 or B_RGBA32 bitmap in place. B_OK also when there is nothing to do
	// (no profile); B_BAD_VALUE for a profile that cannot be used, or another colour space.
	static status_t ConvertBitmap(BBitmap* bitmap, const MetadataBlock& profile);

	// The colour space signature of a profile's header ('RGB ', 'GRAY', 'CMYK' …), or 0 when
	// the data is no profile.
	static uint32 ProfileSpace(const void* profile, size_t size);

private:
	void* fTransform = nullptr;
	bool fOpaque = false; // the input has no fourth byte to keep
};
