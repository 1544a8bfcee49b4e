// Where both PNG decoders put a picture: its rows go straight to the bitmap writer or, when the
// picture is to be turned upright by its EXIF orientation, into memory first and then turned.
#pragma once

#include <BitsWriter.h>
#include <PictureMetadata.h>

#include <memory>

class BMessage;

class PNGDestination {
public:
	explicit PNGDestination(BPositionIO* destination);

	// A width × height picture of 4-byte pixels, B_RGBA32 with alpha, B_RGB32 without, that
	// orientation turns upright. Begun again with the same picture (one decoder leaving the
	// rest to another), it stays as it is.
	status_t Begin(uint32 width, uint32 height, bool alpha, int32 orientation);
	bool Begun() const { return fBegun; }

	// Row by row from the top: fill Row(y) (NULL without memory), then CommitRow(y).
	uint8* Row(uint32 y);
	status_t CommitRow(uint32 y);
	// Or every row at once, *rowBytes apart (NULL without memory).
	uint8* Image(size_t* rowBytes);

	// After the last row: writes what is still in memory, turned upright.
	status_t Finish();

	// Hands metadata over in ioExtension, its EXIF saying what turning the picture upright made.
	status_t HandOver(PictureMetadata* metadata, BMessage* ioExtension) const;

private:
	BitsWriter fWriter;
	bool fBegun = false;
	int32 fOrientation = 1;
	uint32 fWidth = 0;
	uint32 fHeight = 0;
	color_space fSpace = B_RGB32;
	std::unique_ptr<uint8[]> fStored; // the picture as stored, when it is to be turned
	bool fWholeImage = false;
};
