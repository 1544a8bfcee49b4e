/*
 * Delivers rows through a chain: RawRow fetches the stored bytes, Row turns them into B, G, R, A
 * and applies the optional sRGB conversion, and GrayRow and RGBRow repack what Row returns.
 * ReadHeader must succeed first, because it sets the size, the data offset and the choice between
 * direct bitmap access and reading. Each stage allocates its buffer when first needed and
 * overwrites it on the next call, so a caller has to finish with one row before asking for
 * another. Stored rows are read at absolute offsets, so they can be requested in any order.
 */
#include "BitsReader.h"

#include "BitmapStream.h"
#include "BitsHeader.h"
#include "SRGBConverter.h"

#include <Bitmap.h>
#include <DataIO.h>
#include <render/ColorConversion.h>

#include <cstdio>
#include <new>

BitsReader::BitsReader(BPositionIO* source) : fSource(source) {}

BitsReader::~BitsReader() = default;

status_t BitsReader::Identify(BPositionIO* source, const translation_format& bitsFormat,
                              translator_info* outInfo)
{
	// Running the full ReadHeader means that a picture in a colour space the rows cannot be
	// converted from is turned down here already.
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	outInfo->type = bitsFormat.type;
	outInfo->group = bitsFormat.group;
	outInfo->quality = bitsFormat.quality;
	outInfo->capability = bitsFormat.capability;
	snprintf(outInfo->name, sizeof(outInfo->name), "%s", bitsFormat.name);
	snprintf(outInfo->MIME, sizeof(outInfo->MIME), "%s", bitsFormat.MIME);
	return B_OK;
}

status_t BitsReader::ReadHeader()
{
	if (fSource == nullptr)
		return B_BAD_VALUE;
	off_t start = fSource->Position();
	uint8 bytes[B_TRANSLATOR_BITMAP_HEADER_SIZE];
	ssize_t bytesRead = fSource->ReadAt(start, bytes, sizeof(bytes));
	if (bytesRead < 0)
		return (status_t)bytesRead;
	// A source too short for a header is simply some other format, not an error.
	if (bytesRead != sizeof(bytes))
		return B_NO_TRANSLATOR;
	status_t status = BPrivate::read_bits_header(bytes, &fHeader);
	if (status != B_OK)
		return status;
	if (!BPrivate::can_read_space(fHeader.colors))
		return B_ILLEGAL_DATA;
	fWidth = BPrivate::bits_width(fHeader);
	fHeight = BPrivate::bits_height(fHeader);
	fDataStart = start + B_TRANSLATOR_BITMAP_HEADER_SIZE;

	// The bitmap's memory can stand in for the stream only if this header is the stream's own, at
	// position 0, and the row lengths agree; fDirectBits stays null otherwise and RawRow reads.
	BBitmapStream* stream = dynamic_cast<BBitmapStream*>(fSource);
	if (stream != nullptr && start == 0 && stream->Bitmap() != nullptr &&
	    (fHeader.colors == B_RGB32 || fHeader.colors == B_RGBA32) &&
	    stream->Bitmap()->BytesPerRow() == (int32)fHeader.rowBytes)
		fDirectBits = (const uint8*)stream->Bitmap()->Bits();
	return B_OK;
}

bool BitsReader::HasAlpha() const
{
	switch (fHeader.colors) {
	case B_RGBA32:
	case B_RGBA32_BIG:
	case B_RGBA15:
	case B_RGBA15_BIG:
		return true;
	default:
		return false;
	}
}

bool BitsReader::IsGray() const
{
	return fHeader.colors == B_GRAY8 || fHeader.colors == B_GRAY1 || fGrayPixels;
}

void BitsReader::AcceptGrayPixels()
{
	// Once a profile is set, Row returns converted pixels, and the test would no longer be about
	// the stored ones.
	if (IsGray() || fSRGB != nullptr)
		return;
	bool alpha = HasAlpha();
	for (int32 y = 0; y < fHeight; y++) {
		const uint8* p = Row(y);
		if (p == nullptr)
			return;
		for (int32 x = 0; x < fWidth; x++, p += 4) {
			// B, G and R must match: 80, 80, 80 passes, 80, 80, 81 ends the search. The fourth
			// byte counts only when the space has alpha, as it is undefined otherwise.
			if (p[0] != p[1] || p[1] != p[2] || (alpha && p[3] != 255))
				return;
		}
	}
	fGrayPixels = true;
}

