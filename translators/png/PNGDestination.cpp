#include "PNGDestination.h"

#include <ExifTags.h>
#include <Orientation.h>

#include <new>

PNGDestination::PNGDestination(BPositionIO* destination, int32 orientation)
    : fWriter(destination), fOrientation(orientation)
{
}

status_t PNGDestination::Begin(uint32 width, uint32 height, bool alpha)
{
	fWidth = width;
	fHeight = height;
	fSpace = alpha ? B_RGBA32 : B_RGB32;
	if (fOrientation == 1)
		return fWriter.Begin((int32)width, (int32)height, fSpace);
	fStored.reset(new (std::nothrow) uint8[(size_t)width * 4 * height]);
	return fStored != NULL ? B_OK : B_NO_MEMORY;
}

uint8* PNGDestination::Row(uint32 y)
{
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
