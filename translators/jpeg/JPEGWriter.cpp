/*
 * Compresses a native bitmap with libjpeg, one row at a time. The entry point reads the bitmap's
 * header, the settings and the metadata, then hands them to the encoder, which sets up the
 * compressor, writes the metadata segments and feeds it the rows. Compressed bytes collect in a
 * buffer that the destination callbacks write out. An error inside libjpeg or in a callback jumps
 * back to the start of the encoder, and the compressor is destroyed on either outcome.
 */
#include "JPEGWriter.h"

#include "JPEGMetadata.h"
#include "JPEGSettings.h"

#include <BitsReader.h>
#include <DataIO.h>
#include <WriterMetadata.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

const size_t kOutputBufferSize = 64 * 1024;

// base must stay the first member: libjpeg only knows the jpeg_error_mgr, and errorExit casts that
// pointer back to the whole structure.
struct ErrorManager {
	jpeg_error_mgr base;
	jmp_buf jump;
};

// The callbacks cast info->dest back to this, so here too base must come first.
struct DestinationManager {
	jpeg_destination_mgr base;
	BPositionIO* destination;
	JOCTET* buffer;
};

struct EncodeSettings {
	int quality;
	bool progressive;
	int subsampling;
};

// libjpeg does not expect this callback to return, hence the jump to the setjmp in encode.
void errorExit(j_common_ptr info)
{
	longjmp(((ErrorManager*)info->err)->jump, 1);
}

void silent(j_common_ptr) {}

void emitMessage(j_common_ptr, int) {}

// Called from jpeg_start_compress. The buffer comes from the image pool, so libjpeg frees it with
// the image.
void initDestination(j_compress_ptr info)
{
	DestinationManager* manager = (DestinationManager*)info->dest;
	manager->buffer =
	    (JOCTET*)(*info->mem->alloc_small)((j_common_ptr)info, JPOOL_IMAGE, kOutputBufferSize);
	manager->base.next_output_byte = manager->buffer;
	manager->base.free_in_buffer = kOutputBufferSize;
}

boolean emptyOutputBuffer(j_compress_ptr info)
{
	DestinationManager* manager = (DestinationManager*)info->dest;
	// libjpeg calls this when the buffer is full, and the whole of it must go out whatever
	// free_in_buffer says at that moment.
	ssize_t written = manager->destination->Write(manager->buffer, kOutputBufferSize);
	if (written != (ssize_t)kOutputBufferSize)
		ERREXIT(info, JERR_FILE_WRITE);
	manager->base.next_output_byte = manager->buffer;
	manager->base.free_in_buffer = kOutputBufferSize;
	return TRUE;
}

// Called from jpeg_finish_compress to write what is left: with 60000 bytes free of 65536, the last
// 5536. After an error it does not run, so the destination keeps only the buffers written before.
void termDestination(j_compress_ptr info)
{
	DestinationManager* manager = (DestinationManager*)info->dest;
	size_t count = kOutputBufferSize - manager->base.free_in_buffer;
	if (count > 0 && manager->destination->Write(manager->buffer, count) != (ssize_t)count)
		ERREXIT(info, JERR_FILE_WRITE);
}

