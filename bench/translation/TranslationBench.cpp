// The cost of the translator roster: the same photo-like picture decoded and encoded through
// BTranslationUtils / BTranslatorRoster and through libpng and libjpeg-turbo called directly,
// with the same settings and the same pixel layout (B, G, R, A rows, as BBitmap holds them).

#include <BitmapStream.h>
#include <DataIO.h>
#include <Message.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include <Bitmap.h>

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <png.h>
#include <vector>

#include <jpeglib.h>

namespace {

const int32 kWidth = 2048;
const int32 kHeight = 1536;

typedef std::vector<uint8> Bytes;

// Smooth gradients plus a little noise, like a photograph.
const BBitmap& Photo()
{
	// Made once and shared by all encoders and by the files the decoders read, so that both sides
	// work on the same pixels.
	static std::unique_ptr<BBitmap> photo = [] {
		auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
		uint32 seed = 12345;
		for (int32 y = 0; y < kHeight; y++) {
			uint8* row = (uint8*)bitmap->Bits() + (size_t)y * bitmap->BytesPerRow();
			for (int32 x = 0; x < kWidth; x++) {
				seed = seed * 1664525 + 1013904223;
				// The top four bits of the seed, moved to the range -8 to 7.
				int noise = (int)(seed >> 28) - 8;
				auto clamp = [](int v) { return (uint8)(v < 0 ? 0 : v > 255 ? 255 : v); };
				// At x = 1024, y = 768 without noise, blue is 60 + 60 = 120, green 200 - 75 = 125
				// and red 90 + 50 = 140. Over the whole picture the values stay between 43 and
				// 207, so the clamp only matters if these constants change.
				row[x * 4 + 0] = clamp(60 + x * 120 / kWidth + noise);
				row[x * 4 + 1] = clamp(200 - y * 150 / kHeight + noise);
				row[x * 4 + 2] = clamp(90 + (x + y) * 100 / (kWidth + kHeight) + noise);
				row[x * 4 + 3] = 255;
			}
		}
		return bitmap;
	}();
	return *photo;
}

// The options handed to the roster's encoders. Compression 6 and quality 90 are repeated as
// literals in EncodePNGDirect and EncodeJPEGDirect; change them together, or the two sides no
// longer do the same work.
BMessage& Settings()
{
	static BMessage settings = [] {
		BMessage m;
		m.AddInt32("png/compression", 6);
		m.AddBool("png/interlace", false);
		m.AddInt32("jpeg/quality", 90);
		m.AddBool("jpeg/progressive", false);
		m.AddInt32("jpeg/subsampling", 2);
		return m;
	}();
	return settings;
}

// --- libpng directly --------------------------------------------------------------------------

struct PNGInput {
	// Borrowed: the file must outlive the decoding.
	const Bytes* data;
	size_t position;
};

void PNGReadBytes(png_structp png, png_bytep out, size_t length)
{
	PNGInput* input = (PNGInput*)png_get_io_ptr(png);
	// png_error does not return but jumps to the decoder's setjmp, so the copy below never reads
	// past the end of the file.
	if (input->position + length > input->data->size())
		png_error(png, "truncated");
	memcpy(out, input->data->data() + input->position, length);
	input->position += length;
}

void PNGWriteBytes(png_structp png, png_bytep data, size_t length)
{
	Bytes* out = (Bytes*)png_get_io_ptr(png);
	out->insert(out->end(), data, data + length);
}

// Decodes into memory the caller provides, which must hold the picture's height times rowBytes.
// Returns false on any libpng error; rows already decoded then stay in pixels.
bool DecodePNGDirect(const Bytes& file, uint8* pixels, size_t rowBytes)
{
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	png_infop info = png_create_info_struct(png);
	PNGInput input = {&file, 0};
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_read_struct(&png, &info, NULL);
		return false;
	}
	png_set_read_fn(png, &input, PNGReadBytes);
	png_read_info(png, info);
	// Expands palettes and small samples to 8 bits, reduces 16-bit samples, puts blue first and
	// adds an opaque fourth byte where the file has no alpha. An RGB pixel 10, 20, 30 is stored as
	// 30, 20, 10, 255.
	png_set_expand(png);
	png_set_scale_16(png);
	png_set_bgr(png);
	png_set_filler(png, 0xff, PNG_FILLER_AFTER);
	// Has to follow the transformations above, as it fixes the row layout that png_read_row then
	// delivers.
	png_read_update_info(png, info);
	// One pass over the rows is enough because EncodePNGDirect writes without interlacing.
	for (png_uint_32 y = 0; y < png_get_image_height(png, info); y++)
		png_read_row(png, pixels + y * rowBytes, NULL);
	png_read_end(png, NULL);
	png_destroy_read_struct(&png, &info, NULL);
	return true;
}

