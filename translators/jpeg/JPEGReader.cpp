#include "JPEGReader.h"

#include "JPEGFormats.h"
#include "JPEGMetadata.h"
#include "JPEGSettings.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <ExifTags.h>
#include <Orientation.h>
#include <PixelLimit.h>
#include <ReaderSupport.h>
#include <SRGBConverter.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace {

const size_t kInputBufferSize = 64 * 1024;

struct ErrorManager {
	jpeg_error_mgr base;
	jmp_buf jump;
};

// libjpeg skips any bytes between markers, so a header cut off before its first scan and followed
// by gigabytes of zeros (a sparse file) would be read to its end. No real header, with every
// profile and thumbnail, comes near this.
const off_t kMaximumHeaderBytes = 64 * 1024 * 1024;
const off_t kBytesPerSample = 16;

struct SourceManager {
	jpeg_source_mgr base;
	BPositionIO* source;
	JOCTET* buffer;
	off_t consumed;
	off_t limit; // consumed may not pass it; the reader raises it once the header is read
};

struct DecodeState {
	BitsWriter* writer;
	jpeg_progress_mgr* progress;
	const SRGBConverter* cmykProfile; // converts CMYK rows by the file's profile, or NULL
	uint8* image; // the picture as decoded, before it is turned upright (or NULL)
	size_t imageRowBytes;
	bool cmyk;
	bool invertedCMYK;
	int32 orientation;
	JDIMENSION width;
	JDIMENSION height;
};

void errorExit(j_common_ptr info)
{
	longjmp(((ErrorManager*)info->err)->jump, 1);
}

void silent(j_common_ptr) {}

void emitMessage(j_common_ptr, int) {}

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info)
{
	SourceManager* manager = (SourceManager*)info->src;
	if (manager->consumed >= manager->limit)
		ERREXIT(info, JERR_BAD_LENGTH);
	ssize_t got = manager->source->Read(manager->buffer, kInputBufferSize);
	// A truncated file is an error, not a picture with a grey bottom.
	if (got <= 0)
		ERREXIT(info, JERR_INPUT_EOF);
	manager->consumed += got;
	manager->base.next_input_byte = manager->buffer;
	manager->base.bytes_in_buffer = (size_t)got;
	return TRUE;
}

void skipInputData(j_decompress_ptr info, long count)
{
	SourceManager* manager = (SourceManager*)info->src;
	if (count <= 0)
		return;
	while ((size_t)count > manager->base.bytes_in_buffer) {
		count -= (long)manager->base.bytes_in_buffer;
		fillInputBuffer(info);
	}
	manager->base.next_input_byte += count;
	manager->base.bytes_in_buffer -= (size_t)count;
}

void termSource(j_decompress_ptr) {}

// Progressive files may hold any number of scans, each one a pass over the whole picture; real
// ones have about ten. Past the limit the file is treated as corrupt rather than decoded for
// minutes.
const int kMaximumScans = 500;

void checkScans(j_common_ptr info)
{
	j_decompress_ptr decompress = (j_decompress_ptr)info;
	if (decompress->is_decompressor && decompress->input_scan_number > kMaximumScans)
		ERREXIT1(info, JERR_BAD_SCAN_SCRIPT, decompress->input_scan_number);
}

// CMYK scanline to B, G, R, A.
void cmykToBGRA(const uint8* in, uint8* out, JDIMENSION width, bool inverted)
{
	for (JDIMENSION x = 0; x < width; x++, in += 4, out += 4) {
		uint32 c = in[0], m = in[1], y = in[2], k = in[3];
		if (!inverted) {
			c = 255 - c;
			m = 255 - m;
			y = 255 - y;
			k = 255 - k;
		}
		// Now each value is 255 minus the ink: R = (1 − C)(1 − K).
		out[0] = (uint8)((y * k + 127) / 255);
		out[1] = (uint8)((m * k + 127) / 255);
		out[2] = (uint8)((c * k + 127) / 255);
		out[3] = 255;
	}
}

