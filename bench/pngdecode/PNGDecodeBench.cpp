// Decoding PNG files into bitmaps, as a batch reads them: the reader's own decoder (png_read)
// against libpng (png_read_libpng), and libspng decoding the same files into plain RGBA rows (no
// bitmap, no byte-order change: a little less work than the others do). The files are those of the folder QUERNIX_PNG_CORPUS names
// (the batch comparison's corpus, say), or else photo-like pictures of every colour type made
// here with libpng's default settings.

#include "PNGReader.h"

#include <BitmapStream.h>
#include <DataIO.h>

#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8> Bytes;

// libpng's write callback: the io pointer is the Bytes given to png_set_write_fn, and each piece
// is appended to it.
void AppendToBytes(png_structp png, png_bytep data, size_t length)
{
	Bytes* file = (Bytes*)png_get_io_ptr(png);
	file->insert(file->end(), data, data + length);
}

// Nothing is buffered outside the vector, so there is nothing to flush.
void NoFlush(png_structp) {}

// A 1024 × 768 picture of smooth gradients with a little noise.
Bytes MakePhoto(int colorType)
{
	const uint32 width = 1024, height = 768;
	// At 8 bits a sample, palette and grey pictures both take one byte per pixel, a palette index
	// or a grey level.
	int channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
	               : colorType == PNG_COLOR_TYPE_RGB     ? 3
	                                                     : 1;
	Bytes file;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	png_infop info = png_create_info_struct(png);
	// libpng reports an error by jumping back here; the caller then gets an empty file.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return {};
	}
	png_set_write_fn(png, &file, AppendToBytes, NoFlush);
	png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
	png_color palette[256];
	for (int i = 0; i < 256; i++)
		palette[i] = {(png_byte)i, (png_byte)(255 - i), (png_byte)(i / 2)};
	// The palette has to be set before png_write_info, which writes the chunks that precede the
	// pixels.
	if (colorType == PNG_COLOR_TYPE_PALETTE)
		png_set_PLTE(png, info, palette, 256);
	png_write_info(png, info);
	Bytes row((size_t)width * channels);
	uint32 seed = 12345;
	for (uint32 y = 0; y < height; y++) {
		for (size_t i = 0; i < row.size(); i++) {
			seed = seed * 1664525 + 1013904223;
			// Column ramp, row ramp, a step of 30 per channel and noise of 0 to 7 from the seed's
			// top three bits, kept modulo 256. At x = 512, y = 384, channel 2 this is 80 + 40 + 60
			// = 180 plus noise.
			row[i] = (uint8)((i / channels) * 160 / width + y * 80 / height + (i % channels) * 30 +
			                 (seed >> 29));
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return file;
}

const std::vector<Bytes>& Files()
{
	// Loaded once, on the first call, and kept in memory. The benchmarks call this before their
	// timed loops, so disk reads and the making of pictures stay out of the figures.
	static std::vector<Bytes> files = [] {
		std::vector<Bytes> found;
		const char* folder = getenv("QUERNIX_PNG_CORPUS");
		DIR* dir = folder != NULL ? opendir(folder) : NULL;
		while (dir != NULL) {
			dirent* entry = readdir(dir);
			if (entry == NULL) {
				closedir(dir);
				break;
			}
			std::string name = entry->d_name;
			// The length test comes first, so that size() - 4 cannot wrap below zero. The match is
			// case-sensitive: "a.PNG" is passed over.
			if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
				continue;
			std::ifstream in(std::string(folder) + "/" + name, std::ios::binary);
			found.emplace_back(std::istreambuf_iterator<char>(in),
			                   std::istreambuf_iterator<char>());
		}
		// Reached with no folder named, with one that cannot be opened, and with one that holds no
		// matching file.
		if (found.empty()) {
			for (int type : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_PALETTE,
			                 PNG_COLOR_TYPE_GRAY})
				found.push_back(MakePhoto(type));
		}
		return found;
	}();
	return files;
}

// Times one reader over the whole set: an iteration decodes every file once, so the figure depends
// on the number and size of the files. The first failure ends the benchmark with an error instead
// of a time.
void Decode(benchmark::State& state, status_t (*read)(BPositionIO*, BMessage*, BPositionIO*))
{
	const std::vector<Bytes>& files = Files();
	for (auto _ : state) {
		for (const Bytes& file : files) {
			// Source and destination are new for each file, so reading starts at position 0 and
			// the making and freeing of the bitmap are timed too.
			BMemoryIO source(file.data(), file.size());
			BBitmapStream destination;
			if (read(&source, NULL, &destination) != B_OK) {
				state.SkipWithError("a file could not be decoded");
				return;
			}
		}
	}
	state.counters["files"] = (double)files.size();
}

void BM_Libpng(benchmark::State& state)
{
	Decode(state, png_read_libpng);
}

void BM_OwnDecoder(benchmark::State& state)
{
	Decode(state, png_read);
}

void BM_Libspng(benchmark::State& state)
{
	const std::vector<Bytes>& files = Files();
	// Shared by all files and iterations, so memory is allocated only when a picture needs more
	// than any before it.
	Bytes pixels;
	for (auto _ : state) {
		for (const Bytes& file : files) {
			// A context serves a single picture, so its creation and release are part of the time
			// per file.
			spng_ctx* context = spng_ctx_new(0);
			size_t size = 0;
			// Each step runs only if the one before succeeded, so size is valid whenever decoded
			// is true.
			bool decoded = spng_set_png_buffer(context, file.data(), file.size()) == 0 &&
			               spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0;
			if (decoded) {
				pixels.resize(size);
				decoded = spng_decode_image(context, pixels.data(), size, SPNG_FMT_RGBA8,
				                            SPNG_DECODE_TRNS) == 0;
			}
			// Released before the result is tested, so the early return below does not leak the
			// context.
			spng_ctx_free(context);
			if (!decoded) {
				state.SkipWithError("a file could not be decoded");
				return;
			}
			benchmark::DoNotOptimize(pixels.data());
		}
	}
	state.counters["files"] = (double)files.size();
}

BENCHMARK(BM_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libspng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnDecoder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
