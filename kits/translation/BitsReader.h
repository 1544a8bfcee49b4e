// Reads a picture in the native bitmap format ('bits') from a translator's source, for writers
// of other formats. The header is checked (see BitsHeader.h) before anything is allocated. Rows
// come as B_RGBA32 (bytes B, G, R, A): when the source is a BBitmapStream over a 32-bit bitmap
// they are the bitmap's own rows, uncopied; other sources and colour spaces are read and
// converted one row at a time.
#pragma once

#include <TranslatorFormats.h>

#include <memory>
#include <vector>

class BPositionIO;
class SRGBConverter;

class BitsReader {
public:
	explicit BitsReader(BPositionIO* source);
	~BitsReader();
	BitsReader(const BitsReader&) = delete;
	BitsReader& operator=(const BitsReader&) = delete;

	// A translator's identify for the native format: checks the header at the source's position
	// and fills outInfo from bitsFormat (the translator's entry for 'bits').
	static status_t Identify(BPositionIO* source, const translation_format& bitsFormat,
	                         translator_info* outInfo);

	// Reads and checks the header at the source's position. B_NO_TRANSLATOR when the source is
	// not in the native format, B_ILLEGAL_DATA for a bad header.
	status_t ReadHeader();

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	color_space ColorSpace() const { return fHeader.colors; }
	// Whether the fourth byte of Row() is meaningful: the source space carries alpha.
	bool HasAlpha() const;
	// Whether the source space holds shades of grey only (B_GRAY8, B_GRAY1), or, after
	// AcceptGrayPixels() found it so, every pixel is an opaque shade of grey.
	bool IsGray() const;
	// Looks at every pixel (up to the first that is not an opaque grey), so that a colour
	// picture of grey pixels only is written as grey by the writers that store grey. Call after
	// ReadHeader() and before ConvertToSRGB().
	void AcceptGrayPixels();

	// From now on Row() and GrayRow() deliver the pixels converted from the colour space of the
	// ICC profile to sRGB (RawRow stays as stored). B_BAD_VALUE for a profile that cannot be
	// used; the rows then stay as they are.
	status_t ConvertToSRGB(const std::vector<uint8>& profile);

	// Row y as B_RGBA32; without alpha (HasAlpha() false) the fourth byte is undefined. The
	// pointer is valid until the next call; NULL when the row cannot be read (truncated data).
	const uint8* Row(int32 y);
	// Row y in the source's own colour space, as stored; NULL when it cannot be read.
	const uint8* RawRow(int32 y);
	// Row y as B_GRAY8 luminance (exact for grey sources); NULL when it cannot be read.
	const uint8* GrayRow(int32 y);
	// Row y as bytes R, G, B, followed by A in each pixel when alpha, as most codec libraries
	// take them; NULL when it cannot be read.
	const uint8* RGBRow(int32 y, bool alpha);

private:
	BPositionIO* fSource;
	TranslatorBitmap fHeader = {};
	off_t fDataStart = 0;
	int32 fWidth = 0;
	int32 fHeight = 0;
	bool fGrayPixels = false;
	const uint8* fDirectBits =
	    nullptr; // the source bitmap's rows, when they can be used as they are
	std::unique_ptr<uint8[]> fSourceRow;
	std::unique_ptr<uint8[]> fConverted;
	std::unique_ptr<uint8[]> fGray;
	std::unique_ptr<uint8[]> fRGB;
	std::unique_ptr<SRGBConverter> fSRGB;
	std::unique_ptr<uint8[]> fSRGBRow;
};
