// Fuzzes the parser of MIME database entries: whatever the text, parsing ends cleanly, and an
// entry it accepts comes back the same through its text form.
#include <MimeDatabase.h>

#include <Message.h>

#include <cstdint>

using BPrivate::Storage::MimeDatabase;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage entry;
	if (MimeDatabase::ParseEntry(reinterpret_cast<const char*>(data), size, &entry) != B_OK)
		return 0;
	std::string text = MimeDatabase::FormatEntry(entry);
	BMessage again;
	if (MimeDatabase::ParseEntry(text.data(), text.size(), &again) != B_OK ||
	    MimeDatabase::FormatEntry(again) != text)
		__builtin_trap();
	return 0;
}