Bytes EncodePNGDirect(const BBitmap& picture)
{
	Bytes out;
	// Room for 8 MiB up front, against 9,437,184 bytes of raw RGB, so that growing the vector
	// hardly enters the time.
	out.reserve(8 << 20);
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	png_infop info = png_create_info_struct(png);
	// On an error libpng jumps back here, and the empty result marks the failure.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return Bytes();
	}
	png_set_write_fn(png, &out, PNGWriteBytes, NULL);
	png_set_compression_level(png, 6);
	png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	// The header promises three channels while the bitmap's rows have four bytes per pixel. These
	// two calls make libpng skip the fourth byte and write B, G, R as R, G, B.
	png_set_bgr(png);
	png_set_filler(png, 0, PNG_FILLER_AFTER);
	for (int32 y = 0; y < kHeight; y++)
		png_write_row(png, (png_const_bytep)picture.Bits() + (size_t)y * picture.BytesPerRow());
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return out;
}

// --- libjpeg-turbo directly -------------------------------------------------------------------

struct JPEGError {
	// Must stay the first member: libjpeg knows only the address of base, and JPEGJump casts that
	// address back to the whole struct.
	jpeg_error_mgr base;
	jmp_buf jump;
};

// Takes the place of libjpeg's default handler, which ends the process. An error_exit handler must
// not return, so it jumps to the setjmp of the running call.
void JPEGJump(j_common_ptr info)
{
	longjmp(((JPEGError*)info->err)->jump, 1);
}

bool DecodeJPEGDirect(const Bytes& file, uint8* pixels, size_t rowBytes)
{
	jpeg_decompress_struct info;
	JPEGError error;
	info.err = jpeg_std_error(&error.base);
	// Set after jpeg_std_error, which fills in every handler and would overwrite this one.
	error.base.error_exit = JPEGJump;
	if (setjmp(error.jump)) {
		jpeg_destroy_decompress(&info);
		return false;
	}
	jpeg_create_decompress(&info);
	jpeg_mem_src(&info, file.data(), file.size());
	jpeg_read_header(&info, TRUE);
	// Belongs between the two calls around it: jpeg_read_header picks a default output format, and
	// jpeg_start_decompress fixes the one in force. This format gives B, G, R and an opaque fourth
	// byte.
	info.out_color_space = JCS_EXT_BGRA;
	jpeg_start_decompress(&info);
	// jpeg_read_scanlines advances output_scanline itself, so the row address is worked out anew
	// each time.
	while (info.output_scanline < info.output_height) {
		JSAMPROW row = pixels + info.output_scanline * rowBytes;
		jpeg_read_scanlines(&info, &row, 1);
	}
	jpeg_finish_decompress(&info);
	jpeg_destroy_decompress(&info);
	return true;
}

Bytes EncodeJPEGDirect(const BBitmap& picture)
{
	jpeg_compress_struct info;
	JPEGError error;
	info.err = jpeg_std_error(&error.base);
	error.base.error_exit = JPEGJump;
	// Starting from null and 0, libjpeg allocates the buffer and enlarges it as needed; freeing it
	// is left to this function, on the error path as well.
	unsigned char* buffer = NULL;
	unsigned long size = 0;
	if (setjmp(error.jump)) {
		jpeg_destroy_compress(&info);
		free(buffer);
		return Bytes();
	}
	jpeg_create_compress(&info);
	jpeg_mem_dest(&info, &buffer, &size);
	info.image_width = kWidth;
	info.image_height = kHeight;
	info.input_components = 4;
	info.in_color_space = JCS_EXT_BGRX;
	// Needs in_color_space to be set already, and resets quality and sampling, so those have to
	// follow it.
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, 90, TRUE);
	// Luma is sampled twice as densely as chroma in both directions: 2048 x 1536 luma samples go
	// with 1024 x 768 for each chroma component.
	info.comp_info[0].h_samp_factor = 2;
	info.comp_info[0].v_samp_factor = 2;
	jpeg_start_compress(&info, TRUE);
	while (info.next_scanline < info.image_height) {
		JSAMPROW row = (JSAMPROW)picture.Bits() + info.next_scanline * picture.BytesPerRow();
		jpeg_write_scanlines(&info, &row, 1);
	}
	// Writes out what is pending and brings buffer and size up to date, so the copy below must not
	// come earlier.
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	Bytes out(buffer, buffer + size);
	free(buffer);
	return out;
}

