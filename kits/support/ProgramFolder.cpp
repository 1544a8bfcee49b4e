/*
 * Reads Linux's /proc/self/exe link and cuts the path after its last slash.
 */
#include "ProgramFolder.h"

#include <climits>
#include <unistd.h>

namespace BPrivate {

std::string program_folder()
{
	char path[PATH_MAX];
	// readlink adds no terminator, so length marks the end.
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return std::string();
	std::string program(path, (size_t)length);
	return program.substr(0, program.rfind('/') + 1);
}

} // namespace BPrivate
