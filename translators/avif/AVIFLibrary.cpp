#include "AVIFLibrary.h"

#include <Errors.h>

// QX_SONAMES: the sonames of the libraries the translator was built against, from the build.
QX_LIBRARY_SONAMES(kSonames, QX_SONAMES)

const AVIFLibrary& AVIFLibrary::Get()
{
	static const AVIFLibrary library;
	return library;
}

AVIFLibrary::AVIFLibrary()
{
	std::vector<void*> found =
	    Load({std::begin(kSonames), std::end(kSonames)}, {QX_AVIF_FUNCTIONS(QX_LIBRARY_NAME)});
	size_t next = 0;
	if (Status() == B_OK) {
		QX_AVIF_FUNCTIONS(QX_LIBRARY_TAKE)
	}
}
