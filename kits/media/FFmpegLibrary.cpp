#include "FFmpegLibrary.h"

#include <Errors.h>

namespace BPrivate {

#define QX_TEXT(value) #value
#define QX_SONAME(name, major) "lib" name ".so." QX_TEXT(major)

// The sonames of the FFmpeg the kit was compiled against, each after the ones it needs.
QX_LIBRARY_SONAMES(kSonames, QX_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
                   QX_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
                   QX_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
                   QX_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                   QX_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR))

#undef QX_SONAME
#undef QX_TEXT

const FFmpegLibrary& FFmpegLibrary::Get()
{
	static const FFmpegLibrary library;
	return library;
}

FFmpegLibrary::FFmpegLibrary()
{
	std::vector<void*> found =
	    Load({std::begin(kSonames), std::end(kSonames)}, {QX_FFMPEG_FUNCTIONS(QX_LIBRARY_NAME)});
	size_t next = 0;
	if (Status() == B_OK) {
		QX_FFMPEG_FUNCTIONS(QX_LIBRARY_TAKE)
	}
}

} // namespace BPrivate
