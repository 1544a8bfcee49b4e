/*
 * Decodes JPEG 2000 with OpenJPEG into the native bitmap. jp2_read tells the kind of file from its
 * first bytes, checks the size in the codestream, lets the library read the header, begins the
 * output and decodes; convert then turns the components into rows, with a Sampler for each that
 * evens out precision, sign and subsampling. Positions count from data.base, so the picture need
 * not start at the beginning of the source. Profile and XMP are collected last, once the pixels
 * are written.
 */
#include "JP2Reader.h"

#include "JP2Boxes.h"
#include "JP2Formats.h"
#include "JP2Stream.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <PixelLimit.h>
#include <ReaderSupport.h>
#include <SRGBConverter.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const uint8 kSignatureBox[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0d, 0x0a, 0x87, 0x0a};
const uint8 kCodestreamStart[4] = {0xff, 0x4f, 0xff, 0x51}; // start of codestream, size

// The file's kind from its first bytes: a JP2 file, a codestream, or neither.
bool codecFor(const uint8* head, ssize_t length, OPJ_CODEC_FORMAT* codec)
{
	// length may be negative after a failed read; it then matches neither kind, and codec stays
	// unset.
	if (length >= 12 && memcmp(head, kSignatureBox, 12) == 0) {
		*codec = OPJ_CODEC_JP2;
		return true;
	}
	if (length >= 4 && memcmp(head, kCodestreamStart, 4) == 0) {
		*codec = OPJ_CODEC_J2K;
		return true;
	}
	return false;
}

uint32 bigEndian32(const uint8* p)
{
	return (uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3];
}

// Where the codestream starts: at the start of a bare codestream, in the "jp2c" box of a JP2
// file. -1 when it cannot be found among the first boxes.
off_t codestreamStart(BPositionIO* source, off_t base, OPJ_CODEC_FORMAT codec)
{
	if (codec == OPJ_CODEC_J2K)
		return base;
	JP2Box box;
	return jp2_find_box(source, base, "jp2c", NULL, &box) ? box.content : -1;
}

// Checks the picture size that the codestream's size marker gives against the pixel limit,
// before OpenJPEG allocates anything for it.
status_t checkCodestreamSize(BPositionIO* source, off_t base, OPJ_CODEC_FORMAT codec)
{
	off_t start = codestreamStart(source, base, codec);
	// Start of codestream, size marker, its length, capabilities, then Xsiz, Ysiz, XOsiz, YOsiz.
	uint8 marker[24];
	if (start < 0 || source->ReadAt(start, marker, sizeof(marker)) != (ssize_t)sizeof(marker) ||
	    memcmp(marker, kCodestreamStart, 4) != 0)
		return B_ILLEGAL_DATA;
	// The four fields before Xsiz take 2 bytes each, which puts it at offset 8, and the others
	// follow 4 bytes apart.
	uint32 width = bigEndian32(marker + 8), height = bigEndian32(marker + 12);
	uint32 left = bigEndian32(marker + 16), top = bigEndian32(marker + 20);
	// Xsiz and Ysiz are the right and bottom edges on the reference grid, not the size: an edge of
	// 1000 with an offset of 200 leaves 800 pixels. An offset at or past the edge would leave
	// nothing or wrap the unsigned subtraction.
	if (left >= width || top >= height)
		return B_ILLEGAL_DATA;
	return BPrivate::check_pixel_limit(width - left, height - top);
}

// One component's sample at the picture's (x, y), as 8 bits.
class Sampler {
public:
	Sampler(const opj_image_comp_t& component, uint32 width, uint32 height)
	    : fComponent(component), fWidth(width), fHeight(height)
	{
		// The range keeps the shifts below valid and fMaximum at 1 or more, as At divides by it.
		int precision = std::clamp<int>((int)component.prec, 1, 31);
		// Moves signed samples up to start at 0: with 8 bits, -128 to 127 becomes 0 to 255.
		fOffset = component.sgnd ? (int64)1 << (precision - 1) : 0;
		fMaximum = ((int64)1 << precision) - 1;
	}

	uint8 At(uint32 x, uint32 y) const
	{
		// Picks the stored sample that covers x: with 50 samples for 100 pixels, x = 99 reads
		// sample 49. While x is below fWidth the result stays below w, and the 64-bit product
		// cannot overflow.
		uint32 cx = (uint32)((uint64)x * fComponent.w / fWidth);
		uint32 cy = (uint32)((uint64)y * fComponent.h / fHeight);
		int64 value = (int64)fComponent.data[(size_t)cy * fComponent.w + cx] + fOffset;
		value = std::clamp<int64>(value, 0, fMaximum);
		// Scales with rounding: a 12-bit 2048 gives (2048 * 255 + 2047) / 4095 = 128.
		return (uint8)((value * 255 + fMaximum / 2) / fMaximum);
	}

private:
	const opj_image_comp_t& fComponent;
	uint32 fWidth;
	uint32 fHeight;
	int64 fOffset;
	int64 fMaximum;
};

uint8 clamp8(double value)
{
	// Adding a half first makes the cast round instead of cutting off: 127.6 becomes 128.
	return (uint8)std::clamp(value + 0.5, 0.0, 255.0);
}

