/*
 * Lets OpenJPEG read and write through a BPositionIO, and mutes a codec's messages. The JP2Stream
 * is the state its callbacks share: OpenJPEG counts from the picture's start, io from the
 * source's, and base is the difference.
 */
#include "JP2Stream.h"

#include <DataIO.h>

#include <cstdio>

namespace {

const OPJ_SIZE_T kChunkSize = 64 * 1024;

OPJ_SIZE_T readProc(void* buffer, OPJ_SIZE_T size, void* data)
{
	// OpenJPEG expects -1 at the end of the data, so an end and an error look alike to it.
	ssize_t got = ((JP2Stream*)data)->io->Read(buffer, size);
	return got <= 0 ? (OPJ_SIZE_T)-1 : (OPJ_SIZE_T)got;
}

OPJ_SIZE_T writeProc(void* buffer, OPJ_SIZE_T size, void* data)
{
	ssize_t written = ((JP2Stream*)data)->io->Write(buffer, size);
	return written < 0 ? (OPJ_SIZE_T)-1 : (OPJ_SIZE_T)written;
}

OPJ_OFF_T skipProc(OPJ_OFF_T count, void* data)
{
	JP2Stream* stream = (JP2Stream*)data;
	off_t before = stream->io->Position();
	off_t after = stream->io->Seek(count, SEEK_CUR);
	if (after < stream->base)
		return -1;
	return after - before;
}

OPJ_BOOL seekProc(OPJ_OFF_T position, void* data)
{
	JP2Stream* stream = (JP2Stream*)data;
	return stream->io->Seek(stream->base + position, SEEK_SET) == stream->base + position;
}

void quiet(const char*, void*) {}

} // namespace

opj_stream_t* open_jp2_stream(JP2Stream* stream, bool input)
{
	opj_stream_t* result = opj_stream_create(kChunkSize, input ? OPJ_TRUE : OPJ_FALSE);
	if (result == NULL)
		return NULL;
	// No free function is given, so destroying the stream leaves the JP2Stream to its owner.
	opj_stream_set_user_data(result, stream, NULL);
	if (input) {
		off_t size = 0;
		// The length counts from base: a source of 1000 bytes with base 200 gives 800.
		if (stream->io->GetSize(&size) == B_OK && size > stream->base)
			opj_stream_set_user_data_length(result, (OPJ_UINT64)(size - stream->base));
		opj_stream_set_read_function(result, readProc);
	} else {
		opj_stream_set_write_function(result, writeProc);
	}
	opj_stream_set_skip_function(result, skipProc);
	opj_stream_set_seek_function(result, seekProc);
	return result;
}

void silence_codec(opj_codec_t* codec)
{
	opj_set_error_handler(codec, quiet, NULL);
	opj_set_warning_handler(codec, quiet, NULL);
	opj_set_info_handler(codec, quiet, NULL);
}