const uint8* BitsReader::RawRow(int32 y)
{
	if (y < 0 || y >= fHeight)
		return nullptr;
	if (fDirectBits != nullptr)
		return fDirectBits + (size_t)y * fHeader.rowBytes;
	if (fSourceRow == nullptr) {
		fSourceRow.reset(new (std::nothrow) uint8[fHeader.rowBytes]);
		if (fSourceRow == nullptr)
			return nullptr;
	}
	ssize_t bytesRead = fSource->ReadAt(fDataStart + (off_t)y * fHeader.rowBytes, fSourceRow.get(),
	                                    fHeader.rowBytes);
	// A row cut short counts as unreadable, even if only its padding is missing.
	if (bytesRead != (ssize_t)fHeader.rowBytes)
		return nullptr;
	return fSourceRow.get();
}

// Needs the width from ReadHeader. fSRGB is set last because Row takes it as the sign that
// fSRGBRow exists too.
status_t BitsReader::ConvertToSRGB(const std::vector<uint8>& profile)
{
	auto converter = std::make_unique<SRGBConverter>(profile);
	fSRGBRow.reset(new (std::nothrow) uint8[(size_t)fWidth * 4]);
	if (converter->InitCheck() != B_OK || fSRGBRow == nullptr)
		return B_BAD_VALUE;
	fSRGB = std::move(converter);
	return B_OK;
}

const uint8* BitsReader::Row(int32 y)
{
	const uint8* row = RawRow(y);
	if (row == nullptr)
		return nullptr;
	if (fHeader.colors != B_RGB32 && fHeader.colors != B_RGBA32) {
		if (fConverted == nullptr) {
			fConverted.reset(new (std::nothrow) uint8[(size_t)fWidth * 4]);
			if (fConverted == nullptr)
				return nullptr;
		}
		if (!BPrivate::row_to_rgba32(row, fHeader.colors, 0, fWidth, fConverted.get()))
			return nullptr;
		row = fConverted.get();
	}
	if (fSRGB == nullptr)
		return row;
	// Written to a separate buffer because row may point into the source's own bitmap, which must
	// keep its pixels.
	fSRGB->ConvertRow(row, fSRGBRow.get(), fWidth);
	return fSRGBRow.get();
}

const uint8* BitsReader::RGBRow(int32 y, bool alpha)
{
	const uint8* in = Row(y);
	if (in == nullptr)
		return nullptr;
	if (fRGB == nullptr) {
		// Sized for four bytes per pixel so that one buffer serves both layouts. Without alpha the
		// pixels are packed, pixel x starting at byte 3x.
		fRGB.reset(new (std::nothrow) uint8[(size_t)fWidth * 4]);
		if (fRGB == nullptr)
			return nullptr;
	}
	uint8* out = fRGB.get();
	for (int32 x = 0; x < fWidth; x++, in += 4) {
		*out++ = in[2];
		*out++ = in[1];
		*out++ = in[0];
		if (alpha)
			*out++ = in[3];
	}
	return fRGB.get();
}

const uint8* BitsReader::GrayRow(int32 y)
{
	// Stored grey can be returned as it is, but not after ConvertToSRGB, whose result comes only
	// through Row.
	if (fHeader.colors == B_GRAY8 && fSRGB == nullptr)
		return RawRow(y);
	const uint8* rgba = Row(y);
	if (rgba == nullptr)
		return nullptr;
	if (fGray == nullptr) {
		fGray.reset(new (std::nothrow) uint8[fWidth]);
		if (fGray == nullptr)
			return nullptr;
	}
	for (int32 x = 0; x < fWidth; x++) {
		// The weights add up to 65536, so a grey pixel keeps its exact value and white stays 255;
		// 32768 rounds to nearest. Pure red gives (255 × 19595 + 32768) >> 16 = 76.
		const uint8* p = rgba + x * 4;
		// Rec. 601 luma, in fixed point: 0.299 R + 0.587 G + 0.114 B.
		fGray[x] = (uint8)((p[2] * 19595 + p[1] * 38470 + p[0] * 7471 + 32768) >> 16);
	}
	return fGray.get();
}
