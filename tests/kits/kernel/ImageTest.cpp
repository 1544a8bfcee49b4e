// Add-on images: loading, symbols of each kind, and the ways loading fails.
#include <image.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Loads shared objects through load_add_on, looks their symbols up by name and kind, uses the
// addresses found, and unloads by id. A load returns either a positive id or the status code of
// the failure, and last_add_on_error holds the text for it. Tests that get an id unload it
// themselves, so no test builds on an image another one loaded. An address found in an image may
// be used just as long as that image is loaded.
const std::string kAddOn = TEST_ADDON_DIR "/kernel_test_addon.so";

TEST(Image, LoadsAndFindsSymbolsOfEachKind)
{
	image_id image = load_add_on(kAddOn.c_str());
	// Fatal, because the lookups below need a real id; the streamed text says why the load failed.
	ASSERT_GT(image, 0) << last_add_on_error();

	void* location = nullptr;
	ASSERT_EQ(get_image_symbol(image, "test_addon_twice", B_SYMBOL_TYPE_TEXT, &location), B_OK);
	// The address comes back untyped, so the cast must match the add-on's own declaration, int
	// (int). Doubling 21 gives 42.
	EXPECT_EQ(((int (*)(int))location)(21), 42);
	ASSERT_EQ(get_image_symbol(image, "test_addon_value", B_SYMBOL_TYPE_DATA, &location), B_OK);
	EXPECT_EQ(*(int*)location, 42);
	EXPECT_EQ(get_image_symbol(image, "test_addon_value", B_SYMBOL_TYPE_ANY, &location), B_OK);

	// Code asked for as data, or data as code, is not found.
	EXPECT_EQ(get_image_symbol(image, "test_addon_value", B_SYMBOL_TYPE_TEXT, &location),
	          B_ENTRY_NOT_FOUND);
	EXPECT_EQ(get_image_symbol(image, "test_addon_twice", B_SYMBOL_TYPE_DATA, &location),
	          B_ENTRY_NOT_FOUND);

	EXPECT_EQ(get_image_symbol(image, "no_such_symbol", B_SYMBOL_TYPE_TEXT, &location),
	          B_ENTRY_NOT_FOUND);
	// A failed lookup sets the error text too, and the text names the symbol asked for.
	EXPECT_NE(std::string(last_add_on_error()).find("no_such_symbol"), std::string::npos);
	EXPECT_EQ(get_image_symbol(image, nullptr, B_SYMBOL_TYPE_TEXT, &location), B_BAD_VALUE);

	EXPECT_EQ(unload_add_on(image), B_OK);
	// Unloading retires the id: a lookup and a second unload both report it as bad. The address
	// still held in location must not be called from here on.
	EXPECT_EQ(get_image_symbol(image, "test_addon_twice", B_SYMBOL_TYPE_TEXT, &location),
	          B_BAD_IMAGE_ID);
	EXPECT_EQ(unload_add_on(image), B_BAD_IMAGE_ID);
}

TEST(Image, AddOnsDescribeStatusCodesThroughStrerror)
{
	// An add-on is linked against no kit, yet its strerror is the program's.
	image_id image = load_add_on(kAddOn.c_str());
	ASSERT_GT(image, 0) << last_add_on_error();
	void* location = nullptr;
	ASSERT_EQ(get_image_symbol(image, "test_addon_describe", B_SYMBOL_TYPE_TEXT, &location), B_OK);
	auto describe = (const char* (*)(int))location;
	// Two of the kit's codes and one errno value: strerror as the add-on sees it has to know both
	// sorts.
	EXPECT_STREQ(describe(B_BAD_VALUE), "Bad value");
	EXPECT_STREQ(describe(B_NO_TRANSLATOR), "Translator not found");
	EXPECT_STREQ(describe(ENOENT), "No such file or directory");
	EXPECT_EQ(unload_add_on(image), B_OK);
}

TEST(Image, EachLoadHasItsOwnId)
{
	image_id first = load_add_on(kAddOn.c_str());
	image_id second = load_add_on(kAddOn.c_str());
	ASSERT_GT(first, 0);
	ASSERT_GT(second, 0);
	EXPECT_NE(first, second);
	// Giving up one id must leave the code in place for the other, so the call through the second
	// still turns 5 into 10.
	EXPECT_EQ(unload_add_on(first), B_OK);
	void* location = nullptr;
	ASSERT_EQ(get_image_symbol(second, "test_addon_twice", B_SYMBOL_TYPE_TEXT, &location), B_OK);
	EXPECT_EQ(((int (*)(int))location)(5), 10);
	EXPECT_EQ(unload_add_on(second), B_OK);
}

TEST(Image, LoadingFailsWithAReason)
{
	// The first bytes of a real add-on: an ELF header with nothing behind it.
	std::string truncated =
	    testing::TempDir() + "truncated_addon_" + std::to_string(getpid()) + ".so";
	{
		std::ifstream in(kAddOn, std::ios::binary);
		std::vector<char> head(64);
		in.read(head.data(), head.size());
		// The output stream is a temporary, closed at the end of this statement, so the 64 bytes
		// are on disk before the file is loaded.
		std::ofstream(truncated, std::ios::binary).write(head.data(), head.size());
	}
	// One failing load: the status returned in place of an id, and a piece of text the reason has
	// to contain.
	struct Case {
		std::string path;
		status_t status;
		const char* reasonMentions;
	} cases[] = {
	    {TEST_ADDON_DIR "/missing.so", B_ENTRY_NOT_FOUND, "missing.so"},
	    {TEST_SOURCE_DIR "/CMakeLists.txt", B_NOT_AN_EXECUTABLE, "CMakeLists.txt"},
	    {TEST_ADDON_DIR, B_NOT_AN_EXECUTABLE, "addons"},
	    {truncated, B_NOT_AN_EXECUTABLE, "truncated_addon_"},
	    {TEST_ADDON_DIR "/kernel_test_unresolved.so", B_MISSING_SYMBOL, "test_addon_nowhere"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		EXPECT_EQ(load_add_on(c.path.c_str()), c.status);
		EXPECT_NE(std::string(last_add_on_error()).find(c.reasonMentions), std::string::npos)
		    << last_add_on_error();
	}
	EXPECT_EQ(load_add_on(nullptr), B_BAD_VALUE);
	std::remove(truncated.c_str());
}

} // namespace
