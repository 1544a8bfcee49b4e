// Fuzzes the reading of a dropped text/uri-list, as another program's drag hands it over: every
// path it returns must be absolute and free of NUL bytes. Linked with the interface kit. The
// seeds are fuzz/urilist/seeds/.
#include <backend/x11/UriList.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::vector<std::string> paths =
	    BPrivate::ParseUriList((const char*)data, size, "quernix-host");
	for (const std::string& path : paths) {
		if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
			abort();
	}
	return 0;
}
