// Every filter's Process on a 2048 x 1536 picture (the size of the comparison corpus), in
// megapixels per second, beside a memcpy of the same bytes.
#include <Bitmap.h>
#include <Filter.h>
#include <image.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const int32 kWidth = 2048;
const int32 kHeight = 1536;
// The product is computed in int32 before the division: 2048 * 1536 = 3,145,728 fits easily and
// gives 3.145728 megapixels per iteration.
const double kMegapixels = kWidth * kHeight / 1e6;

// Builds the same noise on every run: the generator starts from a fixed seed, so the filters and
// the memcpy see equal bytes. Bits 16 to 23 of the state are taken because the low bits of such a
// generator repeat after very few steps.
std::unique_ptr<BBitmap> Picture()
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	uint32 state = 12345;
	for (int32 i = 0; i < bitmap->BitsLength(); i++) {
		state = state * 1103515245 + 12345;
		bits[i] = (uint8)(state >> 16);
	}
	return bitmap;
}

// The counter holds the work of one iteration; the library multiplies it by the iteration count
// and divides by the elapsed time. It is therefore set once, after the loop.
void SetRate(benchmark::State& state)
{
	state.counters["MP/s"] =
	    benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void Memcpy(benchmark::State& state)
{
	auto in = Picture();
	std::vector<uint8> out(in->BitsLength());
	for (auto _ : state) {
		memcpy(out.data(), in->Bits(), in->BitsLength());
		benchmark::DoNotOptimize(out.data());
		// Makes the compiler treat the copied bytes as observed, so that it cannot drop the copy.
		benchmark::ClobberMemory();
	}
	SetRate(state);
}
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one output bitmap every filter makes (the kit clears it): part of every filter's time.
void NewBitmap(benchmark::State& state)
{
	for (auto _ : state) {
		BBitmap* out = new BBitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
		benchmark::DoNotOptimize(out->Bits());
		delete out;
	}
	SetRate(state);
}
BENCHMARK(NewBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

void RunFilter(benchmark::State& state, const char* name)
{
	const char* folder = getenv("QUERNIX_FILTER_DIR");
	std::string path =
	    std::string(folder != nullptr ? folder : QUERNIX_DIR "/filters") + "/" + name;
	image_id image = load_add_on(path.c_str());
	void* symbol = nullptr;
	// A negative id means that the add-on did not load, and the symbol is then not looked up.
	if (image < 0 || get_image_symbol(image, "NewFilter", B_SYMBOL_TYPE_TEXT, &symbol) != B_OK) {
		state.SkipWithError(("cannot load " + path).c_str());
		return;
	}
	Filter* filter = reinterpret_cast<new_filter_func>(symbol)(image);
	auto in = Picture();
	for (auto _ : state) {
		// Reset on each round, since Process leaves the pointer null when it makes no bitmap;
		// deleting null does nothing.
		BBitmap* out = nullptr;
		filter->Process(in.get(), &out);
		benchmark::DoNotOptimize(out);
		delete out;
	}
	SetRate(state);
	// The filter's destructor is code inside the add-on, so the object has to go before the image
	// is unloaded.
	delete filter;
	unload_add_on(image);
}

} // namespace

BENCHMARK_CAPTURE(RunFilter, mirror, "mirror")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunFilter, worn, "worn")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunFilter, edgelift, "edgelift")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunFilter, laplacian, "laplacian")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunFilter, edgetrace, "edgetrace")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunFilter, chromatune, "chromatune")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunFilter, roundcrop, "roundcrop")->Unit(benchmark::kMillisecond)->UseRealTime();
// Without a settings file: fitted inside 1920 x 1080, that is 1440 x 1080.
BENCHMARK_CAPTURE(RunFilter, resize, "resize")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
