// The metadata of TIFF files. The ICC profile (InterColorProfile), XMP (XMLPacket) and IPTC (the
// IPTC-NAA tag) are tags of the picture's directory, which libtiff reads and writes. EXIF is the
// camera's tags of that directory and the EXIF and GPS directories it points to, which we read
// and add ourselves.
#pragma once

#include <PictureMetadata.h>

#include <tiffio.h>

class BPositionIO;
class WriterMetadata;

// The metadata of the current directory; the EXIF from the file at base of source. A profile
// that is not of RGB space is left out.
PictureMetadata tiff_metadata(TIFF* tiff, BPositionIO* source, off_t base);

// Sets the tags of what the writer embeds in the directory being written (all but EXIF).
void tiff_set_metadata(TIFF* tiff, const WriterMetadata& metadata);

// Adds EXIF to the complete TIFF file at base of destination, which must be readable too: a new
// first directory, with the camera's tags and pointers to the EXIF and GPS directories, goes to
// the end of the file.
status_t tiff_add_exif(BPositionIO* destination, off_t base, const MetadataBlock& exif);
