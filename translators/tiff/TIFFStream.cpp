/*
 * Lets libtiff read and write through a BPositionIO. The TIFFStream pointer travels as libtiff's
 * handle, and the callbacks cast it back to reach the stream and its base. Seeks and sizes are
 * translated between stream positions and offsets from that base.
 */
#include "TIFFStream.h"

#include <DataIO.h>
#include <PixelLimit.h>

#include <algorithm>
#include <cstdio>

namespace {

tsize_t readProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
	TIFFStream* stream = (TIFFStream*)handle;
	ssize_t got = stream->io->Read(buffer, (size_t)size);
	return got < 0 ? -1 : (tsize_t)got;
}

tsize_t writeProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
	TIFFStream* stream = (TIFFStream*)handle;
	ssize_t written = stream->io->Write(buffer, (size_t)size);
	return written < 0 ? -1 : (tsize_t)written;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
	TIFFStream* stream = (TIFFStream*)handle;
	off_t position;
	// Only absolute seeks need the base added: with base 100, offset 8 goes to 108 and comes back
	// as 8.
	if (whence == SEEK_SET)
		position = stream->io->Seek(stream->base + (off_t)offset, SEEK_SET);
	else
		position = stream->io->Seek((off_t)offset, (uint32_t)whence);
	if (position < stream->base)
		return (toff_t)-1;
	return (toff_t)(position - stream->base);
}

// Leaves the stream open, as it belongs to the caller.
int closeProc(thandle_t)
{
	return 0;
}

toff_t sizeProc(thandle_t handle)
{
	TIFFStream* stream = (TIFFStream*)handle;
	off_t size = 0;
	if (stream->io->GetSize(&size) != B_OK || size < stream->base)
		return 0;
	return (toff_t)(size - stream->base);
}

// Zero tells libtiff that mapping is unavailable, so it falls back on readProc.
int mapProc(thandle_t, tdata_t*, toff_t*)
{
	return 0;
}

void unmapProc(thandle_t, tdata_t, toff_t) {}

int quiet(TIFF*, void*, const char*, const char*, va_list)
{
	return 1; // handled: nothing goes to standard error
}

} // namespace

TIFF* open_tiff_stream(TIFFStream* stream, const char* mode)
{
	TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
	if (options == NULL)
		return NULL;
	TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, NULL);
	TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, NULL);
	// No single buffer of libtiff's may be larger than a whole picture at the pixel limit (deep
	// samples included), nor than the codecs' own working memory needs.
	tmsize_t limit = std::max<tmsize_t>((tmsize_t)BPrivate::pixel_limit() * 8, 16 << 20);
	// At a limit of 1,000,000 pixels, 8 bytes each give 8,000,000, so the 16 MiB floor applies.
	TIFFOpenOptionsSetMaxSingleMemAlloc(options, limit);
	TIFF* tiff = TIFFClientOpenExt("stream", mode, (thandle_t)stream, readProc, writeProc, seekProc,
	                               closeProc, sizeProc, mapProc, unmapProc, options);
	// libtiff has copied the options by now, whether or not the open succeeded.
	TIFFOpenOptionsFree(options);
	return tiff;
}
