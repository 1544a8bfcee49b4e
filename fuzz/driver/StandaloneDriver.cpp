// A small stand-in for libFuzzer, so that every fuzz target builds and runs with g++ as part of
// the tests. It calls LLVMFuzzerTestOneInput on every file of the corpus folders and files named
// on the command line, then on mutations of them (bit flips, interesting values, truncations,
// insertions, erasures, copied chunks and splices of two inputs) from a seeded generator, until
// the time is up or the number of runs is reached. It takes libFuzzer's option syntax:
//
//     fuzz_png [-max_total_time=SECONDS] [-runs=N] [-seed=N] [-max_len=BYTES] CORPUS...
//
// Each input is handed over in a buffer of exactly its size, so that the sanitizers catch a
// read past its end. When a sanitizer stops the program, the input at fault is written to
// "<program>-crash" in the working folder first.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

typedef std::vector<uint8_t> Input;

std::string gCrashPath;
const uint8_t* gCurrent = nullptr;
size_t gCurrentSize = 0;

void SaveCurrentInput()
{
	if (gCurrent == nullptr)
		return;
	FILE* file = fopen(gCrashPath.c_str(), "wb");
	if (file == nullptr)
		return;
	fwrite(gCurrent, 1, gCurrentSize, file);
	fclose(file);
	fprintf(stderr, "fuzz driver: the failing input is in %s (%zu bytes)\n", gCrashPath.c_str(),
	        gCurrentSize);
}

void Run(const Input& input)
{
	// A copy of exactly the input's size: reading one byte more is caught.
	std::unique_ptr<uint8_t[]> copy(new uint8_t[std::max<size_t>(input.size(), 1)]);
	if (!input.empty())
		memcpy(copy.get(), input.data(), input.size());
	gCurrent = copy.get();
	gCurrentSize = input.size();
	LLVMFuzzerTestOneInput(copy.get(), input.size());
	gCurrent = nullptr;
}

bool ReadFile(const std::string& path, Input* input)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return false;
	input->clear();
	uint8_t buffer[65536];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
		input->insert(input->end(), buffer, buffer + got);
	fclose(file);
	return true;
}

void AddPath(const std::string& path, std::vector<Input>* corpus)
{
	struct stat info;
	if (stat(path.c_str(), &info) != 0) {
		fprintf(stderr, "fuzz driver: cannot read %s\n", path.c_str());
		return;
	}
	if (!S_ISDIR(info.st_mode)) {
		Input input;
		if (ReadFile(path, &input))
			corpus->push_back(std::move(input));
		return;
	}
	DIR* folder = opendir(path.c_str());
	if (folder == nullptr)
		return;
	std::vector<std::string> names;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	closedir(folder);
	// Sorted, so that a seed gives the same run on every machine.
	std::sort(names.begin(), names.end());
	for (const std::string& name : names)
		AddPath(path + "/" + name, corpus);
}

class Mutator {
public:
	Mutator(uint64_t seed, size_t maxLength) : fRandom(seed), fMaxLength(maxLength) {}

	Input Mutate(const std::vector<Input>& corpus)
	{
		Input input = corpus.empty() ? Input() : corpus[Below(corpus.size())];
		int count = 1 + (int)Below(4);
		for (int i = 0; i < count; i++)
			MutateOnce(&input, corpus);
		if (input.size() > fMaxLength)
			input.resize(fMaxLength);
		return input;
	}

private:
	size_t Below(size_t n) { return n == 0 ? 0 : (size_t)(fRandom() % n); }

