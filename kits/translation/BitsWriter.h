// Writes a picture in the native bitmap format ('bits') to a translator's destination. When the
// destination is a fresh BBitmapStream, rows go straight into its bitmap and nothing is copied;
// otherwise rows pass through a buffer of one row (or of the whole picture, for decoders that
// need it) and are written to the stream.
#pragma once

#include <GraphicsDefs.h>

#include <memory>

class BBitmapStream;
class BPositionIO;

class BitsWriter {
public:
	explicit BitsWriter(BPositionIO* destination);
	~BitsWriter();
	BitsWriter(const BitsWriter&) = delete;
	BitsWriter& operator=(const BitsWriter&) = delete;

	// Writes the header of a width × height picture in space (B_RGB32 or B_RGBA32). Checks the
	// size against the pixel limit first: B_ILLEGAL_DATA above it.
	status_t Begin(int32 width, int32 height, color_space space);

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	int32 BytesPerRow() const { return fRowBytes; }

	// Row by row, in order from the top: fill Row(y), then CommitRow(y).
	uint8* Row(int32 y);
	status_t CommitRow(int32 y);

	// All rows at once, BytesPerRow() apart; CommitImage() writes them. NULL without memory.
	uint8* Image();
	status_t CommitImage();

private:
	BPositionIO* fDestination;
	BBitmapStream* fDirect = nullptr; // the stream whose bitmap receives the rows
	uint8* fDirectBits = nullptr;
	off_t fDataStart = 0;
	int32 fWidth = 0;
	int32 fHeight = 0;
	int32 fRowBytes = 0;
	std::unique_ptr<uint8[]> fBuffer;
	bool fWholeImage = false;
};
