/*
 * Runs BFile against real files in a temporary folder, covering what each open mode gives, which
 * calls a mode refuses, how positions and sizes move, and what copies share. Each test makes its
 * own TempFolder, so none depends on files another left behind. The table test checks written
 * bytes through a separate input stream; the others rely on return values, positions, sizes and
 * reads of BFile itself.
 */
#include <File.h>

#include <gtest/gtest.h>

#include "TempFolder.h"

#include <filesystem>

namespace {

// Reads through a stream independent of the BFile under test. A file that cannot be opened gives
// an empty string, not an error.
std::string Contents(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

TEST(FileTest, OpenModes)
{
	struct Case {
		const char* what;
		bool exists;
		uint32 mode;
		status_t status;
		const char* after; // contents after writing "new", or null for no write
	};
	const Case cases[] = {
	    {"read missing", false, B_READ_ONLY, B_ENTRY_NOT_FOUND, nullptr},
	    {"create missing", false, B_WRITE_ONLY | B_CREATE_FILE, B_OK, "new"},
	    {"write keeps the rest", true, B_WRITE_ONLY, B_OK, "newcontents"},
	    {"erase", true, B_WRITE_ONLY | B_ERASE_FILE, B_OK, "new"},
	    {"at end", true, B_WRITE_ONLY | B_OPEN_AT_END, B_OK, "oldcontentsnew"},
	    {"fail if exists", true, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_FILE_EXISTS,
	     nullptr},
	    {"fail if exists, missing", false, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_OK,
	     "new"},
	};
	for (const Case& c : cases) {
		TempFolder folder;
		std::string path = folder / "file";
		// Eleven bytes are there first, so writing three at the start without erasing replaces
		// "old" and leaves "newcontents".
		if (c.exists)
			folder.Write("file", "oldcontents");
		BFile file(path.c_str(), c.mode);
		ASSERT_EQ(file.InitCheck(), c.status) << c.what;
		// Null marks the cases whose open must fail, which leaves nothing to write to.
		if (c.after == nullptr)
			continue;
		ASSERT_EQ(file.Write("new", 3), 3) << c.what;
		// The BFile is still open here, so the bytes must be visible to another reader without a
		// close.
		EXPECT_EQ(Contents(path), c.after) << c.what;
	}
}

TEST(FileTest, ReadsAndWritesOnlyWhatTheModeAllows)
{
	TempFolder folder;
	std::string path = folder.Write("file", "abc");
	char buffer[4];

	BFile reader(path.c_str(), B_READ_ONLY);
	EXPECT_TRUE(reader.IsReadable());
	EXPECT_FALSE(reader.IsWritable());
	// Only the sign is checked: a refused call must give a negative error, whichever it is.
	EXPECT_LT(reader.Write("x", 1), 0);
	EXPECT_LT(reader.SetSize(0), 0);

	BFile writer(path.c_str(), B_WRITE_ONLY);
	EXPECT_FALSE(writer.IsReadable());
	EXPECT_LT(writer.Read(buffer, 1), 0);

	EXPECT_EQ(BFile(folder.Path().c_str(), B_READ_ONLY).InitCheck(), B_IS_A_DIRECTORY);
	BFile unset;
	EXPECT_EQ(unset.Read(buffer, 1), B_NO_INIT);
}

TEST(FileTest, PositionsAndSizes)
{
	TempFolder folder;
	BFile file((folder / "file").c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	ASSERT_EQ(file.Write("0123456789", 10), 10);
	EXPECT_EQ(file.Position(), 10);

	char buffer[8] = {};
	EXPECT_EQ(file.ReadAt(2, buffer, 3), 3);
	EXPECT_STREQ(buffer, "234");
	EXPECT_EQ(file.Position(), 10); // ReadAt leaves the position alone

	// The end is at 10, so four back from it is 6.
	EXPECT_EQ(file.Seek(-4, SEEK_END), 6);
	// A short read: eight bytes are asked for, but only 6 to 9 are left. The next read, at the
	// end, gives 0 and no error.
	EXPECT_EQ(file.Read(buffer, 8), 4);
	EXPECT_EQ(std::string(buffer, 4), "6789");
	EXPECT_EQ(file.Read(buffer, 8), 0);
	EXPECT_LT(file.Seek(-100, SEEK_SET), 0);

	// Writing past the end grows the file: two bytes at 12 make 14, with a gap at 10 and 11.
	EXPECT_EQ(file.WriteAt(12, "ab", 2), 2);
	off_t size = 0;
	ASSERT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 14);
	ASSERT_EQ(file.SetSize(3), B_OK);
	ASSERT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 3);

	// Through the stream interface, as translators use it.
	BPositionIO* stream = &file;
	EXPECT_EQ(stream->Seek(0, SEEK_SET), 0);
	EXPECT_EQ(stream->Read(buffer, 8), 3);
}

TEST(FileTest, CopiesShareTheFile)
{
	TempFolder folder;
	BFile file((folder / "file").c_str(), B_READ_WRITE | B_CREATE_FILE);
	BFile copy(file);
	ASSERT_EQ(copy.InitCheck(), B_OK);
	EXPECT_TRUE(copy == file);
	ASSERT_EQ(copy.Write("xy", 2), 2);
	off_t size = 0;
	// Asks the original, though the copy did the writing: both must see one file.
	file.GetSize(&size);
	EXPECT_EQ(size, 2);
	// Releasing the original must not close the file under the copy.
	file.Unset();
	EXPECT_EQ(copy.Write("z", 1), 1);
}
