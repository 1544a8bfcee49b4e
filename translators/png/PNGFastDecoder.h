// Our own decoder of the common PNG files, faster than libpng: the chunks walked in memory, the
// pixel data inflated in one call by libdeflate, the row filters undone and the rows converted as
// the libpng path converts them. Interlaced pictures and unusual files are left to libpng.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;
class PNGDestination;

// Decodes source into output as png_read does and returns true with *status: B_OK, or what the
// libpng path returns for the file (B_ILLEGAL_DATA for a damaged one). Returns false when it
// leaves the file to libpng, with source back where it was: output is then untouched, or, when
// the pixel data turned out to be unusual (a stream longer than the rows), begun with the
// picture that libpng is to fill.
bool png_fast_read(BPositionIO* source, BMessage* ioExtension, PNGDestination* output,
                   status_t* status);
