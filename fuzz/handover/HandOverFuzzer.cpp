// Fuzzes the reading of a single-launch hand-over, as a second start of the program sends it:
// what it accepts is made of NUL-free strings and encodes back to the very same bytes. Linked
// with the application kit. The seeds are fuzz/handover/seeds/.
#include <LaunchService.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::vector<std::string> strings;
	if (!BPrivate::DecodeHandOver(data, size, &strings))
		return 0;
	for (const std::string& text : strings) {
		if (text.find('\0') != std::string::npos)
			abort();
	}
	std::vector<uint8> again = BPrivate::EncodeHandOver(strings);
	if (again.size() != size || memcmp(again.data(), data, size) != 0)
		abort();
	return 0;
}