	void MutateOnce(Input* input, const std::vector<Input>& corpus)
	{
		static const uint32_t kInteresting[] = {
		    0,      1,       0x7f,       0x80,       0xff,       0x100,      0x7fff, 0x8000,
		    0xffff, 0x10000, 0x7fffffff, 0x80000000, 0xffffffff, 0xfffffffe, 16384,  65535};
		Input& b = *input;
		switch (b.empty() ? 4 : Below(9)) {
		case 0: // flip a bit
			b[Below(b.size())] ^= (uint8_t)(1u << Below(8));
			break;
		case 1: // a random byte
			b[Below(b.size())] = (uint8_t)fRandom();
			break;
		case 2: { // an interesting value, 1, 2 or 4 bytes wide, in either byte order
			uint32_t value = kInteresting[Below(std::size(kInteresting))];
			size_t width = (size_t)1 << Below(3);
			size_t at = Below(b.size());
			bool big = Below(2) == 0;
			for (size_t i = 0; i < width && at + i < b.size(); i++) {
				size_t shift = 8 * (big ? width - 1 - i : i);
				b[at + i] = (uint8_t)(value >> shift);
			}
			break;
		}
		case 3: // truncate
			b.resize(Below(b.size()));
			break;
		case 4: { // insert a few random bytes
			size_t at = Below(b.size() + 1);
			size_t count = 1 + Below(16);
			Input bytes(count);
			for (uint8_t& byte : bytes)
				byte = (uint8_t)fRandom();
			b.insert(b.begin() + (ptrdiff_t)at, bytes.begin(), bytes.end());
			break;
		}
		case 5: { // erase a range
			size_t at = Below(b.size());
			size_t count = 1 + Below(std::min<size_t>(b.size() - at, 64));
			b.erase(b.begin() + (ptrdiff_t)at, b.begin() + (ptrdiff_t)(at + count));
			break;
		}
		case 6: { // copy a chunk over another place
			size_t from = Below(b.size());
			size_t count = 1 + Below(std::min<size_t>(b.size() - from, 64));
			size_t to = Below(b.size() - count + 1);
			memmove(b.data() + to, b.data() + from, count);
			break;
		}
		case 7: { // duplicate a chunk in place
			size_t from = Below(b.size());
			size_t count = 1 + Below(std::min<size_t>(b.size() - from, 64));
			Input chunk(b.begin() + (ptrdiff_t)from, b.begin() + (ptrdiff_t)(from + count));
			b.insert(b.begin() + (ptrdiff_t)from, chunk.begin(), chunk.end());
			break;
		}
		default: { // splice: this input's start, another's end
			if (corpus.empty())
				break;
			const Input& other = corpus[Below(corpus.size())];
			size_t keep = Below(b.size() + 1);
			size_t from = Below(other.size() + 1);
			b.resize(keep);
			b.insert(b.end(), other.begin() + (ptrdiff_t)from, other.end());
			break;
		}
		}
	}

	std::mt19937_64 fRandom;
	size_t fMaxLength;
};

bool Option(const char* argument, const char* name, long long* value)
{
	size_t length = strlen(name);
	if (strncmp(argument, name, length) != 0 || argument[length] != '=')
		return false;
	*value = strtoll(argument + length + 1, nullptr, 10);
	return true;
}

} // namespace

int main(int argc, char** argv)
{
	if (LLVMFuzzerInitialize != nullptr)
		LLVMFuzzerInitialize(&argc, &argv);

	long long seconds = 1, runs = -1, seed = 1, maxLength = 0;
	std::vector<Input> corpus;
	for (int i = 1; i < argc; i++) {
		const char* argument = argv[i];
		if (argument[0] == '-') {
			if (!Option(argument, "-max_total_time", &seconds) &&
			    !Option(argument, "-runs", &runs) && !Option(argument, "-seed", &seed) &&
			    !Option(argument, "-max_len", &maxLength))
				fprintf(stderr, "fuzz driver: ignoring %s\n", argument);
			continue;
		}
		AddPath(argument, &corpus);
	}

	const char* program = strrchr(argv[0], '/');
	gCrashPath = std::string(program != nullptr ? program + 1 : argv[0]) + "-crash";
	if (__sanitizer_set_death_callback != nullptr)
		__sanitizer_set_death_callback(SaveCurrentInput);

	size_t largest = 0;
	for (const Input& input : corpus)
		largest = std::max(largest, input.size());
	if (maxLength <= 0)
		maxLength = (long long)std::max<size_t>(4096, largest * 2);

	long long done = 0;
	for (const Input& input : corpus) {
		Run(input);
		done++;
	}
	Run(Input()); // the empty input

	Mutator mutator((uint64_t)seed, (size_t)maxLength);
	auto start = std::chrono::steady_clock::now();
	auto deadline = start + std::chrono::seconds(seconds);
	while ((runs < 0 || done < runs) && std::chrono::steady_clock::now() < deadline) {
		Run(mutator.Mutate(corpus));
		done++;
	}
	double elapsed =
	    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	printf("%s: %zu seeds, %lld runs in %.1f s (seed %lld), no failure\n", argv[0], corpus.size(),
	       done, elapsed, seed);
	return 0;
}
