/*
 * Encodes a native bitmap as HEIC. heif_write copies the rows into a libheif image, attaches the
 * profile, gets an HEVC encoder, encodes into a context, adds the metadata to the encoded handle
 * and then writes the context out through WriteTo. The destination is touched only in that last
 * step, so an earlier failure leaves it as it was. The small deleter structs give the libheif
 * objects back on every return path.
 */
#include "HEIFWriter.h"

#include "HEIFLibrary.h"
#include "HEIFMetadata.h"
#include "HEIFSettings.h"

#include <BitsReader.h>
#include <CpuCount.h>
#include <DataIO.h>
#include <ExifTags.h>
#include <WriterMetadata.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The deleters here hold no state, and unique_ptr does not call them for NULL.
struct ContextFree {
	void operator()(heif_context* context) const { libheif().heif_context_free(context); }
};

struct EncoderRelease {
	void operator()(heif_encoder* encoder) const { libheif().heif_encoder_release(encoder); }
};

struct ImageRelease {
	void operator()(heif_image* image) const { libheif().heif_image_release(image); }
};

struct OptionsFree {
	void operator()(heif_encoding_options* options) const
	{
		libheif().heif_encoding_options_free(options);
	}
};

struct ProfileFree {
	void operator()(heif_color_profile_nclx* profile) const
	{
		libheif().heif_nclx_color_profile_free(profile);
	}
};

// userdata is the destination that heif_write hands to heif_context_write. A short write fails
// just like a negative result, since the rest of the file would follow a gap.
heif_error WriteTo(heif_context*, const void* data, size_t size, void* userdata)
{
	BPositionIO* destination = (BPositionIO*)userdata;
	ssize_t written = destination->Write(data, size);
	if (written == (ssize_t)size)
		return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
	return heif_error{heif_error_Encoding_error, heif_suberror_Cannot_write_output_data,
	                  "write failed"};
}

bool Failed(const heif_error& error)
{
	return error.code != heif_error_Ok;
}

} // namespace

status_t heif_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	if (libheif().Check() != B_OK)
		return libheif().Status();
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	// One snapshot serves the whole call, so the lossless test and the quality given to the
	// encoder use the same values.
	std::vector<int32> settings = heif_settings().Snapshot(ioExtension);
	WriterMetadata metadata(ioExtension, settings[kHEIFKeepMetadata] != 0);
	metadata.Prepare(
	    &reader, WriterMetadata::kExif | WriterMetadata::kXmp | WriterMetadata::kProfile, false);
	int32 width = reader.Width(), height = reader.Height();
	bool lossless = settings[kHEIFQuality] == 100;
	bool alpha = reader.HasAlpha();

	heif_image* created = NULL;
	if (Failed(libheif().heif_image_create(
	        width, height, heif_colorspace_RGB,
	        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &created)))
		return B_NO_MEMORY;
	// Takes ownership before the next call can fail, so every later return releases the image.
	std::unique_ptr<heif_image, ImageRelease> image(created);
	if (Failed(libheif().heif_image_add_plane(created, heif_channel_interleaved, width, height, 8)))
		return B_NO_MEMORY;
	int stride = 0;
	uint8* planes = libheif().heif_image_get_plane(created, heif_channel_interleaved, &stride);
	// The picture's own bytes in a row, without the padding that stride may include, which is why
	// rows are copied one at a time. At 101 pixels without alpha, 303 bytes are copied and the
	// next row starts stride bytes on.
	size_t rowSize = (size_t)width * (alpha ? 4 : 3);
	for (int32 y = 0; y < height; y++) {
		const uint8* row = reader.RGBRow(y, alpha);
		if (row == NULL)
			return B_ILLEGAL_DATA;
		memcpy(planes + (size_t)y * stride, row, rowSize);
	}

	// The profile belongs to the image and has to be there before encoding; the other metadata
	// goes to the encoded handle afterwards.
	status = heif_set_profile(created, metadata);
	if (status != B_OK)
		return status;

	std::unique_ptr<heif_context, ContextFree> context(libheif().heif_context_alloc());
	if (context == NULL)
		return B_NO_MEMORY;
	heif_encoder* found = NULL;
	if (Failed(libheif().heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC,
	                                                         &found)))
		return B_ERROR;
	// Declared after the context, so it is released before the context is freed.
	std::unique_ptr<heif_encoder, EncoderRelease> encoder(found);
	// x265 would start a thread for every processor of the machine, whatever the program may
	// run on; its output is the same for any number. Another HEVC encoder ignores the name.
	std::string threads = std::to_string(BPrivate::usable_cpu_count());
	libheif().heif_encoder_set_parameter(found, "x265:pools", threads.c_str());
	std::unique_ptr<heif_encoding_options, OptionsFree> options(
	    libheif().heif_encoding_options_alloc());
	std::unique_ptr<heif_color_profile_nclx, ProfileFree> nclx(
	    libheif().heif_nclx_color_profile_alloc());
	if (options == NULL || nclx == NULL)
		return B_NO_MEMORY;
	options->save_alpha_channel = alpha;
	// A picture left as stored turns by the file's own transformation, which HEIF viewers
	// follow (and not the EXIF tag, which says the same).
	const MetadataBlock& exif = metadata.Exif();
	options->image_orientation = (heif_orientation)exif_orientation(exif.data(), exif.size());
	if (lossless) {
		// Every value exact: no chroma subsampling, and the RGB values coded as they are.
		if (Failed(libheif().heif_encoder_set_lossless(found, 1)) ||
		    Failed(libheif().heif_encoder_set_parameter(found, "chroma", "444")))
			return B_ERROR;
		libheif().heif_nclx_color_profile_set_matrix_coefficients(nclx.get(),
		                                                          heif_matrix_coefficients_RGB_GBR);
	} else if (Failed(libheif().heif_encoder_set_lossy_quality(found, settings[kHEIFQuality]))) {
		return B_ERROR;
	}
	nclx->full_range_flag = 1;
	// options only borrows this pointer: nclx has to stay alive, with its matrix and range already
	// set, until the encoding call returns.
	options->output_nclx_profile = nclx.get();
	libheif().heif_image_set_nclx_color_profile(created, nclx.get());
	// The profile says what the colours are, the other box how they are coded.
	options->save_two_colr_boxes_when_ICC_and_nclx_available = !metadata.Profile().empty();
	heif_image_handle* encoded = NULL;
	if (Failed(libheif().heif_context_encode_image(context.get(), created, found, options.get(),
	                                               &encoded)))
		return B_ERROR;
	status = heif_add_metadata(context.get(), encoded, metadata);
	// Released before status is looked at, so that a failure to add the metadata does not leak the
	// handle.
	libheif().heif_image_handle_release(encoded);
	if (status != B_OK)
		return status;
	// The 1 is the version of libheif's writer interface, which tells it the fields to expect.
	heif_writer writer = {1, WriteTo};
	if (Failed(libheif().heif_context_write(context.get(), &writer, destination)))
		return B_IO_ERROR;
	return B_OK;
}
