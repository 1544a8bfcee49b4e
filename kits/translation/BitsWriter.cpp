/*
 * Sends a header and then pixels to a destination, by one of two routes that Begin picks. If
 * writing the header made a BBitmapStream create a matching bitmap, Row and Image return pointers
 * into that bitmap and committing only moves the position. Otherwise they return fBuffer, and the
 * commit calls write it at the picture's offset. After the last row or the whole image is
 * committed, the destination stands just behind the picture.
 */
#include "BitsWriter.h"

#include "BitmapStream.h"
#include "BitsHeader.h"
#include "PixelLimit.h"

#include <Bitmap.h>

#include <new>

BitsWriter::BitsWriter(BPositionIO* destination) : fDestination(destination) {}

BitsWriter::~BitsWriter() = default;

status_t BitsWriter::Begin(int32 width, int32 height, color_space space)
{
	if (fDestination == nullptr || (space != B_RGB32 && space != B_RGBA32))
		return B_BAD_VALUE;
	status_t status = BPrivate::check_pixel_limit(width, height);
	if (status != B_OK)
		return status;
	// The header stores the data size in 32 bits: 40000 × 30000 pixels would need 4800000000
	// bytes, above the 4294967295 that fit.
	if ((uint64)width * 4 * (uint64)height > UINT32_MAX)
		return B_ILLEGAL_DATA;

	TranslatorBitmap header = BPrivate::make_bits_header(width, height, space);
	uint8 bytes[B_TRANSLATOR_BITMAP_HEADER_SIZE];
	BPrivate::write_bits_header(header, bytes);

	off_t start = fDestination->Position();
	BBitmapStream* stream = dynamic_cast<BBitmapStream*>(fDestination);
	// Has to be determined before the write below, which itself creates the stream's bitmap.
	bool fresh = stream != nullptr && stream->Bitmap() == nullptr && start == 0;
	ssize_t written = fDestination->Write(bytes, sizeof(bytes));
	if (written < 0)
		return (status_t)written;
	if (written != sizeof(bytes))
		return B_IO_ERROR;

	// Set only after the header went out; before that a height of 0 makes Row and Image return
	// null.
	fWidth = width;
	fHeight = height;
	fRowBytes = (int32)header.rowBytes;
	fDataStart = start + B_TRANSLATOR_BITMAP_HEADER_SIZE;
	// Row y is found at y * fRowBytes, so the bitmap is used directly only if its rows have that
	// length.
	if (fresh && stream->Bitmap() != nullptr && stream->Bitmap()->BytesPerRow() == fRowBytes) {
		fDirect = stream;
		fDirectBits = (uint8*)stream->Bitmap()->Bits();
	}
	return B_OK;
}

uint8* BitsWriter::Row(int32 y)
{
	if (y < 0 || y >= fHeight)
		return nullptr;
	if (fDirectBits != nullptr)
		return fDirectBits + (size_t)y * fRowBytes;
	// All rows share this buffer, so each must be committed before the next is filled. A buffer
	// left by Image() is larger and is used as it is.
	if (fBuffer == nullptr) {
		fBuffer.reset(new (std::nothrow) uint8[fRowBytes]);
		fWholeImage = false;
	}
	return fBuffer.get();
}

status_t BitsWriter::CommitRow(int32 y)
{
	if (y < 0 || y >= fHeight)
		return B_BAD_VALUE;
	if (fDirectBits != nullptr) {
		// The pixels are already in place; the last row only moves the position to where a written
		// picture would have left it.
		if (y == fHeight - 1)
			fDestination->Seek(fDataStart + (off_t)fRowBytes * fHeight, SEEK_SET);
		return B_OK;
	}
	if (fBuffer == nullptr)
		return B_NO_MEMORY;
	ssize_t written =
	    fDestination->WriteAt(fDataStart + (off_t)y * fRowBytes, fBuffer.get(), fRowBytes);
	if (written != fRowBytes)
		return written < 0 ? (status_t)written : B_IO_ERROR;
	if (y == fHeight - 1)
		fDestination->Seek(fDataStart + (off_t)fRowBytes * fHeight, SEEK_SET);
	return B_OK;
}

uint8* BitsWriter::Image()
{
	if (fHeight <= 0)
		return nullptr;
	if (fDirectBits != nullptr)
		return fDirectBits;
	// A buffer made by Row() holds a single row and is replaced by one for the whole picture.
	if (fBuffer == nullptr || !fWholeImage) {
		fBuffer.reset(new (std::nothrow) uint8[(size_t)fRowBytes * fHeight]);
		fWholeImage = true;
	}
	return fBuffer.get();
}

status_t BitsWriter::CommitImage()
{
	size_t size = (size_t)fRowBytes * fHeight;
	if (fDirectBits == nullptr) {
		// Also the result when Image() was not called or could not allocate, as there is nothing
		// to write then.
		if (fBuffer == nullptr || !fWholeImage)
			return B_NO_MEMORY;
		ssize_t written = fDestination->WriteAt(fDataStart, fBuffer.get(), size);
		if (written < 0 || (size_t)written != size)
			return written < 0 ? (status_t)written : B_IO_ERROR;
	}
	fDestination->Seek(fDataStart + (off_t)size, SEEK_SET);
	return B_OK;
}