// --- through the roster -----------------------------------------------------------------------

Bytes EncodeThroughRoster(const BBitmap& picture, uint32 type)
{
	// The stream borrows the picture and hands it back, as the program's writers do.
	BBitmapStream stream(const_cast<BBitmap*>(&picture));
	BMallocIO out;
	// Lets the output grow in steps of 1 MiB instead of many small ones.
	out.SetBlockSize(1 << 20);
	status_t status =
	    BTranslatorRoster::Default()->Translate(&stream, NULL, &Settings(), &out, type);
	BBitmap* back = NULL;
	// Must happen before every return, failures included: a stream still holding the bitmap
	// deletes it when destroyed, and the shared picture would be gone.
	stream.DetachBitmap(&back);
	if (status != B_OK)
		return Bytes();
	const uint8* data = (const uint8*)out.Buffer();
	return Bytes(data, data + out.BufferLength());
}

// Encoded on the first call and then kept. The read benchmarks pass it as an argument, so the
// encoding is over before their timed loops begin, and the direct and roster decoders get
// identical bytes.
const Bytes& PNGFile()
{
	static Bytes file = EncodePNGDirect(Photo());
	return file;
}

const Bytes& JPEGFile()
{
	static Bytes file = EncodeJPEGDirect(Photo());
	return file;
}

// Times a whole read, the making and freeing of the bitmap included. The png flag must match the
// file's format, as nothing here looks at the bytes.
void DecodeDirect(benchmark::State& state, const Bytes& file, bool png)
{
	for (auto _ : state) {
		// A fresh picture each time, as the roster makes a fresh bitmap.
		BBitmap picture(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
		bool ok = png ? DecodePNGDirect(file, (uint8*)picture.Bits(), picture.BytesPerRow())
		              : DecodeJPEGDirect(file, (uint8*)picture.Bits(), picture.BytesPerRow());
		if (!ok)
			state.SkipWithError("decoding failed");
		benchmark::DoNotOptimize(picture.Bits());
	}
}

void DecodeRoster(benchmark::State& state, const Bytes& file)
{
	for (auto _ : state) {
		BMemoryIO source(file.data(), file.size());
		// No format is named here, so the roster's search for a translator that knows the data is
		// part of the time. The returned bitmap belongs to the caller and is freed in each
		// iteration.
		std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(&source));
		if (picture == nullptr)
			state.SkipWithError("decoding failed");
		benchmark::DoNotOptimize(picture.get());
	}
}

void BM_PNGReadDirect(benchmark::State& state)
{
	DecodeDirect(state, PNGFile(), true);
}

void BM_PNGReadRoster(benchmark::State& state)
{
	DecodeRoster(state, PNGFile());
}

void BM_PNGWriteDirect(benchmark::State& state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(EncodePNGDirect(Photo()).size());
}

void BM_PNGWriteRoster(benchmark::State& state)
{
	for (auto _ : state) {
		// The four-character type code picks the output format; a size of 0 is how
		// EncodeThroughRoster reports failure.
		size_t size = EncodeThroughRoster(Photo(), 'PNG ').size();
		if (size == 0)
			state.SkipWithError("encoding failed");
		benchmark::DoNotOptimize(size);
	}
}

void BM_JPEGReadDirect(benchmark::State& state)
{
	DecodeDirect(state, JPEGFile(), false);
}

void BM_JPEGReadRoster(benchmark::State& state)
{
	DecodeRoster(state, JPEGFile());
}

void BM_JPEGWriteDirect(benchmark::State& state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(EncodeJPEGDirect(Photo()).size());
}

void BM_JPEGWriteRoster(benchmark::State& state)
{
	for (auto _ : state) {
		size_t size = EncodeThroughRoster(Photo(), 'JPEG').size();
		if (size == 0)
			state.SkipWithError("encoding failed");
		benchmark::DoNotOptimize(size);
	}
}

} // namespace

BENCHMARK(BM_PNGReadDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PNGReadRoster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PNGWriteDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PNGWriteRoster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGReadDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGReadRoster)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGWriteDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGWriteRoster)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
	// The translators of this build, unless the caller names others.
	setenv("QUERNIX_TRANSLATOR_DIR", QUERNIX_DIR "/translators", 0);
	benchmark::Initialize(&argc, argv);
	// Comes after Initialize, which removes the options it knows from argv; whatever is left over
	// stops the run.
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
