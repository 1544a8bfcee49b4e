// The metadata of PNG files: EXIF in the eXIf chunk, the ICC profile in iCCP, XMP in the iTXt
// chunk "XML:com.adobe.xmp".
#pragma once

#include <PictureMetadata.h>

#include <png.h>

class WriterMetadata;

// The keyword of the text chunk that holds XMP.
extern const char kPNGXmpKeyword[];

// The metadata read into info (after png_read_end with info, so that chunks after the pixels
// count too). A profile that is not of RGB space is left out.
PictureMetadata png_metadata(png_structp png, png_infop info);

// The EXIF orientation of the eXIf chunk read so far; 1 without one.
int32 png_orientation(png_structp png, png_infop info);

// Sets the chunks of what the writer embeds into info, before png_write_info; xmp is the XMP
// packet as a string (libpng takes text up to its first zero byte). libpng may jump back to
// the caller's setjmp (a profile it refuses): no state of this call needs cleaning up.
void png_set_metadata(png_structp png, png_infop info, const WriterMetadata* metadata,
                      const char* xmp);
