// Reading a dropped text/uri-list: which lines name local files, and how they are decoded.
#include <backend/x11/UriList.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using BPrivate::ParseUriList;

TEST(UriList, KeepsLocalFilesOnly)
{
	struct Case {
		const char* name;
		// The explicit length lets a case hold a NUL byte: in the last one, 9 characters, the NUL
		// and 9 more make 19, and the path after the NUL is expected too.
		std::string data;
		std::vector<std::string> paths;
	} cases[] = {
	    {"two lines", "file:///a/b.png\r\nfile:///c.jpg\r\n", {"/a/b.png", "/c.jpg"}},
	    {"newlines alone, no last one", "file:///a\nfile:///b", {"/a", "/b"}},
	    {"localhost and this machine", "file://localhost/x\r\nfile://box/y\r\n", {"/x", "/y"}},
	    {"another machine", "file://elsewhere/etc/hosts\r\n", {}},
	    {"comments and blank lines", "# file:///not\r\n\r\nfile:///yes\r\n", {"/yes"}},
	    {"not a file", "http://example.com/a.png\r\nsmb://server/share\r\n", {}},
	    {"percent escapes", "file:///tmp/a%20b%2Fc%C3%A9\r\n", {"/tmp/a b/cé"}},
	    {"a broken escape", "file:///tmp/%zz\r\nfile:///tmp/%4\r\nfile:///ok\r\n", {"/ok"}},
	    {"an escaped NUL", "file:///tmp/a%00b\r\n", {}},
	    {"no path", "file://\r\nfile:\r\n", {}},
	    {"a NUL ends the list", std::string("file:///a\0file:///b", 19), {"/a", "/b"}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ParseUriList(c.data.data(), c.data.size(), "box"), c.paths) << c.name;
}

TEST(UriList, NeverReadsPastTheData)
{
	// The size ends in the middle of an escape and of a line.
	std::string data = "file:///tmp/a%2";
	// The data stops after "%2", so the escape lacks its second digit and the line gives no path.
	EXPECT_TRUE(ParseUriList(data.data(), data.size(), nullptr).empty());
	EXPECT_EQ(ParseUriList("file:///abcdef", 10, nullptr), (std::vector<std::string>{"/ab"}));
	// A null pointer gives an empty list even with a size of 10.
	EXPECT_TRUE(ParseUriList(nullptr, 10, nullptr).empty());
}
