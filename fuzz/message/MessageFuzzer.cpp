// Fuzzes reading a flattened message, from a buffer and from a stream. What is accepted must
// flatten back to the same bytes, and its nested messages must read as well. Linked with the
// app kit. The seed corpus is fuzz/message/corpus/.
#include <DataIO.h>
#include <Message.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

static void Walk(const BMessage& message, int depth)
{
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			if (message.FindData(name, type, j, &data, &size) != B_OK)
				abort();
			if (type == B_MESSAGE_TYPE) {
				BMessage nested;
				if (nested.Unflatten((const char*)data, size) != B_OK || depth > 64)
					abort();
				Walk(nested, depth + 1);
			} else if (type == B_STRING_TYPE) {
				const char* string;
				if (message.FindString(name, j, &string) != B_OK ||
				    strlen(string) + 1 != (size_t)size)
					abort();
			} else if (type == B_REF_TYPE) {
				entry_ref ref;
				if (message.FindRef(name, j, &ref) != B_OK)
					abort();
			}
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	status_t status = message.Unflatten((const char*)data, size);

	BMemoryIO stream(data, size);
	BMessage fromStream;
	status_t streamStatus = fromStream.Unflatten(&stream);
	if ((status == B_OK) != (streamStatus == B_OK))
		abort();
	if (status != B_OK)
		return 0;

	ssize_t flatSize = message.FlattenedSize();
	if (flatSize < 0 || (size_t)flatSize > size)
		abort();
	std::vector<char> flat(flatSize);
	if (message.Flatten(flat.data(), flatSize) != B_OK || memcmp(flat.data(), data, flatSize) != 0)
		abort();
	Walk(message, 0);
	return 0;
}