// Only C state in the frames libjpeg can jump back to. Step 1 reads the header, step 2 the
// pixels.
status_t decode(j_decompress_ptr info, ErrorManager* errors, BPositionIO* source,
                DecodeState* state, int step)
{
	if (setjmp(errors->jump))
		return B_ILLEGAL_DATA;

	if (step == 1) {
		jpeg_create_decompress(info);
		info->progress = state->progress; // creating clears the structure
		SourceManager* manager = (SourceManager*)(*info->mem->alloc_small)(
		    (j_common_ptr)info, JPOOL_PERMANENT, sizeof(SourceManager));
		manager->source = source;
		manager->buffer = (JOCTET*)(*info->mem->alloc_small)((j_common_ptr)info, JPOOL_PERMANENT,
		                                                     kInputBufferSize);
		manager->base.init_source = initSource;
		manager->base.fill_input_buffer = fillInputBuffer;
		manager->base.skip_input_data = skipInputData;
		manager->base.resync_to_restart = jpeg_resync_to_restart;
		manager->base.term_source = termSource;
		manager->base.bytes_in_buffer = 0;
		manager->base.next_input_byte = NULL;
		manager->consumed = 0;
		manager->limit = kMaximumHeaderBytes;
		info->src = &manager->base;
		for (int marker : kJPEGMetadataMarkers)
			jpeg_save_markers(info, marker, 0xffff);
		jpeg_read_header(info, TRUE);

		state->cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
		state->invertedCMYK = state->cmyk && info->saw_Adobe_marker;
		info->out_color_space = state->cmyk ? JCS_CMYK : JCS_EXT_BGRA;
		jpeg_calc_output_dimensions(info);
		state->width = info->output_width;
		state->height = info->output_height;
		if (BPrivate::check_pixel_limit(state->width, state->height) != B_OK)
			return B_ILLEGAL_DATA;
		// Compressed, a sample never takes close to kBytesPerSample; past that the rest is no
		// longer part of the picture.
		manager->limit =
		    manager->consumed + kMaximumHeaderBytes +
		    kBytesPerSample * (off_t)info->image_width * info->image_height * info->num_components;
		return B_OK;
	}

	jpeg_start_decompress(info);
	JSAMPROW cmykRow = NULL;
	if (state->cmyk) {
		cmykRow = (JSAMPROW)(*info->mem->alloc_large)((j_common_ptr)info, JPOOL_IMAGE,
		                                              (size_t)state->width * 4);
	}
	while (info->output_scanline < info->output_height) {
		JDIMENSION y = info->output_scanline;
		uint8* row = state->image != NULL ? state->image + (size_t)y * state->imageRowBytes
		                                  : state->writer->Row((int32)y);
		if (row == NULL)
			return B_NO_MEMORY;
		JSAMPROW target = cmykRow != NULL ? cmykRow : (JSAMPROW)row;
		if (jpeg_read_scanlines(info, &target, 1) != 1)
			return B_ILLEGAL_DATA;
		if (cmykRow != NULL && state->cmykProfile != NULL)
			state->cmykProfile->ConvertRow(cmykRow, row, (int32)state->width);
		else if (cmykRow != NULL)
			cmykToBGRA(cmykRow, row, state->width, state->invertedCMYK);
		if (state->image == NULL && state->writer->CommitRow((int32)y) != B_OK)
			return B_IO_ERROR;
	}
	// Every row is there; finishing would read on to the end marker, through whatever follows.
	jpeg_abort_decompress(info);
	return B_OK;
}

} // namespace

status_t jpeg_identify(BPositionIO* source, translator_info* outInfo)
{
	uint8 header[3];
	ssize_t got = source->Read(header, sizeof(header));
	if (got < 0)
		return (status_t)got;
	if (got != 3 || header[0] != 0xff || header[1] != 0xd8 || header[2] != 0xff)
		return B_NO_TRANSLATOR;
	BPrivate::set_translator_info(kJPEGFormats[0], outInfo);
	return B_OK;
}

status_t jpeg_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	bool applyOrientation = jpeg_settings().Snapshot(ioExtension)[kJPEGOrientation] != 0;

	jpeg_decompress_struct info;
	memset(&info, 0, sizeof(info));
	ErrorManager errors;
	info.err = jpeg_std_error(&errors.base);
	errors.base.error_exit = errorExit;
	errors.base.output_message = silent;
	errors.base.emit_message = emitMessage;
	jpeg_progress_mgr progress = {};
	progress.progress_monitor = checkScans;

	BitsWriter writer(destination);
	DecodeState state = {&writer, &progress, NULL, NULL, 0, false, false, 1, 0, 0};
	std::unique_ptr<uint8[]> decoded; // as stored, before it is turned upright
	PictureMetadata metadata;
	status_t status = decode(&info, &errors, source, &state, 1);
	std::unique_ptr<SRGBConverter> cmykProfile;
	if (status == B_OK) {
		metadata = jpeg_metadata(info.marker_list);
		// A CMYK picture is converted by its own profile; the bitmap then holds sRGB.
		uint32 space = SRGBConverter::ProfileSpace(metadata.icc.data(), metadata.icc.size());
		if (state.cmyk && space == 'CMYK') {
			cmykProfile = std::make_unique<SRGBConverter>(metadata.icc.data(), metadata.icc.size(),
			                                              state.invertedCMYK);
			if (cmykProfile->InitCheck() == B_OK)
				state.cmykProfile = cmykProfile.get();
		}
		if (state.cmyk || space != 'RGB ')
			metadata.icc.clear();
		if (applyOrientation)
			state.orientation = exif_orientation(metadata.exif.data(), metadata.exif.size());
		bool swap = orientation_swaps_axes(state.orientation);
		status = writer.Begin((int32)(swap ? state.height : state.width),
		                      (int32)(swap ? state.width : state.height), B_RGB32);
	}
	if (status == B_OK && state.orientation != 1) {
		state.imageRowBytes = (size_t)state.width * 4;
		decoded.reset(new (std::nothrow) uint8[state.imageRowBytes * state.height]);
		state.image = decoded.get();
		if (state.image == NULL)
			status = B_NO_MEMORY;
	}
	if (status == B_OK)
		status = decode(&info, &errors, source, &state, 2);
	jpeg_destroy_decompress(&info);

	if (status == B_OK && state.orientation != 1) {
		uint8* image = writer.Image();
		if (image == NULL)
			return B_NO_MEMORY;
		apply_orientation(state.orientation, state.image, (int32)state.width, (int32)state.height,
		                  state.imageRowBytes, image, (size_t)writer.BytesPerRow());
		status = writer.CommitImage();
	}
	if (status != B_OK || ioExtension == NULL)
		return status;
	// The picture is upright now: its EXIF says so, so that no viewer turns it again.
	exif_make_upright(metadata.exif, state.orientation, state.width, state.height);
	return metadata.ReplaceIn(ioExtension);
}