// Only C state in the frame libjpeg can jump back to.
status_t encode(j_compress_ptr info, ErrorManager* errors, BitsReader* reader,
                BPositionIO* destination, const EncodeSettings* settings,
                const std::vector<JPEGSegment>* segments, const MetadataBlock* profile)
{
	// Catches errors from every libjpeg call below, a failed write in the callbacks included.
	if (setjmp(errors->jump))
		return B_ERROR;

	jpeg_create_compress(info);
	DestinationManager* manager = (DestinationManager*)(*info->mem->alloc_small)(
	    (j_common_ptr)info, JPOOL_PERMANENT, sizeof(DestinationManager));
	manager->destination = destination;
	manager->base.init_destination = initDestination;
	manager->base.empty_output_buffer = emptyOutputBuffer;
	manager->base.term_destination = termDestination;
	info->dest = &manager->base;

	bool gray = reader->IsGray();
	info->image_width = (JDIMENSION)reader->Width();
	info->image_height = (JDIMENSION)reader->Height();
	info->input_components = gray ? 1 : 4;
	// Four bytes a pixel, of which libjpeg ignores the last: this is where alpha is dropped.
	info->in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGRX;
	// Picks the defaults from the input colour space, so that must be set before. It also resets
	// quality and sampling factors, so those must be set after.
	jpeg_set_defaults(info);
	jpeg_set_quality(info, settings->quality, TRUE);
	if (settings->progressive)
		jpeg_simple_progression(info);
	if (!gray) {
		// The factors are relative to the chroma components, which stay at 1 × 1. 4:2:0 gives luma
		// 2 × 2, one chroma sample for four pixels; 4:2:2 gives 2 × 1 and 4:4:4 gives 1 × 1.
		int h = settings->subsampling == kSubsampling444 ? 1 : 2;
		int v = settings->subsampling == kSubsampling420 ? 2 : 1;
		info->comp_info[0].h_samp_factor = h;
		info->comp_info[0].v_samp_factor = v;
		for (int i = 1; i < 3; i++) {
			info->comp_info[i].h_samp_factor = 1;
			info->comp_info[i].v_samp_factor = 1;
		}
	}
	jpeg_start_compress(info, TRUE);
	// libjpeg takes extra markers only between jpeg_start_compress and the first scanline, and
	// they land in the file in the order of the calls.
	for (size_t i = 0; i < segments->size(); i++) {
		const JPEGSegment& segment = (*segments)[i];
		jpeg_write_marker(info, segment.marker, segment.data.data(),
		                  (unsigned int)segment.data.size());
	}
	if (!profile->empty())
		jpeg_write_icc_profile(info, profile->data(), (unsigned int)profile->size());
	for (int32 y = 0; y < reader->Height(); y++) {
		const uint8* row = gray ? reader->GrayRow(y) : reader->Row(y);
		if (row == NULL)
			return B_ILLEGAL_DATA;
		// libjpeg only reads the row.
		JSAMPROW rows[1] = {(JSAMPROW)row};
		// emptyOutputBuffer never asks libjpeg to suspend, so a call that returns has taken its
		// row.
		jpeg_write_scanlines(info, rows, 1);
	}
	jpeg_finish_compress(info);
	return B_OK;
}

} // namespace

status_t jpeg_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	std::vector<int32> values = jpeg_settings().Snapshot(ioExtension);
	EncodeSettings settings = {values[kJPEGQuality], values[kJPEGProgressive] != 0,
	                           values[kJPEGSubsampling]};
	WriterMetadata metadata(ioExtension, values[kJPEGKeepMetadata] != 0);
	metadata.AcceptGrayPixels(&reader);
	metadata.Prepare(&reader,
	                 WriterMetadata::kExif | WriterMetadata::kXmp | WriterMetadata::kIptc |
	                     WriterMetadata::kProfile,
	                 reader.IsGray());
	// The segments and the metadata belong to this frame and encode gets only pointers: a longjmp
	// runs no destructors in the frames it leaves.
	std::vector<JPEGSegment> segments = jpeg_segments(metadata);

	jpeg_compress_struct info;
	memset(&info, 0, sizeof(info));
	ErrorManager errors;
	info.err = jpeg_std_error(&errors.base);
	errors.base.error_exit = errorExit;
	errors.base.output_message = silent;
	errors.base.emit_message = emitMessage;
	status =
	    encode(&info, &errors, &reader, destination, &settings, &segments, &metadata.Profile());
	// Needed after success and failure alike, as it frees the destination manager and any buffer
	// still allocated.
	jpeg_destroy_compress(&info);
	return status;
}
