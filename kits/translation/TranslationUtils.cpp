/*
 * Loads a picture from a path or stream into a BBitmap that the caller then owns. The path
 * overloads end in GetBitmap on a stream, which tries the roster's translators first and falls
 * back on CopyNativeBitmap; both fill the same BBitmapStream, from which the bitmap is detached. A
 * failure to load comes back as a null pointer.
 */
#include "TranslationUtils.h"

#include "BitmapStream.h"
#include "BitsReader.h"
#include "PictureMetadata.h"
#include "SRGBConverter.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

#include <Bitmap.h>
#include <File.h>
#include <Message.h>

BBitmap* BTranslationUtils::GetBitmap(const char* path, BTranslatorRoster* roster)
{
	return GetBitmapFile(path, roster);
}

BBitmap* BTranslationUtils::GetBitmapFile(const char* path, BTranslatorRoster* roster)
{
	return GetBitmapFile(path, roster, nullptr);
}

BBitmap* BTranslationUtils::GetBitmapFile(const char* path, BTranslatorRoster* roster,
                                          BMessage* ioExtension)
{
	if (path == nullptr)
		return nullptr;
	BFile file(path, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return nullptr;
	return GetBitmap(&file, roster, ioExtension);
}

status_t BTranslationUtils::CopyNativeBitmap(BPositionIO* stream, BBitmapStream* bitmapStream)
{
	// No translator reads the native format itself: it only needs copying.
	off_t start = stream->Position();
	BitsReader reader(stream);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	// ReadHeader serves as the check; the raw header bytes are then fetched again from start,
	// which was noted before the reader touched the stream.
	uint8 header[B_TRANSLATOR_BITMAP_HEADER_SIZE];
	if (stream->ReadAt(start, header, sizeof(header)) != (ssize_t)sizeof(header))
		return B_IO_ERROR;
	ssize_t written = bitmapStream->Write(header, sizeof(header));
	if (written != (ssize_t)sizeof(header) || bitmapStream->Bitmap() == nullptr)
		return written < 0 ? (status_t)written : B_ILLEGAL_DATA;
	// The header alone is enough for the stream to have its bitmap, so the pixels are read
	// straight into that bitmap's memory.
	BBitmap* bitmap = bitmapStream->Bitmap();
	ssize_t size = bitmap->BitsLength();
	if (stream->ReadAt(start + sizeof(header), bitmap->Bits(), size) != size)
		return B_ILLEGAL_DATA;
	return B_OK;
}

BBitmap* BTranslationUtils::GetBitmap(BPositionIO* stream, BTranslatorRoster* roster)
{
	return GetBitmap(stream, roster, nullptr);
}

BBitmap* BTranslationUtils::GetBitmap(BPositionIO* stream, BTranslatorRoster* roster,
                                      BMessage* ioExtension)
{
	if (stream == nullptr)
		return nullptr;
	if (roster == nullptr)
		roster = BTranslatorRoster::Default();
	BBitmapStream bitmapStream;
	if (roster->Translate(stream, nullptr, ioExtension, &bitmapStream, B_TRANSLATOR_BITMAP) !=
	        B_OK &&
	    CopyNativeBitmap(stream, &bitmapStream) != B_OK)
		return nullptr;
	BBitmap* bitmap = nullptr;
	// Detaching takes the bitmap out of the stream, which would otherwise delete it on return.
	if (bitmapStream.DetachBitmap(&bitmap) != B_OK)
		return nullptr;
	return bitmap;
}

BBitmap* BTranslationUtils::GetDisplayBitmap(const char* path, BTranslatorRoster* roster)
{
	BMessage metadata;
	BBitmap* bitmap = GetBitmapFile(path, roster, &metadata);
	// A profile that cannot be used leaves the pixels untouched, and the bitmap is still returned.
	if (bitmap != nullptr)
		SRGBConverter::ConvertBitmap(bitmap, PictureMetadata::From(&metadata).icc);
	return bitmap;
}
