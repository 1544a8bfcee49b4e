/*
 * Takes a picture's rows by one of two routes: straight into the bitmap writer when the
 * orientation is 1, otherwise into fStored, which Finish turns and writes. Begin chooses the route
 * and must succeed first; Row, CommitRow, Image and Finish then go by whether fStored is set.
 */
#include "PNGDestination.h"

#include <ExifTags.h>
#include <Orientation.h>

#include <new>

PNGDestination::PNGDestination(BPositionIO* destination) : fWriter(destination) {}

status_t PNGDestination::Begin(uint32 width, uint32 height, bool alpha, int32 orientation)
{
	color_space space = alpha ? B_RGBA32 : B_RGB32;
	if (fBegun) {
		return width == fWidth && height == fHeight && space == fSpace &&
		               orientation == fOrientation
		           ? B_OK
		           : B_ERROR;
	}
	fWidth = width;
	fHeight = height;
	fSpace = space;
	fOrientation = orientation;
	status_t status = B_OK;
	if (orientation == 1) {
		status = fWriter.Begin((int32)width, (int32)height, fSpace);
	} else {
		fStored.reset(new (std::nothrow) uint8[(size_t)width * 4 * height]);
		status = fStored != NULL ? B_OK : B_NO_MEMORY;
	}
	// A failed start leaves fBegun false, so the next Begin starts afresh instead of matching the
	// fields just stored.
	fBegun = status == B_OK;
	return status;
}

uint8* PNGDestination::Row(uint32 y)
{
	// Undoes an earlier Image call, so that a picture continued row by row is not committed a
	// second time as a whole by Finish.
	fWholeImage = false;
	if (fStored != NULL)
		return y < fHeight ? fStored.get() + (size_t)y * fWidth * 4 : NULL;
	return fWriter.Row((int32)y);
}

status_t PNGDestination::CommitRow(uint32 y)
{
	return fStored != NULL ? B_OK : fWriter.CommitRow((int32)y);
}

uint8* PNGDestination::Image(size_t* rowBytes)
{
	if (fStored != NULL) {
		*rowBytes = (size_t)fWidth * 4;
		return fStored.get();
	}
	fWholeImage = true;
	*rowBytes = (size_t)fWriter.BytesPerRow();
	return fWriter.Image();
}

status_t PNGDestination::Finish()
{
	if (fStored != NULL) {
		return write_upright(&fWriter, fOrientation, fStored.get(), (int32)fWidth, (int32)fHeight,
		                     (size_t)fWidth * 4, fSpace);
	}
	return fWholeImage ? fWriter.CommitImage() : B_OK;
}

status_t PNGDestination::HandOver(PictureMetadata* metadata, BMessage* ioExtension) const
{
	if (ioExtension == NULL)
		return B_OK;
	exif_make_upright(metadata->exif, fOrientation, fWidth, fHeight);
	return metadata->ReplaceIn(ioExtension);
}
