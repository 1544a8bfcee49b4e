#include <File.h>
#include <Node.h>
#include <NodeInfo.h>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestPictures.h"

#include <sys/xattr.h>

namespace {

std::string TypeOf(const std::string& path, status_t* status = nullptr)
{
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH] = {};
	status_t result = info.GetType(type);
	if (status != nullptr)
		*status = result;
	return result == B_OK ? type : "";
}

// Bytes that no content rule recognises.
const char kUnknownBytes[] = "\x01\x9f\x13\x88\x42\x07\xe1\x00\x5a\xc3\x11\x80";

} // namespace

TEST(NodeInfoTest, IdentifiesFilesWithoutStoredTypes)
{
	TempFolder folder;
	ASSERT_TRUE(WriteTestPng(folder / "picture"));
	ASSERT_TRUE(WriteTestJpeg(folder / "photo.dat"));
	ASSERT_TRUE(WriteTestPng(folder / "misnamed.jpg"));
	folder.Write("notes", "Plain words of text, one line after another.\nAnd a second.\n");
	folder.Write("clip.mp4", std::string(kUnknownBytes, sizeof(kUnknownBytes)));
	folder.Write("frame.PNG", std::string(kUnknownBytes, sizeof(kUnknownBytes)));
	folder.Write("text.png", "This is text, although its name says picture.\n");

	struct Case {
		const char* leaf;
		const char* type;
	};
	const Case cases[] = {
	    {"picture", "image/png"},
	    {"photo.dat", "image/jpeg"},
	    {"misnamed.jpg", "image/png"}, // the contents win over the name
	    {"notes", "text/plain"},
	    {"clip.mp4", "video/mp4"},  // unknown contents: the extension decides
	    {"frame.PNG", "image/png"}, // in any case
	    {"text.png", "text/plain"}, // plain text is never a picture by its name
	};
	for (const Case& c : cases)
		EXPECT_EQ(TypeOf(folder / c.leaf), c.type) << c.leaf;

	EXPECT_EQ(TypeOf(folder.Path()), "application/x-vnd.Be-directory");
}

TEST(NodeInfoTest, NothingIdentifiesUnknownBytesWithoutExtension)
{
	TempFolder folder;
	folder.Write("blob", std::string(kUnknownBytes, sizeof(kUnknownBytes)));
	folder.Write("empty", "");
	status_t status;
	TypeOf(folder / "blob", &status);
	EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
	TypeOf(folder / "empty", &status);
	EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
}

TEST(NodeInfoTest, StoredTypeWinsAndIsWrittenForTheDesktop)
{
	TempFolder folder;
	std::string path = folder / "picture.png";
	ASSERT_TRUE(WriteTestPng(path));
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(info.GetStoredType(type), B_ENTRY_NOT_FOUND);

	ASSERT_EQ(info.SetType("image/x-vnd.own-format"), B_OK);
	EXPECT_EQ(TypeOf(path), "image/x-vnd.own-format");
	ASSERT_EQ(info.GetStoredType(type), B_OK);
	EXPECT_STREQ(type, "image/x-vnd.own-format");
	char xdg[64] = {};
	ASSERT_EQ(getxattr(path.c_str(), "user.mime_type", xdg, sizeof(xdg)), 22);
	EXPECT_STREQ(xdg, "image/x-vnd.own-format");

	EXPECT_EQ(info.SetType("not a type"), B_BAD_VALUE);
	EXPECT_EQ(TypeOf(path), "image/x-vnd.own-format");

	ASSERT_EQ(info.SetType(nullptr), B_OK);
	EXPECT_EQ(info.GetStoredType(type), B_ENTRY_NOT_FOUND);
	EXPECT_LT(getxattr(path.c_str(), "user.mime_type", xdg, sizeof(xdg)), 0);
	EXPECT_EQ(TypeOf(path), "image/png");
}

TEST(NodeInfoTest, TypeOfAnOpenFileKeepsItsPosition)
{
	TempFolder folder;
	std::string path = folder / "out.jpg";
	ASSERT_TRUE(WriteTestJpeg(path));
	BFile file(path.c_str(), B_READ_ONLY);
	ASSERT_EQ(file.Seek(5, SEEK_SET), 5);
	BNodeInfo info(&file);
	char type[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, "image/jpeg");
	EXPECT_EQ(file.Position(), 5);
}

TEST(NodeInfoTest, PreferredAppAndSignature)
{
	TempFolder folder;
	std::string path = folder.Write("list.qxil", "/a.png\n");
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char signature[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(info.GetPreferredApp(signature), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(info.SetPreferredApp("application/x-vnd.Ostrel-Quernix"), B_OK);
	ASSERT_EQ(info.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.Ostrel-Quernix");
	ASSERT_EQ(info.SetAppSignature("application/x-vnd.Ostrel-Quernix"), B_OK);
	ASSERT_EQ(info.GetAppSignature(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.Ostrel-Quernix");

	BNodeInfo unset;
	EXPECT_EQ(unset.GetType(signature), B_NO_INIT);
	EXPECT_EQ(BNodeInfo(nullptr).InitCheck(), B_BAD_VALUE);
}
