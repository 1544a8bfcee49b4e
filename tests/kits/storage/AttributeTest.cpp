/*
 * Exercises typed attributes on real files through BNode, and checks the stored bytes with the raw
 * xattr calls where the on-disk form matters. The fixture gives its tests an empty file and a node
 * already set to it, so they go straight to writing, reading back, listing or removing. Expected
 * counts are value bytes without the stored type code, and strings count their NUL only when the
 * caller includes it in the size. The last two tests do without the fixture because they need
 * other kinds of nodes.
 */
#include <File.h>
#include <Node.h>

#include <gtest/gtest.h>

#include "TempFolder.h"

#include <cstring>
#include <set>
#include <sys/xattr.h>
#include <vector>

namespace {

// Copies the object's raw memory, so values of different types fit one case table and are compared
// byte for byte.
std::vector<uint8> Bytes(const void* data, size_t size)
{
	const uint8* bytes = static_cast<const uint8*>(data);
	return std::vector<uint8>(bytes, bytes + size);
}

class AttributeTest : public testing::Test {
protected:
	void SetUp() override
	{
		fPath = fFolder.Write("config", "");
		// A fatal failure in SetUp makes googletest skip the test body, so the tests can rely on
		// an initialised node.
		ASSERT_EQ(fNode.SetTo(fPath.c_str()), B_OK);
	}

	// Members are destroyed in reverse order, so the node goes away before the folder that holds
	// its file.
	TempFolder fFolder;
	std::string fPath;
	BNode fNode;
};

} // namespace

TEST_F(AttributeTest, EveryTypeRoundTrips)
{
	int32 int32Value = -123456;
	int64 int64Value = 0x123456789abcdefLL;
	float floatValue = 3.25f;
	double doubleValue = -1.0e-300;
	bool boolValue = true;
	uint8 color[4] = {216, 216, 216, 255};
	const char text[] = "10.000000";
	// The embedded and trailing zeros would cut the value short if its length were taken from a
	// terminator instead of the size passed in.
	const uint8 binary[] = {0, 1, 0, 255, 0};
	struct Case {
		const char* name;
		type_code type;
		std::vector<uint8> value;
	};
	// The text case is 10 bytes, nine characters and the NUL. The empty case must still exist
	// afterwards as an attribute of size 0, and 'qxT1' shows that a type code outside the B_
	// constants is kept too.
	const Case cases[] = {
	    {"LastPrefsPanel", B_INT32_TYPE, Bytes(&int32Value, sizeof(int32Value))},
	    {"Big", B_INT64_TYPE, Bytes(&int64Value, sizeof(int64Value))},
	    {"Float", B_FLOAT_TYPE, Bytes(&floatValue, sizeof(floatValue))},
	    {"Double", B_DOUBLE_TYPE, Bytes(&doubleValue, sizeof(doubleValue))},
	    {"Flag", B_BOOL_TYPE, Bytes(&boolValue, sizeof(boolValue))},
	    {"DragBoxColor", B_RGB_COLOR_TYPE, Bytes(color, sizeof(color))},
	    {"WindowTopLeftPointX", B_STRING_TYPE, Bytes(text, sizeof(text))},
	    {"Raw with NULs", B_RAW_TYPE, Bytes(binary, sizeof(binary))},
	    {"Empty", B_RAW_TYPE, {}},
	    {"OwnCode", 'qxT1', Bytes("z", 1)},
	};
	for (const Case& c : cases) {
		ASSERT_EQ(fNode.WriteAttr(c.name, c.type, 0, c.value.data(), c.value.size()),
		          static_cast<ssize_t>(c.value.size()))
		    << c.name;
	}
	// Read back through another node of the same file.
	BNode reader(fPath.c_str());
	for (const Case& c : cases) {
		attr_info info;
		ASSERT_EQ(reader.GetAttrInfo(c.name, &info), B_OK) << c.name;
		EXPECT_EQ(info.type, c.type) << c.name;
		EXPECT_EQ(info.size, static_cast<off_t>(c.value.size())) << c.name;
		// The eight spare bytes show that the result is the stored size and not the buffer size:
		// an int32 is read into 12 bytes and must return 4. The padding is cut off before the
		// comparison.
		std::vector<uint8> read(c.value.size() + 8, 0xee);
		ASSERT_EQ(reader.ReadAttr(c.name, c.type, 0, read.data(), read.size()),
		          static_cast<ssize_t>(c.value.size()))
		    << c.name;
		read.resize(c.value.size());
		EXPECT_EQ(read, c.value) << c.name;
	}
}

