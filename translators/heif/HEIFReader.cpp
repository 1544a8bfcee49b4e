/*
 * Decodes the primary picture of a HEIF file held whole in memory. heif_read goes from context to
 * picture handle to decoded image, each owned by a unique_ptr, then copies the rows to the writer
 * and finally gathers the metadata from the same handle. Sizes are checked before decoding and
 * again on the result. heif_identify needs no libheif and judges by the brands in the file type
 * box.
 */
#include "HEIFReader.h"

#include "HEIFFormats.h"
#include "HEIFLibrary.h"
#include "HEIFMetadata.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <PixelLimit.h>
#include <ReaderSupport.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// This and the following deleters call through the table, because the release functions are looked
// up at run time like the rest.
struct ContextFree {
	void operator()(heif_context* context) const { libheif().heif_context_free(context); }
};

struct HandleRelease {
	void operator()(heif_image_handle* handle) const
	{
		libheif().heif_image_handle_release(handle);
	}
};

struct ImageRelease {
	void operator()(heif_image* image) const { libheif().heif_image_release(image); }
};

struct OptionsFree {
	void operator()(heif_decoding_options* options) const
	{
		libheif().heif_decoding_options_free(options);
	}
};

// Compares whole brands exactly, including case.
bool IsHEIFBrand(const std::string& brand)
{
	static const char* const kBrands[] = {"heic", "heix", "heim", "heis",
	                                      "hevc", "hevx", "mif1", "msf1"};
	for (const char* known : kBrands) {
		if (brand == known)
			return true;
	}
	return false;
}

} // namespace

status_t heif_identify(BPositionIO* source, translator_info* outInfo)
{
	// The general brands (mif1, msf1) also mark AVIF files, which the AVIF translator takes.
	std::vector<std::string> brands;
	status_t status = BPrivate::read_file_type_brands(source, &brands);
	if (status != B_OK)
		return status;
	bool heif = false;
	for (const std::string& brand : brands) {
		// An AVIF brand anywhere in the list decides at once, even after a HEIF one: mif1, heic is
		// accepted, but mif1, heic, avif is refused.
		if (brand == "avif" || brand == "avis")
			return B_NO_TRANSLATOR;
		heif = heif || IsHEIFBrand(brand);
	}
	if (!heif)
		return B_NO_TRANSLATOR;
	BPrivate::set_translator_info(kHEIFFormats[0], outInfo);
	return B_OK;
}

status_t heif_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	// Has to precede the first libheif call, including those made by the deleters.
	if (libheif().Check() != B_OK)
		return libheif().Status();
	size_t size = 0;
	// The context reads from this buffer without copying it. Declared before the context, it is
	// freed after it, and that order must stay.
	std::unique_ptr<uint8[]> data = BPrivate::read_rest_of_source(source, &size);
	if (data == NULL)
		return B_ILLEGAL_DATA;
	std::unique_ptr<heif_context, ContextFree> context(libheif().heif_context_alloc());
	if (context == NULL)
		return B_NO_MEMORY;
	if (libheif()
	        .heif_context_read_from_memory_without_copy(context.get(), data.get(), size, NULL)
	        .code != heif_error_Ok)
		return B_ILLEGAL_DATA;
	heif_image_handle* primary = NULL;
	if (libheif().heif_context_get_primary_image_handle(context.get(), &primary).code !=
	    heif_error_Ok)
		return B_ILLEGAL_DATA;
	// From here the handle is released on each return; primary remains a plain alias for the calls
	// below.
	std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
	// The coded size, before any turn: nothing is decoded above the limit.
	if (BPrivate::check_pixel_limit(libheif().heif_image_handle_get_ispe_width(primary),
	                                libheif().heif_image_handle_get_ispe_height(primary)) != B_OK ||
	    BPrivate::check_pixel_limit(libheif().heif_image_handle_get_width(primary),
	                                libheif().heif_image_handle_get_height(primary)) != B_OK)
		return B_ILLEGAL_DATA;

	bool alpha = libheif().heif_image_handle_has_alpha_channel(primary) != 0;
	std::unique_ptr<heif_decoding_options, OptionsFree> options(
	    libheif().heif_decoding_options_alloc());
	if (options == NULL)
		return B_NO_MEMORY;
	// Asks libheif to bring deeper pictures down to 8 bits a channel, the depth the copy loop
	// relies on and the check after decoding confirms.
	options->convert_hdr_to_8bit = 1;
	heif_image* decoded = NULL;
	if (libheif()
	        .heif_decode_image(primary, &decoded, heif_colorspace_RGB,
	                           alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
	                           options.get())
	        .code != heif_error_Ok)
		return B_ILLEGAL_DATA;
	std::unique_ptr<heif_image, ImageRelease> image(decoded);
	// The size is taken from the decoded image, since that is what the loop walks through.
	int width = libheif().heif_image_get_width(decoded, heif_channel_interleaved);
	int height = libheif().heif_image_get_height(decoded, heif_channel_interleaved);
	// The distance between rows can exceed width times channels. With 5 RGB pixels a row holds 15
	// bytes, but with a stride of 16 row 2 starts at byte 32.
	int stride = 0;
	const uint8* planes =
	    libheif().heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
	if (planes == NULL || BPrivate::check_pixel_limit(width, height) != B_OK ||
	    libheif().heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8)
		return B_ILLEGAL_DATA;

	BitsWriter writer(destination);
	status_t status = writer.Begin(width, height, alpha ? B_RGBA32 : B_RGB32);
	if (status != B_OK)
		return status;
	int channels = alpha ? 4 : 3;
	for (int y = 0; y < height; y++) {
		const uint8* in = planes + (size_t)y * stride;
		uint8* out = writer.Row(y);
		if (out == NULL)
			return B_NO_MEMORY;
		// Swaps RGB into the native order of blue, green, red, alpha. The input advances by 3 or 4
		// bytes and the output always by 4.
		for (int x = 0; x < width; x++, in += channels, out += 4) {
			out[0] = in[2];
			out[1] = in[1];
			out[2] = in[0];
			out[3] = alpha ? in[3] : 255;
		}
		status = writer.CommitRow(y);
		if (status != B_OK)
			return status;
	}
	// Without a message there is nowhere to put metadata, so none is looked up.
	if (ioExtension == NULL)
		return B_OK;
	// The pixels are already written at this point, yet a failure to store the metadata still
	// becomes the result of the read.
	return heif_metadata(primary).ReplaceIn(ioExtension);
}
