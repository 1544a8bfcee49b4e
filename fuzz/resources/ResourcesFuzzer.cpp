// Fuzzes the resource block parser: whatever the bytes, parsing ends cleanly, and every
// resource it accepts lies inside the data.
#include <Resources.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Memory {
	const uint8_t* data;
	size_t size;
};

bool ReadMemory(void* cookie, uint64 offset, void* buffer, size_t length)
{
	const Memory* memory = static_cast<const Memory*>(cookie);
	if (offset > memory->size || length > memory->size - offset)
		return false;
	memcpy(buffer, memory->data + offset, length);
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	Memory memory = {data, size};
	std::vector<BResources::Resource> resources;
	uint64 blockStart = 0;
	if (BResources::ParseBlock(ReadMemory, &memory, size, &resources, &blockStart) != B_OK)
		return 0;
	if (blockStart > size)
		__builtin_trap();
	for (const BResources::Resource& resource : resources) {
		if (resource.offset < blockStart || resource.offset > size ||
		    resource.size > size - resource.offset)
			__builtin_trap();
	}
	return 0;
}
