/*
 * Checks how a file gets its type: a type stored on the node comes first, then the contents, then
 * the name where the contents settle nothing. The same answers are expected by path, through an
 * open node, and through a folder's descriptor, where links, pipes and folders must give nothing.
 * Other tests cover the attribute shared with the desktop, the position of an open file, and the
 * preferred application and signature stored on a file.
 */
#include <File.h>
#include <Node.h>
#include <NodeInfo.h>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestPictures.h"

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Opens a new node for every call, so the answer comes from the file as it is now. An empty result
// stands for any failure; pass status to learn which one.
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
	// The length is passed explicitly because the bytes contain a zero, at which a plain C string
	// would end. sizeof also counts the closing zero, so 13 bytes are written.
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

	// A folder has a type of its own, whatever its name.
	EXPECT_EQ(TypeOf(folder.Path()), "application/x-vnd.Be-directory");
}

TEST(NodeInfoTest, NothingIdentifiesUnknownBytesWithoutExtension)
{
	TempFolder folder;
	folder.Write("blob", std::string(kUnknownBytes, sizeof(kUnknownBytes)));
	folder.Write("empty", "");
	status_t status;
	// Only the status matters here. Unknown bytes and an empty file end alike when the name has no
	// extension to fall back on.
	TypeOf(folder / "blob", &status);
	EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
	TypeOf(folder / "empty", &status);
	EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
}

// A file the folder walk found, identified through the folder's descriptor: the answers by path
// for files; nothing for what stands in a file's place now, never waiting on a FIFO or following
// a link.
TEST(NodeInfoTest, TypeOfAFileInAnOpenFolder)
{
	TempFolder folder;
	ASSERT_TRUE(WriteTestPng(folder / "misnamed.jpg"));
	ASSERT_TRUE(WriteTestPng(folder / "stored.png"));
	BNode stored((folder / "stored.png").c_str());
	// A type that neither the contents nor the name would give, so the result can only come from
	// the stored one.
	ASSERT_EQ(BNodeInfo(&stored).SetType("image/x-vnd.own-format"), B_OK);
	folder.Write("text.png", "This is text, although its name says picture.\n");
	folder.Write("frame.PNG", std::string(kUnknownBytes, sizeof(kUnknownBytes)));
	folder.Write("empty.png", "");
	folder.Write("empty", "");
	ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0644), 0);
	// The link leads to a real PNG, so an answer other than "" would show that it was followed.
	ASSERT_EQ(symlink("misnamed.jpg", (folder / "link.png").c_str()), 0);
	ASSERT_EQ(mkdir((folder / "sub.png").c_str(), 0755), 0);
	int fd = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
	ASSERT_GE(fd, 0);

	struct Case {
		const char* leaf;
		const char* type;
	};
	// "empty.png" and "empty" hold the same nothing: only the name makes the first a picture. The
	// last four must give "" although their names end in .png.
	const Case cases[] = {
	    {"misnamed.jpg", "image/png"},
	    {"stored.png", "image/x-vnd.own-format"},
	    {"text.png", "text/plain"},
	    {"frame.PNG", "image/png"},
	    {"empty.png", "image/png"},
	    {"empty", ""},
	    {"pipe.png", ""},
	    {"link.png", ""},
	    {"sub.png", ""},
	    {"missing.png", ""},
	};
	for (const Case& c : cases) {
		std::string path = folder / c.leaf;
		// Runs on a thread of its own because opening a FIFO for reading can block until a writer
		// comes; the test itself then waits 20 seconds at most.
		auto typed = std::async(std::launch::async,
		                        [&] { return BPrivate::file_type_at(fd, c.leaf, path); });
		if (typed.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
			ADD_FAILURE() << c.leaf << ": waits for a writer";
			// Lets the open go on, so that the test can end.
			close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
		}
		EXPECT_EQ(typed.get(), c.type) << c.leaf;
		// Cases with an empty answer are left out, since the look-up by path may differ: it
		// follows the link, for one.
		if (c.type[0] != '\0') {
			EXPECT_EQ(BPrivate::file_type(path.c_str()), c.type) << c.leaf << ": as by path";
		}
	}
	close(fd);
	EXPECT_EQ(BPrivate::file_type_at(-1, nullptr, folder / "link.png"), "image/png")
	    << "without a folder, by the path, links followed";
}

TEST(NodeInfoTest, StoredTypeWinsAndIsWrittenForTheDesktop)
{
	TempFolder folder;
	std::string path = folder / "picture.png";
	ASSERT_TRUE(WriteTestPng(path));
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	// Asks only for what is stored. GetType() would identify the picture here.
	EXPECT_EQ(info.GetStoredType(type), B_ENTRY_NOT_FOUND);

	ASSERT_EQ(info.SetType("image/x-vnd.own-format"), B_OK);
	EXPECT_EQ(TypeOf(path), "image/x-vnd.own-format");
	ASSERT_EQ(info.GetStoredType(type), B_OK);
	EXPECT_STREQ(type, "image/x-vnd.own-format");
	char xdg[64] = {};
	// The result is the length of the value: 22 characters and no closing zero. The comparison
	// below works because the buffer was zeroed first.
	ASSERT_EQ(getxattr(path.c_str(), "user.mime_type", xdg, sizeof(xdg)), 22);
	EXPECT_STREQ(xdg, "image/x-vnd.own-format");

	EXPECT_EQ(info.SetType("not a type"), B_BAD_VALUE);
	// A refused type must leave the stored one untouched.
	EXPECT_EQ(TypeOf(path), "image/x-vnd.own-format");

	// Null removes the stored type and the desktop's attribute together, after which the contents
	// decide again.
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
	// Any position but 0 will do: identification reads the start of the file, and a rewind left
	// behind would show.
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
	// A file without a preferred application of its own reports that, and gets no substitute.
	EXPECT_EQ(info.GetPreferredApp(signature), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(info.SetPreferredApp("application/x-vnd.Ostrel-Quernix"), B_OK);
	ASSERT_EQ(info.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.Ostrel-Quernix");
	ASSERT_EQ(info.SetAppSignature("application/x-vnd.Ostrel-Quernix"), B_OK);
	ASSERT_EQ(info.GetAppSignature(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.Ostrel-Quernix");

	BNodeInfo unset;
	// An object never given a node reports B_NO_INIT, while one given a null node reports
	// B_BAD_VALUE.
	EXPECT_EQ(unset.GetType(signature), B_NO_INIT);
	EXPECT_EQ(BNodeInfo(nullptr).InitCheck(), B_BAD_VALUE);
}
