#include "HEIFLibrary.h"

#include <Errors.h>

// QX_SONAMES: the sonames of the libraries the translator was built against, from the build.
QX_LIBRARY_SONAMES(kSonames, QX_SONAMES)

const HEIFLibrary& HEIFLibrary::Get()
{
	static const HEIFLibrary library;
	return library;
}

HEIFLibrary::HEIFLibrary()
{
	std::vector<void*> found =
	    Load({std::begin(kSonames), std::end(kSonames)}, {QX_HEIF_FUNCTIONS(QX_LIBRARY_NAME)});
	size_t next = 0;
	if (Status() == B_OK) {
		QX_HEIF_FUNCTIONS(QX_LIBRARY_TAKE)
	}
}
