// Add-on images over the dynamic loader. Each load has an id of its own; the loader counts
// loads of the same file, so every id is unloaded on its own.
#include <image.h>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ImageRegistry {
	std::mutex lock;
	std::map<image_id, void*> images;
	image_id nextId = 1;
};

// Never destroyed: add-ons may be unloaded while the program exits.
ImageRegistry& Registry()
{
	static ImageRegistry* registry = new ImageRegistry;
	return *registry;
}

thread_local std::string tLastError;

status_t Fail(status_t status, const std::string& reason)
{
	tLastError = reason;
	return status;
}

void* FindHandle(image_id image)
{
	ImageRegistry& registry = Registry();
	std::lock_guard<std::mutex> locker(registry.lock);
	auto found = registry.images.find(image);
	return found == registry.images.end() ? nullptr : found->second;
}

// Looks at the file before the loader does, so that a missing file, a folder or a file that is
// no shared library each get a status of their own.
status_t CheckFile(const char* path)
{
	struct stat info;
	if (stat(path, &info) != 0) {
		int error = errno;
		return Fail(status_from_errno(error), std::string(path) + ": " + strerror(error));
	}
	if (!S_ISREG(info.st_mode))
		return Fail(B_NOT_AN_EXECUTABLE, std::string(path) + ": not a regular file");
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		int error = errno;
		return Fail(status_from_errno(error), std::string(path) + ": " + strerror(error));
	}
	unsigned char magic[SELFMAG];
	ssize_t read = ::read(fd, magic, sizeof(magic));
	close(fd);
	if (read != SELFMAG || memcmp(magic, ELFMAG, SELFMAG) != 0)
		return Fail(B_NOT_AN_EXECUTABLE, std::string(path) + ": not a shared library");
	return B_OK;
}

// The file is there and readable (CheckFile), so whatever else the loader refuses is a file it
// cannot load.
status_t LoaderStatus(const std::string& reason)
{
	if (reason.find("undefined symbol") != std::string::npos)
		return B_MISSING_SYMBOL;
	if (reason.find("cannot open shared object file") != std::string::npos)
		return B_MISSING_LIBRARY;
	return B_NOT_AN_EXECUTABLE;
}

bool SymbolTypeMatches(void* location, int32 symbolType)
{
	if (symbolType == B_SYMBOL_TYPE_ANY)
		return true;
	Dl_info info;
	const ElfW(Sym)* symbol = nullptr;
	if (dladdr1(location, &info, (void**)&symbol, RTLD_DL_SYMENT) == 0 || symbol == nullptr)
		return true; // nothing to tell it by
	int type = ELF64_ST_TYPE(symbol->st_info);
	bool text = type == STT_FUNC || type == STT_GNU_IFUNC;
	return (symbolType & B_SYMBOL_TYPE_TEXT) != 0 ? text : !text;
}

} // namespace

image_id load_add_on(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return Fail(B_BAD_VALUE, "no path");
	status_t status = CheckFile(path);
	if (status != B_OK)
		return status;
	dlerror();
	void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr) {
		const char* message = dlerror();
		std::string reason = message != nullptr ? message : "cannot load";
		return Fail(LoaderStatus(reason), reason);
	}
	ImageRegistry& registry = Registry();
	std::lock_guard<std::mutex> locker(registry.lock);
	if (registry.nextId <= 0) {
		dlclose(handle);
		return Fail(B_NO_MEMORY, "out of image ids");
	}
	image_id id = registry.nextId++;
	registry.images[id] = handle;
	return id;
}

status_t unload_add_on(image_id image)
{
	void* handle;
	{
		ImageRegistry& registry = Registry();
		std::lock_guard<std::mutex> locker(registry.lock);
		auto found = registry.images.find(image);
		if (found == registry.images.end())
			return B_BAD_IMAGE_ID;
		handle = found->second;
		registry.images.erase(found);
	}
	if (dlclose(handle) != 0) {
		const char* message = dlerror();
		return Fail(B_ERROR, message != nullptr ? message : "cannot unload");
	}
	return B_OK;
}

status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location)
{
	if (name == nullptr || location == nullptr)
		return B_BAD_VALUE;
	void* handle = FindHandle(image);
	if (handle == nullptr)
		return B_BAD_IMAGE_ID;
	dlerror();
	void* symbol = dlsym(handle, name);
	if (symbol == nullptr) {
		const char* message = dlerror();
		return Fail(B_ENTRY_NOT_FOUND, message != nullptr ? message : std::string(name) + ": null");
	}
	if (!SymbolTypeMatches(symbol, symbolType))
		return Fail(B_ENTRY_NOT_FOUND, std::string(name) + ": symbol of another kind");
	*location = symbol;
	return B_OK;
}

const char* last_add_on_error()
{
	return tLastError.c_str();
}
