// libtiff on a translator's stream: offsets count from where the stream stood when it was
// opened, and libtiff's messages are dropped (a failure comes back as a status).
#pragma once

#include <SupportDefs.h>

#include <tiffio.h>

class BPositionIO;

struct TIFFStream {
	BPositionIO* io;
	off_t base;
};

// mode is libtiff's ("r" or "w"); stream must outlive the handle. NULL when libtiff refuses.
TIFF* open_tiff_stream(TIFFStream* stream, const char* mode);
