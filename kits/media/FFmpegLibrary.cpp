#include "FFmpegLibrary.h"

#include <Errors.h>

#include <dlfcn.h>

#include <map>
#include <vector>

namespace BPrivate {

#define QX_TEXT(value) #value
#define QX_SONAME(name, major) "lib" name ".so." QX_TEXT(major)

// The sonames of the FFmpeg the kit was compiled against, each after the ones it needs.
static const char* const kSonames[] = {
    QX_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    QX_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    QX_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    QX_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    QX_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};

#undef QX_SONAME
#undef QX_TEXT

static std::map<std::string, std::string>& Replacements()
{
	static std::map<std::string, std::string> replacements;
	return replacements;
}

void FFmpegLibrary::ReplaceForTest(const std::string& soname, const std::string& replacement)
{
	Replacements()[soname] = replacement;
}

const FFmpegLibrary& FFmpegLibrary::Get()
{
	static const FFmpegLibrary library;
	return library;
}

FFmpegLibrary::FFmpegLibrary()
{
	fStatus = Load();
	if (fStatus != B_OK) {
#define QX_FFMPEG_CLEAR(name) name = nullptr;
		QX_FFMPEG_FUNCTIONS(QX_FFMPEG_CLEAR)
#undef QX_FFMPEG_CLEAR
	}
}

status_t FFmpegLibrary::Load()
{
	std::vector<void*> handles;
	for (const char* soname : kSonames) {
		auto replaced = Replacements().find(soname);
		const char* file = replaced != Replacements().end() ? replaced->second.c_str() : soname;
		// Bound at once: a library that lacks what another needs fails here, not mid-video.
		void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
		if (handle == nullptr) {
			fError = dlerror();
			return B_MISSING_LIBRARY;
		}
		handles.push_back(handle);
	}
	auto find = [&](const char* name) -> void* {
		for (void* handle : handles) {
			if (void* symbol = dlsym(handle, name))
				return symbol;
		}
		fError = std::string(name) + " is missing from FFmpeg's libraries";
		return nullptr;
	};
#define QX_FFMPEG_FIND(name)                                                                       \
	if ((name = reinterpret_cast<decltype(name)>(find(#name))) == nullptr)                         \
		return B_MISSING_SYMBOL;
	QX_FFMPEG_FUNCTIONS(QX_FFMPEG_FIND)
#undef QX_FFMPEG_FIND
	return B_OK;
}

} // namespace BPrivate
