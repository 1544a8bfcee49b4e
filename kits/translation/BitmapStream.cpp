/*
 * Maps a flat range of stream offsets onto two separate stores: the encoded header in
 * fHeaderBytes, and behind it the memory of the bitmap. fBitmap decides how a write to the header
 * range is treated: without a bitmap the bytes are collected until the header is complete and
 * MakeBitmapFromHeader can run, with one they are only compared. fSize tracks this state, growing
 * with the header and then jumping to header plus pixel data. Reads and writes at a position leave
 * fPosition alone; Seek and DetachBitmap set it.
 */
#include "BitmapStream.h"

#include "BitsHeader.h"

#include <Bitmap.h>

#include <cstring>
#include <new>

BBitmapStream::BBitmapStream(BBitmap* bitmap) : fBitmap(bitmap)
{
	// With no bitmap, fSize stays 0 and the stream waits for a header.
	if (fBitmap == nullptr)
		return;
	fHeader.magic = B_TRANSLATOR_BITMAP;
	fHeader.bounds = fBitmap->Bounds();
	fHeader.rowBytes = (uint32)fBitmap->BytesPerRow();
	fHeader.colors = fBitmap->ColorSpace();
	int32 height = fBitmap->Bounds().IntegerHeight() + 1;
	// An invalid bitmap counts as having no pixel data, so reads end after the header and its bits
	// are not touched.
	fHeader.dataSize = fBitmap->IsValid() ? fHeader.rowBytes * (uint32)height : 0;
	FillHeaderBytes();
	fSize = B_TRANSLATOR_BITMAP_HEADER_SIZE + (off_t)fHeader.dataSize;
}

BBitmapStream::~BBitmapStream()
{
	// This covers a bitmap given to the constructor too, since fOwnsBitmap starts out true; only
	// DetachBitmap releases it.
	if (fOwnsBitmap)
		delete fBitmap;
}

void BBitmapStream::FillHeaderBytes()
{
	BPrivate::write_bits_header(fHeader, fHeaderBytes);
}

ssize_t BBitmapStream::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0 || buffer == nullptr)
		return B_BAD_VALUE;
	if (position >= fSize || size == 0)
		return 0;
	size_t available = (size_t)(fSize - position);
	if (size > available)
		size = available;

	uint8* out = (uint8*)buffer;
	size_t done = 0;
	if (position < B_TRANSLATOR_BITMAP_HEADER_SIZE) {
		// A request may straddle header and pixels. With a 32-byte header, 100 bytes from position
		// 20 take 12 from the header, then 88 from pixel offset 20 + 12 - 32 = 0.
		size_t part = std::min(size, (size_t)(B_TRANSLATOR_BITMAP_HEADER_SIZE - position));
		memcpy(out, fHeaderBytes + position, part);
		done = part;
	}
	if (done < size) {
		if (fBitmap == nullptr)
			return (ssize_t)done;
		off_t offset = position + done - B_TRANSLATOR_BITMAP_HEADER_SIZE;
		memcpy(out + done, (const uint8*)fBitmap->Bits() + offset, size - done);
		done = size;
	}
	return (ssize_t)done;
}

