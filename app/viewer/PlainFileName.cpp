/*
 * Tests for null first, then for separators and dot names, and leaves room for the terminator.
 */
#include "PlainFileName.h"

#include <StorageDefs.h>

#include <cstring>

bool IsPlainFileName(const char* name)
{
	if (name == nullptr || name[0] == '\0' || strchr(name, '/') != nullptr)
		return false;
	if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
		return false;
	return strlen(name) < B_FILE_NAME_LENGTH;
}
