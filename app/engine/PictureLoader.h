// Reads one input picture of a batch and says why when it cannot: a special file is never opened
// for reading (it could block for ever), a picture beyond the pixel limit is told apart from a
// damaged one, and the memory the picture needs is taken from the batch's budget before the
// reader allocates it, held until this object goes.
#pragma once

#include "ConversionFailure.h"

#include <PixelLimit.h>

#include <atomic>
#include <string>

class BBitmap;
class BMessage;
class BTranslatorRoster;
class MemoryBudget;

class PictureLoader : private BPrivate::PixelWatch {
public:
	// budget and cancel may be null.
	PictureLoader(MemoryBudget* budget, const std::atomic<bool>* cancel);
	~PictureLoader() override;
	PictureLoader(const PictureLoader&) = delete;
	PictureLoader& operator=(const PictureLoader&) = delete;

	// A new bitmap owned by the caller, or null with *failure saying why. The picture's
	// metadata is added to ioExtension (may be null).
	BBitmap* Load(const char* path, BTranslatorRoster* roster, BMessage* ioExtension,
	              ConversionFailure* failure);
	// The MIME type of the format the picture was read in.
	const std::string& Mime() const { return fMime; }

	// The memory a picture of this many pixels takes at most on its way through a batch: the
	// decoded bitmap, the reader's own buffers (a progressive JPEG keeps every coefficient) and
	// a filter's result beside its input.
	static uint64 BytesFor(int64 width, int64 height);

private:
	void Admit(int64 width, int64 height) override;
	void Refused(int64 width, int64 height) override;

	MemoryBudget* fBudget;
	const std::atomic<bool>* fCancel;
	uint64 fHeld = 0;
	bool fRefused = false;
	int64 fRefusedWidth = 0;
	int64 fRefusedHeight = 0;
	std::string fMime;
};