ssize_t BBitmapStream::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0 || buffer == nullptr)
		return B_BAD_VALUE;
	if (size == 0)
		return 0;

	const uint8* in = (const uint8*)buffer;
	size_t done = 0;
	if (position < B_TRANSLATOR_BITMAP_HEADER_SIZE) {
		size_t part = std::min(size, (size_t)(B_TRANSLATOR_BITMAP_HEADER_SIZE - position));
		if (fBitmap != nullptr) {
			// The header describes the bitmap we hold; it may be rewritten, not changed.
			if (memcmp(fHeaderBytes + position, in, part) != 0)
				return B_BAD_VALUE;
		} else {
			memcpy(fHeaderBytes + position, in, part);
			// The header may arrive in pieces: 20 bytes leave fSize at 20 and no bitmap, the next
			// 12 bring it to 32 and the bitmap is made. Pixels in the same call can then be stored
			// below.
			if (position + part > (size_t)fSize)
				fSize = position + part;
			if (fSize == B_TRANSLATOR_BITMAP_HEADER_SIZE) {
				status_t status = MakeBitmapFromHeader();
				if (status != B_OK) {
					// Back to the empty state, so that a corrected header can be written.
					fSize = 0;
					return status;
				}
			}
		}
		done = part;
	}
	if (done < size) {
		if (fBitmap == nullptr)
			return done > 0 ? (ssize_t)done : (ssize_t)B_NO_INIT;
		off_t offset = position + done - B_TRANSLATOR_BITMAP_HEADER_SIZE;
		if (offset >= (off_t)fHeader.dataSize)
			return done > 0 ? (ssize_t)done : (ssize_t)B_BAD_VALUE;
		// Bytes past the last row are cut off and the short count is returned: with 400 data
		// bytes, 20 bytes written at pixel offset 390 store 10.
		size_t part = std::min(size - done, (size_t)(fHeader.dataSize - offset));
		memcpy((uint8*)fBitmap->Bits() + offset, in + done, part);
		done += part;
	}
	return (ssize_t)done;
}

status_t BBitmapStream::MakeBitmapFromHeader()
{
	TranslatorBitmap header;
	status_t status = BPrivate::read_bits_header(fHeaderBytes, &header);
	if (status != B_OK)
		return status == B_NO_TRANSLATOR ? B_BAD_VALUE : status;
	BBitmap* bitmap =
	    new (std::nothrow) BBitmap(header.bounds, 0, header.colors, (int32)header.rowBytes);
	if (bitmap == nullptr)
		return B_NO_MEMORY;
	// Stream offsets are used directly as offsets into Bits(), so the bitmap's row length must
	// equal the header's; otherwise rows would land shifted.
	if (!bitmap->IsValid() || bitmap->BytesPerRow() != (int32)header.rowBytes) {
		status_t error = bitmap->IsValid() ? B_BAD_VALUE : bitmap->InitCheck();
		delete bitmap;
		return error;
	}
	// Rows beyond the picture are not kept: the data ends with the last row.
	header.dataSize = header.rowBytes * (uint32)BPrivate::bits_height(header);
	fHeader = header;
	// The data size may just have shrunk, so the bytes are encoded again: 10 rows of 40 declared
	// as 500 bytes now read back as 400.
	FillHeaderBytes();
	fBitmap = bitmap;
	fOwnsBitmap = true;
	fSize = B_TRANSLATOR_BITMAP_HEADER_SIZE + (off_t)fHeader.dataSize;
	return B_OK;
}

off_t BBitmapStream::Seek(off_t position, uint32 seekMode)
{
	off_t target;
	switch (seekMode) {
	case SEEK_SET:
		target = position;
		break;
	case SEEK_CUR:
		target = fPosition + position;
		break;
	case SEEK_END:
		target = fSize + position;
		break;
	default:
		return B_BAD_VALUE;
	}
	// A target beyond the end is accepted; reading there returns 0 bytes.
	if (target < 0)
		return B_BAD_VALUE;
	fPosition = target;
	return fPosition;
}

off_t BBitmapStream::Size() const
{
	return fSize;
}

status_t BBitmapStream::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	*size = fSize;
	return B_OK;
}

status_t BBitmapStream::SetSize(off_t size)
{
	// The size follows from the header; only a no-op change is allowed.
	return size == fSize ? B_OK : B_NOT_ALLOWED;
}

status_t BBitmapStream::DetachBitmap(BBitmap** outBitmap)
{
	if (outBitmap == nullptr)
		return B_BAD_VALUE;
	if (fBitmap == nullptr)
		return B_ERROR;
	*outBitmap = fBitmap;
	// The stream becomes an empty destination again, and a new header written to it makes another
	// bitmap.
	fBitmap = nullptr;
	fOwnsBitmap = false;
	fSize = 0;
	fPosition = 0;
	memset(fHeaderBytes, 0, sizeof(fHeaderBytes));
	return B_OK;
}
