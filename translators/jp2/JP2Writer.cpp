/*
 * Encodes a native bitmap as JPEG 2000 with OpenJPEG. jp2_write copies the pixels into one plane
 * per component, sets wavelet and rate, and then goes one of two ways: without a colour profile
 * OpenJPEG writes straight to the destination; with one it writes a bare codestream into memory,
 * and jp2_write_file puts the boxes around it. XMP is appended last in either case.
 */
#include "JP2Writer.h"

#include "JP2Boxes.h"
#include "JP2Settings.h"
#include "JP2Stream.h"

#include <BitsReader.h>
#include <DataIO.h>
#include <WriterMetadata.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The compression ratio for a quality: about 1.7 : 1 at 100, twice as much every 12 less.
float ratioFor(int32 quality)
{
	// Quality 88 gives 1.7 * 2 = 3.4, and 70 gives 1.7 * 2^2.5, about 9.6.
	return 1.7f * std::pow(2.0f, (100 - quality) / 12.0f);
}

// As many wavelet levels as the smaller side allows, up to the usual six resolutions.
int resolutionsFor(int32 width, int32 height)
{
	int resolutions = 6;
	// Each resolution after the first halves the picture once more. A smaller side of 20 rules out
	// 6, as 32 > 20, and settles on 5, as 16 fits.
	while (resolutions > 1 && (1 << (resolutions - 1)) > std::min(width, height))
		resolutions--;
	return resolutions;
}

status_t fill(opj_image_t* image, BitsReader* reader, uint32 components)
{
	int32 width = reader->Width();
	for (int32 y = 0; y < reader->Height(); y++) {
		const uint8* row = components == 1 ? reader->GrayRow(y) : reader->Row(y);
		if (row == NULL)
			return B_ILLEGAL_DATA;
		// The planes have no padding, so a row starts at y * width; size_t keeps large pictures
		// from overflowing.
		size_t at = (size_t)y * width;
		for (int32 x = 0; x < width; x++) {
			if (components == 1) {
				image->comps[0].data[at + x] = row[x];
				continue;
			}
			const uint8* p = row + x * 4;
			// Rows hold blue, green, red, alpha, while the components run red, green, blue, alpha.
			image->comps[0].data[at + x] = p[2];
			image->comps[1].data[at + x] = p[1];
			image->comps[2].data[at + x] = p[0];
			if (components == 4)
				image->comps[3].data[at + x] = p[3];
		}
	}
	return B_OK;
}

} // namespace

status_t jp2_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	std::vector<int32> settings = jp2_settings().Snapshot(ioExtension);
	int32 width = reader.Width(), height = reader.Height();
	uint32 components = reader.IsGray() ? 1 : reader.HasAlpha() ? 4 : 3;
	OPJ_CODEC_FORMAT format = settings[kJP2Codestream] != 0 ? OPJ_CODEC_J2K : OPJ_CODEC_JP2;
	// A bare codestream has no boxes to hold a profile or XMP.
	WriterMetadata metadata(ioExtension, settings[kJP2KeepMetadata] != 0);
	// Code further down relies on the 0 here: it takes a profile that is not empty to mean a JP2
	// file.
	metadata.Prepare(&reader,
	                 format == OPJ_CODEC_JP2 ? WriterMetadata::kXmp | WriterMetadata::kProfile : 0,
	                 components == 1);

	opj_image_cmptparm_t parameters[4] = {};
	for (uint32 i = 0; i < components; i++) {
		parameters[i].dx = parameters[i].dy = 1;
		parameters[i].w = (OPJ_UINT32)width;
		parameters[i].h = (OPJ_UINT32)height;
		parameters[i].prec = 8;
	}
	std::unique_ptr<opj_image_t, JP2ImageDestroy> image(opj_image_create(
	    components, parameters, components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
	if (image == NULL)
		return B_NO_MEMORY;
	// opj_image_create does not derive the extent from the components; left at 0, the picture
	// would be empty to the encoder.
	image->x1 = (OPJ_UINT32)width;
	image->y1 = (OPJ_UINT32)height;
	if (components == 4)
		image->comps[3].alpha = 1;
	status = fill(image.get(), &reader, components);
	if (status != B_OK)
		return status;

	opj_cparameters_t encoding;
	opj_set_default_encoder_parameters(&encoding);
	encoding.tcp_numlayers = 1;
	// Makes the encoder fit its single layer to the rate set in tcp_rates[0].
	encoding.cp_disto_alloc = 1;
	if (settings[kJP2Lossless] != 0) {
		encoding.irreversible = 0;
		encoding.tcp_rates[0] = 0; // no rate: every bit kept
	} else {
		encoding.irreversible = 1;
		encoding.tcp_rates[0] = ratioFor(settings[kJP2Quality]);
	}
	// The colour transform works on the first three components together, so grey has to go
	// without.
	encoding.tcp_mct = components >= 3 ? 1 : 0;
	encoding.numresolution = resolutionsFor(width, height);

	// OpenJPEG writes no colour profile: with one, the boxes around the codestream are ours.
	const MetadataBlock& profile = metadata.Profile();
	BMallocIO codestream;
	BPositionIO* output = profile.empty() ? destination : &codestream;
	std::unique_ptr<opj_codec_t, JP2CodecDestroy> codec(
	    opj_create_compress(profile.empty() ? format : OPJ_CODEC_J2K));
	JP2Stream data = {output, output->Position()};
	std::unique_ptr<opj_stream_t, JP2StreamDestroy> stream(open_jp2_stream(&data, false));
	if (codec == NULL || stream == NULL)
		return B_NO_MEMORY;
	silence_codec(codec.get());
	// The codestream is complete only after opj_end_compress, so the buffer must not be used
	// before it.
	if (!opj_setup_encoder(codec.get(), &encoding, image.get()) ||
	    !opj_start_compress(codec.get(), image.get(), stream.get()) ||
	    !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get()))
		return B_IO_ERROR;
	if (!profile.empty()) {
		JP2Header header = {(uint32)width, (uint32)height, (uint16)components};
		status = jp2_write_file(destination, header, profile, (const uint8*)codestream.Buffer(),
		                        codestream.BufferLength());
		if (status != B_OK)
			return status;
	}
	// The box goes at the end of the file, so whichever way wrote the picture has to be finished
	// by now.
	if (!metadata.Xmp().empty())
		return jp2_append_xmp(destination, metadata.Xmp());
	return B_OK;
}