status_t convert(const opj_image_t* image, uint32 width, uint32 height, bool alpha,
                 BitsWriter* writer)
{
	uint32 count = std::min<uint32>(image->numcomps, 4);
	for (uint32 i = 0; i < count; i++) {
		const opj_image_comp_t& c = image->comps[i];
		// Sampler reads data without checks of its own, so a component without samples has to be
		// refused here, and so is one with more samples than the picture has pixels.
		if (c.data == NULL || c.w == 0 || c.h == 0 || (uint64)c.w * c.h > (uint64)width * height)
			return B_ILLEGAL_DATA;
	}
	bool colour = count >= 3;
	bool ycc = colour && image->color_space == OPJ_CLRSPC_SYCC;
	std::unique_ptr<Sampler> samplers[4];
	for (uint32 i = 0; i < count; i++)
		samplers[i] = std::make_unique<Sampler>(image->comps[i], width, height);
	// Alpha comes after the colours: index 3 behind three of them, index 1 behind grey. It is used
	// only when alpha is set, which jp2_read does for 2 or 4 components, so that sampler exists.
	uint32 alphaIndex = colour ? 3 : 1;

	for (uint32 y = 0; y < height; y++) {
		uint8* out = writer->Row((int32)y);
		if (out == NULL)
			return B_NO_MEMORY;
		for (uint32 x = 0; x < width; x++, out += 4) {
			uint8 r, g, b;
			if (ycc) {
				double luma = samplers[0]->At(x, y);
				// At returns chroma as 0 to 255 with its neutral point at 128; the formulas need
				// it around 0.
				double cb = samplers[1]->At(x, y) - 128.0;
				double cr = samplers[2]->At(x, y) - 128.0;
				r = clamp8(luma + 1.402 * cr);
				g = clamp8(luma - 0.344136 * cb - 0.714136 * cr);
				b = clamp8(luma + 1.772 * cb);
			} else if (colour) {
				r = samplers[0]->At(x, y);
				g = samplers[1]->At(x, y);
				b = samplers[2]->At(x, y);
			} else {
				r = g = b = samplers[0]->At(x, y);
			}
			out[0] = b;
			out[1] = g;
			out[2] = r;
			out[3] = alpha ? samplers[alphaIndex]->At(x, y) : 255;
		}
		if (writer->CommitRow((int32)y) != B_OK)
			return B_IO_ERROR;
	}
	return B_OK;
}

} // namespace

status_t jp2_identify(BPositionIO* source, translator_info* outInfo)
{
	uint8 head[12];
	// Fewer than 12 bytes is no error in itself, since codecFor needs only 4 for a bare
	// codestream.
	ssize_t got = source->Read(head, sizeof(head));
	if (got < 0)
		return (status_t)got;
	OPJ_CODEC_FORMAT codec;
	if (!codecFor(head, got, &codec))
		return B_NO_TRANSLATOR;
	BPrivate::set_translator_info(kJP2Formats[0], outInfo);
	return B_OK;
}

status_t jp2_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	JP2Stream data = {source, source->Position()};
	uint8 head[12];
	OPJ_CODEC_FORMAT format;
	if (!codecFor(head, source->ReadAt(data.base, head, sizeof(head)), &format))
		return B_ILLEGAL_DATA;

	if (checkCodestreamSize(source, data.base, format) != B_OK)
		return B_ILLEGAL_DATA;
	// The checks above read at explicit positions, but the stream's callbacks read from the
	// current one, which has to be the picture's start.
	source->Seek(data.base, SEEK_SET);

	std::unique_ptr<opj_codec_t, JP2CodecDestroy> codec(opj_create_decompress(format));
	std::unique_ptr<opj_stream_t, JP2StreamDestroy> stream(open_jp2_stream(&data, true));
	if (codec == NULL || stream == NULL)
		return B_NO_MEMORY;
	silence_codec(codec.get());
	opj_dparameters_t parameters;
	opj_set_default_decoder_parameters(&parameters);
	if (!opj_setup_decoder(codec.get(), &parameters))
		return B_ERROR;
	// Otherwise a truncated codestream decodes as far as it goes, without an error.
	opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);

	opj_image_t* header = NULL;
	if (!opj_read_header(stream.get(), codec.get(), &header))
		return B_ILLEGAL_DATA;
	std::unique_ptr<opj_image_t, JP2ImageDestroy> image(header);
	// Empty extents would wrap the subtractions below, and convert has no meaning for a fifth
	// component.
	if (image->x1 <= image->x0 || image->y1 <= image->y0 || image->numcomps == 0 ||
	    image->numcomps > 4)
		return B_ILLEGAL_DATA;
	uint32 width = image->x1 - image->x0, height = image->y1 - image->y0;
	// The decoder's own figures are checked as well, because the output is sized by them.
	if (BPrivate::check_pixel_limit(width, height) != B_OK)
		return B_ILLEGAL_DATA;
	bool alpha = image->numcomps == 2 || image->numcomps == 4;

	BitsWriter writer(destination);
	status_t status = writer.Begin((int32)width, (int32)height, alpha ? B_RGBA32 : B_RGB32);
	if (status != B_OK)
		return status;
	if (!opj_decode(codec.get(), stream.get(), image.get()) ||
	    !opj_end_decompress(codec.get(), stream.get()))
		return B_ILLEGAL_DATA;
	status = convert(image.get(), width, height, alpha, &writer);
	if (status != B_OK || ioExtension == NULL)
		return status;

	PictureMetadata metadata;
	const uint8* profile = image->icc_profile_buf;
	uint32 profileLength = image->icc_profile_len;
	// The pixels written are RGB even for a grey or sYCC picture, so a profile for another colour
	// space would not describe them and is dropped.
	if (SRGBConverter::ProfileSpace(profile, profileLength) == 'RGB ')
		metadata.icc.assign(profile, profile + profileLength);
	// Only a JP2 file has boxes to search.
	if (format == OPJ_CODEC_JP2)
		metadata.xmp = jp2_read_xmp(source, data.base);
	return metadata.ReplaceIn(ioExtension);
}
