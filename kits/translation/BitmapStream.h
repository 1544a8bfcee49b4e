// A stream in the native bitmap format ('bits') over a BBitmap.
//
// Made with a bitmap, the stream reads as the TranslatorBitmap header followed by the bitmap's
// rows, so that a translator can write the bitmap in its own format. Made without one, it is a
// destination: the header written to it makes a new bitmap of that size and colour space and
// the rows written after it fill that bitmap. DetachBitmap hands the bitmap to the caller, who
// then owns it; otherwise the stream destroys it.
#pragma once

#include <DataIO.h>
#include <TranslatorFormats.h>

class BBitmap;

class BBitmapStream : public BPositionIO {
public:
	explicit BBitmapStream(BBitmap* bitmap = NULL);
	~BBitmapStream() override;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override { return fPosition; }
	off_t Size() const;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	// B_OK and the bitmap in *outBitmap, or B_ERROR when the stream has none (no complete
	// header was written yet) and B_BAD_VALUE for a NULL argument.
	status_t DetachBitmap(BBitmap** outBitmap);

	// The bitmap the stream reads from or writes into, still owned by the stream; NULL before
	// a header was written. Translators use it to move rows without an intermediate copy.
	BBitmap* Bitmap() const { return fBitmap; }

private:
	status_t MakeBitmapFromHeader();
	void FillHeaderBytes();

	BBitmap* fBitmap = nullptr;
	bool fOwnsBitmap = true;
	TranslatorBitmap fHeader = {};
	uint8 fHeaderBytes[B_TRANSLATOR_BITMAP_HEADER_SIZE] = {};
	off_t fPosition = 0;
	off_t fSize = 0;
};
