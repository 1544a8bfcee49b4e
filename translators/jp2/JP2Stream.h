// OpenJPEG streams on a translator's stream, from its current position; and codecs that keep
// their messages to themselves (a failure comes back as a status).
#pragma once

#include <SupportDefs.h>

#include <openjpeg.h>

class BPositionIO;

struct JP2Stream {
	BPositionIO* io;
	off_t base;
};

// stream must outlive the result; NULL without memory.
opj_stream_t* open_jp2_stream(JP2Stream* stream, bool input);
void silence_codec(opj_codec_t* codec);

struct JP2CodecDestroy {
	void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct JP2StreamDestroy {
	void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct JP2ImageDestroy {
	void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
