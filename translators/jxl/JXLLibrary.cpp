#include "JXLLibrary.h"

#include <Errors.h>

// QX_SONAMES: the sonames of the libraries the translator was built against, from the build.
QX_LIBRARY_SONAMES(kSonames, QX_SONAMES)

const JXLLibrary& JXLLibrary::Get()
{
	static const JXLLibrary library;
	return library;
}

JXLLibrary::JXLLibrary()
{
	std::vector<void*> found =
	    Load({std::begin(kSonames), std::end(kSonames)}, {QX_JXL_FUNCTIONS(QX_LIBRARY_NAME)});
	size_t next = 0;
	if (Status() == B_OK) {
		QX_JXL_FUNCTIONS(QX_LIBRARY_TAKE)
	}
}
