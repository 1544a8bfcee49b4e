// Tells the application kit the program's launch flags, which its resources hold as the 'APPF'
// resource "BEOS:APP_FLAGS"; the application kit cannot read resources itself.
#include "File.h"
#include "Resources.h"

#include <LaunchService.h>

#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

const type_code kAppFlagsType = 'APPF';

bool ReadOwnLaunchFlags(uint32* flags)
{
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return false;
	path[length] = '\0';
	BFile file(path, B_READ_ONLY);
	BResources resources(&file);
	if (resources.InitCheck() != B_OK)
		return false;
	size_t size = 0;
	const void* data = resources.LoadResource(kAppFlagsType, "BEOS:APP_FLAGS", &size);
	if (data == nullptr || size != sizeof(uint32))
		return false;
	memcpy(flags, data, sizeof(uint32));
	return true;
}

struct Registration {
	Registration() { BPrivate::SetLaunchFlagsReader(ReadOwnLaunchFlags); }
} sRegistration;

} // namespace