TEST_F(AttributeTest, StoredLayoutIsTheTypeCodeThenTheValue)
{
	ASSERT_EQ(fNode.WriteAttr("Width", B_STRING_TYPE, 0, "640", 4), 4);
	char raw[16] = {};
	// The name stays readable for getfattr, and so does the type code.
	ASSERT_EQ(getxattr(fPath.c_str(), "user.Width", raw, sizeof(raw)), 8);
	// Four bytes of type code and four of "640" with its NUL make 8. The explicit length keeps
	// that last NUL in the comparison.
	EXPECT_EQ(std::string(raw, 8), std::string("CSTR640\0", 8));
}

TEST_F(AttributeTest, ReplacingOffsetsAndShortReads)
{
	ASSERT_EQ(fNode.WriteAttr("Text", B_STRING_TYPE, 0, "a long value", 13), 13);
	ASSERT_EQ(fNode.WriteAttr("Text", B_STRING_TYPE, 0, "short", 6), 6);
	attr_info info;
	ASSERT_EQ(fNode.GetAttrInfo("Text", &info), B_OK);
	EXPECT_EQ(info.size, 6); // replaced whole, nothing of the old value left

	// A write at an offset keeps what lies before it and ends the value where the write ends:
	// "short" becomes "sh" plus "XY", four bytes, and the old tail and its NUL are gone.
	ASSERT_EQ(fNode.WriteAttr("Text", B_STRING_TYPE, 2, "XY", 2), 2);
	char buffer[16] = {};
	ASSERT_EQ(fNode.ReadAttr("Text", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 4);
	EXPECT_EQ(std::string(buffer, 4), "shXY");

	// At most the buffer's length is read; reading past the end gives nothing.
	EXPECT_EQ(fNode.ReadAttr("Text", B_STRING_TYPE, 1, buffer, 2), 2);
	EXPECT_EQ(std::string(buffer, 2), "hX");
	// An offset past the four stored bytes is not an error, it reads as 0 bytes.
	EXPECT_EQ(fNode.ReadAttr("Text", B_STRING_TYPE, 10, buffer, 2), 0);
}

TEST_F(AttributeTest, IterationAndRemoval)
{
	for (const char* name : {"One", "Two", "Three"})
		ASSERT_EQ(fNode.WriteAttr(name, B_INT32_TYPE, 0, "abcd", 4), 4);
	// A plain freedesktop attribute is not one of ours.
	ASSERT_EQ(setxattr(fPath.c_str(), "user.mime_type", "text/plain", 10, 0), 0);

	// Rewinding first lets the helper run twice on the same node, since the first run leaves the
	// iteration at its end. The set makes the comparison independent of listing order, and an
	// unexpected name such as mime_type would fail it.
	auto names = [this]() {
		std::set<std::string> found;
		char name[B_ATTR_NAME_LENGTH];
		EXPECT_EQ(fNode.RewindAttrs(), B_OK);
		while (fNode.GetNextAttrName(name) == B_OK)
			found.insert(name);
		return found;
	};
	EXPECT_EQ(names(), (std::set<std::string>{"One", "Two", "Three"}));

	ASSERT_EQ(fNode.RemoveAttr("Two"), B_OK);
	EXPECT_EQ(fNode.RemoveAttr("Two"), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(fNode.RenameAttr("Three", "Four"), B_OK);
	EXPECT_EQ(names(), (std::set<std::string>{"One", "Four"}));

	char buffer[4];
	EXPECT_EQ(fNode.ReadAttr("Two", B_INT32_TYPE, 0, buffer, 4), B_ENTRY_NOT_FOUND);
	attr_info info;
	EXPECT_EQ(fNode.GetAttrInfo("Two", &info), B_ENTRY_NOT_FOUND);
}

TEST_F(AttributeTest, ValueTooLargeIsRefusedAndTheOldOneKept)
{
	ASSERT_EQ(fNode.WriteAttr("OutputDirectoryPath", B_STRING_TYPE, 0, "/old", 5), 5);
	// Far beyond what any Linux file system keeps in an attribute.
	std::vector<char> huge(1024 * 1024, 'x');
	EXPECT_EQ(fNode.WriteAttr("OutputDirectoryPath", B_STRING_TYPE, 0, huge.data(), huge.size()),
	          B_FILE_TOO_LARGE);
	char buffer[8] = {};
	// The count of 5 covers "/old" and its NUL, so the refused write neither cut nor removed the
	// earlier value.
	EXPECT_EQ(fNode.ReadAttr("OutputDirectoryPath", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 5);
	EXPECT_STREQ(buffer, "/old");
}

TEST_F(AttributeTest, BadNamesAndNodes)
{
	// Linux allows 255 bytes for an attribute name, and the "user." prefix takes five, so 250 is
	// the longest name that fits and 251 the first that does not.
	std::string longName(251, 'n');
	EXPECT_EQ(fNode.WriteAttr(longName.c_str(), B_RAW_TYPE, 0, "x", 1), B_NAME_TOO_LONG);
	std::string longest(250, 'n');
	EXPECT_EQ(fNode.WriteAttr(longest.c_str(), B_RAW_TYPE, 0, "x", 1), 1);
	EXPECT_EQ(fNode.WriteAttr("", B_RAW_TYPE, 0, "x", 1), B_BAD_VALUE);
	EXPECT_EQ(fNode.WriteAttr(nullptr, B_RAW_TYPE, 0, "x", 1), B_BAD_VALUE);

	// A value too short to carry a type code was not written by us.
	ASSERT_EQ(setxattr(fPath.c_str(), "user.Foreign", "ab", 2, 0), 0);
	attr_info info;
	// The attribute exists, so the answer is bad data and not a missing entry: two bytes cannot
	// hold the four-byte type code.
	EXPECT_EQ(fNode.GetAttrInfo("Foreign", &info), B_BAD_DATA);

	BNode unset;
	char buffer[4];
	EXPECT_EQ(unset.ReadAttr("x", B_RAW_TYPE, 0, buffer, 4), B_NO_INIT);
	EXPECT_EQ(BNode((fFolder / "missing").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(AttributeSupportTest, FileSystemWithoutAttributesSaysSo)
{
	// procfs keeps no user attributes.
	BNode node("/proc/self/comm");
	// The node itself opens, so the failure below comes from the attribute write alone.
	ASSERT_EQ(node.InitCheck(), B_OK);
	EXPECT_EQ(node.WriteAttr("Width", B_INT32_TYPE, 0, "abcd", 4), B_UNSUPPORTED);
}

TEST(AttributeSupportTest, FilesAndFoldersCarryAttributes)
{
	TempFolder folder;
	BFile file((folder / "out.png").c_str(), B_WRITE_ONLY | B_CREATE_FILE);
	EXPECT_EQ(file.WriteAttr("Kind", B_STRING_TYPE, 0, "x", 2), 2);
	BNode dir(folder.Path().c_str());
	EXPECT_EQ(dir.WriteAttr("Kind", B_STRING_TYPE, 0, "y", 2), 2);
	attr_info info;
	// Looks the attribute up by path through a separate node while the writing BFile is still
	// open.
	EXPECT_EQ(BNode((folder / "out.png").c_str()).GetAttrInfo("Kind", &info), B_OK);
}
