/*
 * Splits a URI list into lines, keeps the file URIs that name this machine and decodes each into a
 * path, dropping a malformed entry without giving up the rest.
 */
#include "UriList.h"

namespace BPrivate {

static int HexValue(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

std::vector<std::string> ParseUriList(const char* data, size_t size, const char* hostName)
{
	std::vector<std::string> paths;
	if (data == nullptr)
		return paths;
	size_t position = 0;
	while (position < size) {
		size_t end = position;
		while (end < size && data[end] != '\n' && data[end] != '\r' && data[end] != '\0')
			end++;
		std::string line(data + position, end - position);
		// Steps over one terminator; CR LF therefore yields an extra empty line, which is skipped.
		position = end + 1;
		if (line.empty() || line[0] == '#' || line.compare(0, 7, "file://") != 0)
			continue;
		size_t slash = line.find('/', 7);
		if (slash == std::string::npos)
			continue;
		std::string host = line.substr(7, slash - 7);
		if (!host.empty() && host != "localhost" && (hostName == nullptr || host != hostName))
			continue;
		std::string path;
		bool bad = false;
		for (size_t i = slash; i < line.size(); i++) {
			char c = line[i];
			if (c == '%') {
				int high = i + 2 < line.size() ? HexValue(line[i + 1]) : -1;
				int low = i + 2 < line.size() ? HexValue(line[i + 2]) : -1;
				if (high < 0 || low < 0) {
					bad = true;
					break;
				}
				// "%20" gives 2 * 16 + 0 = 32, a space.
				c = (char)(high * 16 + low);
				i += 2;
			}
			// Only "%00" gets here, as a raw zero byte already ended the line.
			if (c == '\0') {
				bad = true;
				break;
			}
			path += c;
		}
		if (!bad && !path.empty())
			paths.push_back(path);
	}
	return paths;
}

} // namespace BPrivate
