/*
 * Exercises BResources on real files: records are added in memory, written behind the file's own
 * contents by Sync, and read back through a second object. The round trip uses a copy of the
 * running test program, which must still start with resources attached and return to its old size
 * once they are removed. The damage test writes a small known block, overwrites one field at a
 * time at computed offsets, and expects the whole table to be refused. Files are closed before a
 * program is run or its final size taken, because an executable open for writing cannot be
 * started.
 */
#include <File.h>
#include <Resources.h>

#include <gtest/gtest.h>

#include "TempFolder.h"

#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A copy of this test program: a real ELF file that must keep running with resources attached.
std::string CopyOfThisProgram(const TempFolder& folder)
{
	// Copied through descriptors that close on exec: a program being run elsewhere (a helper
	// the kit starts) must not inherit one open for writing.
	std::string copy = folder / "program";
	BFile source("/proc/self/exe", B_READ_ONLY);
	BFile target(copy.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	char buffer[65536];
	ssize_t got;
	while ((got = source.Read(buffer, sizeof(buffer))) > 0)
		EXPECT_EQ(target.Write(buffer, got), got);
	// Without the execute bits posix_spawn could not start the copy.
	chmod(copy.c_str(), 0755);
	return copy;
}

// Runs the program with a filter that excludes every test, so it only has to load, start up and
// exit; without the filter the copy would run this very test again. Gives the raw wait status,
// which is 0 only for a normal exit with code 0, or -1 when the program could not be started.
int RunListingNoTests(const std::string& program)
{
	std::string filter = "--gtest_filter=-*";
	char* argv[] = {const_cast<char*>(program.c_str()), filter.data(), nullptr};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	pid_t pid;
	int status = -1;
	// A helper that another thread is just starting holds the copy's descriptors until it
	// runs its own program; the copy stays busy for that moment.
	int error = ETXTBSY;
	// At most 100 tries with 10 ms between them, about a second in all. Success or an error other
	// than ETXTBSY ends the loop at once.
	for (int attempt = 0; attempt < 100 && error == ETXTBSY; attempt++) {
		error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
		if (error == ETXTBSY)
			usleep(10000);
	}
	if (error == 0)
		waitpid(pid, &status, 0);
	else
		ADD_FAILURE() << "cannot run " << program << ": " << strerror(error);
	posix_spawn_file_actions_destroy(&actions);
	return status;
}

// Overwrites bytes in place: the file is opened without the create or erase flags, so what
// surrounds them stays as it was. The ASSERT leaves only this helper, not the calling test.
void PutBytes(const std::string& path, off_t offset, const void* bytes, size_t size)
{
	BFile file(path.c_str(), B_WRITE_ONLY);
	ASSERT_EQ(file.WriteAt(offset, bytes, size), static_cast<ssize_t>(size));
}

// The type of the argument decides how many bytes are written, so callers cast the value to the
// width of the field.
template <typename T>
void PutValue(const std::string& path, off_t offset, T value)
{
	PutBytes(path, offset, &value, sizeof(value)); // the block is little-endian, as is x86
}

} // namespace

TEST(ResourcesTest, RoundTripOnAProgramThatStillRuns)
{
	TempFolder folder;
	std::string program = CopyOfThisProgram(folder);
	uintmax_t originalSize = std::filesystem::file_size(program);
	{
		// The scope closes this writable file before the program is started below.
		BFile file(program.c_str(), B_READ_WRITE);
		BResources resources(&file);
		ASSERT_EQ(resources.InitCheck(), B_OK);
		EXPECT_EQ(resources.CountResources(), 0);
		ASSERT_EQ(resources.AddResource('BBMP', 51, "pole", 5, "BarberPole"), B_OK);
		// The text has 32 characters; the 33rd byte stores its NUL, which lets the loaded data be
		// compared as a C string further down.
		ASSERT_EQ(resources.AddResource('MIMS', 1, "application/x-vnd.Ostrel-Quernix", 33,
		                                "BEOS:APP_SIG"),
		          B_OK);
		ASSERT_EQ(resources.AddResource('RAWT', -7, "", 0), B_OK);
		ASSERT_EQ(resources.Sync(), B_OK);
	}
	EXPECT_EQ(RunListingNoTests(program), 0);

	BFile file(program.c_str(), B_READ_ONLY);
	BResources resources(&file);
	ASSERT_EQ(resources.InitCheck(), B_OK);
	EXPECT_EQ(resources.CountResources(), 3);
	EXPECT_TRUE(resources.HasResource('BBMP', 51));
	EXPECT_TRUE(resources.HasResource('BBMP', "BarberPole"));
	EXPECT_FALSE(resources.HasResource('BBMP', 52));
	EXPECT_FALSE(resources.HasResource('MIMS', 51));

	size_t size = 0;
	const void* data = resources.LoadResource('BBMP', 51, &size);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(std::string(static_cast<const char*>(data), size), std::string("pole\0", 5));
	data = resources.LoadResource('MIMS', "BEOS:APP_SIG", &size);
	ASSERT_NE(data, nullptr);
	EXPECT_STREQ(static_cast<const char*>(data), "application/x-vnd.Ostrel-Quernix");
	// An empty resource still gives a pointer, so null can stand for "not found", as with id 50
	// below.
	data = resources.LoadResource('RAWT', -7, &size);
	EXPECT_NE(data, nullptr);
	EXPECT_EQ(size, 0u);
	EXPECT_EQ(resources.LoadResource('BBMP', 50, &size), nullptr);

	const char* name = nullptr;
	ASSERT_TRUE(resources.GetResourceInfo('BBMP', 51, &name, &size));
	EXPECT_STREQ(name, "BarberPole");
	EXPECT_EQ(size, 5u);
	type_code type;
	int32 id;
	// Indexes start at 0: 1 is the second of the three records, and 3 is already past the end.
	ASSERT_TRUE(resources.GetResourceInfo(1, &type, &id, &name, &size));
	EXPECT_EQ(type, static_cast<type_code>('MIMS'));
	EXPECT_EQ(id, 1);
	EXPECT_FALSE(resources.GetResourceInfo(3, &type, &id, &name, &size));
	ASSERT_TRUE(resources.GetResourceInfo('RAWT', "", &id, &size));
	EXPECT_EQ(id, -7);

	// Removing every resource gives the program back its own size.
	BFile writable(program.c_str(), B_READ_WRITE);
	BResources editor(&writable);
	// Type and id together identify a resource, so adding 'BBMP' 51 again replaces the data and
	// the count stays at 3.
	ASSERT_EQ(editor.AddResource('BBMP', 51, "replaced", 8), B_OK);
	EXPECT_EQ(editor.CountResources(), 3);
	// Repeated loads give the same pointer, and the size argument may be null.
	ASSERT_EQ(editor.LoadResource('BBMP', 51, &size), editor.LoadResource('BBMP', 51, nullptr));
	EXPECT_EQ(size, 8u);
	for (auto [t, i] : {std::pair<type_code, int32>{'BBMP', 51}, {'MIMS', 1}, {'RAWT', -7}})
		ASSERT_EQ(editor.RemoveResource(t, i), B_OK);
	EXPECT_EQ(editor.RemoveResource('RAWT', -7), B_BAD_VALUE);
	ASSERT_EQ(editor.Sync(), B_OK);
	// Both objects let go before the size is measured, the editor ahead of the file it works on.
	editor.Unset();
	writable.Unset();
	EXPECT_EQ(std::filesystem::file_size(program), originalSize);
	EXPECT_EQ(RunListingNoTests(program), 0);
}

TEST(ResourcesTest, FileWithoutResources)
{
	TempFolder folder;
	std::string path = folder.Write("plain", "no resources here, just text of some length");
	BFile file(path.c_str(), B_READ_ONLY);
	BResources resources(&file);
	EXPECT_EQ(resources.InitCheck(), B_OK);
	EXPECT_EQ(resources.CountResources(), 0);
	EXPECT_EQ(BResources(nullptr).InitCheck(), B_BAD_VALUE);
	BFile unset;
	EXPECT_EQ(BResources(&unset).InitCheck(), B_NO_INIT);
	// Read-only files can be read, not written.
	EXPECT_EQ(resources.AddResource('RAWT', 1, "x", 1), B_OK);
	// Adding changes only the copy in memory, which is why it succeeded above; the read-only file
	// matters first when Sync tries to write.
	EXPECT_NE(resources.Sync(), B_OK);
}

TEST(ResourcesTest, CorruptTablesAreRejected)
{
	// The block below: "head" (4 bytes), data "AB" and "CDE", the table of two records
	// (26 bytes + name each), the 32-byte trailer.
	TempFolder folder;
	std::string pristine = folder.Write("pristine", "head");
	{
		BFile file(pristine.c_str(), B_READ_WRITE);
		BResources resources(&file);
		ASSERT_EQ(resources.AddResource('RAWT', 1, "AB", 2, "one"), B_OK);
		ASSERT_EQ(resources.AddResource('RAWT', 2, "CDE", 3, "two"), B_OK);
		ASSERT_EQ(resources.Sync(), B_OK);
	}
	const off_t size = static_cast<off_t>(std::filesystem::file_size(pristine));
	// With these sizes the table starts at 9, the second record at 9 + 26 + 3 = 38 and the trailer
	// at 67, for 99 bytes in all. The assertion on the size stops the test if the layout changes,
	// since the offsets below would then hit other fields.
	const off_t table = 4 + 5;
	const off_t second = table + 26 + 3;
	ASSERT_EQ(size, second + 26 + 3 + 32);
	const off_t trailer = size - 32;

	struct Case {
		const char* what;
		off_t offset;
		uint64 value;
		int width; // bytes
	};
	// Each case breaks one rule. Data size 6 makes the first data end at 4 + 6 = 10, beyond the
	// table's start at 9. The wrapping size is subtler: the second data starts at 6, and 6 + (2^64
	// - 1) overflows to 5, which looks like a valid end unless the size is checked without adding.
	// A name of 200 bytes cannot fit in the 3 that remain before the trailer.
	const Case cases[] = {
	    {"one record more than the table holds", trailer + 24, 3, 4},
	    {"one record less: bytes left over", trailer + 24, 1, 4},
	    {"a huge count", trailer + 24, 0xffffffff, 4},
	    {"block starts after the table", trailer + 8, table + 1, 8},
	    {"table beyond the trailer", trailer + 16, static_cast<uint64>(size), 8},
	    {"reserved word set", trailer + 28, 1, 4},
	    {"data reaching into the table", table + 16, 6, 8},
	    {"data before the block", table + 8, 2, 8},
	    {"data size that wraps around", second + 16, 0xffffffffffffffffull, 8},
	    {"name running past the table", second + 24, 200, 2},
	    {"the same type and id twice", second + 4, 1, 4},
	};
	for (const Case& c : cases) {
		// Each round starts from a fresh copy, so damage from one case never hides or causes the
		// result of the next.
		std::string path = folder / "damaged";
		std::filesystem::copy_file(pristine, path,
		                           std::filesystem::copy_options::overwrite_existing);
		if (c.width == 2)
			PutValue(path, c.offset, static_cast<uint16>(c.value));
		else if (c.width == 4)
			PutValue(path, c.offset, static_cast<uint32>(c.value));
		else
			PutValue(path, c.offset, c.value);
		BFile file(path.c_str(), B_READ_ONLY);
		BResources resources(&file);
		EXPECT_EQ(resources.InitCheck(), B_BAD_DATA) << c.what;
		// The first record is intact in several cases, yet nothing of a refused table may be kept.
		EXPECT_FALSE(resources.HasResource('RAWT', 1)) << c.what;
	}

	// A name with a NUL inside is damage too.
	std::string path = folder / "damaged";
	std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
	// Offset 26 is where the first name begins, so this turns the "n" of "one" into a zero while
	// the stored length stays 3.
	PutBytes(path, table + 26 + 1, "\0", 1);
	BFile file(path.c_str(), B_READ_ONLY);
	EXPECT_EQ(BResources(&file).InitCheck(), B_BAD_DATA);

	// The untouched block still reads, and clobbering a damaged one starts afresh.
	BFile good(pristine.c_str(), B_READ_ONLY);
	EXPECT_EQ(BResources(&good).CountResources(), 2);
	BFile damaged(path.c_str(), B_READ_WRITE);
	// The second argument asks to ignore what the file holds, so the damaged table does not count
	// as an error.
	BResources fresh(&damaged, true);
	EXPECT_EQ(fresh.InitCheck(), B_OK);
	EXPECT_EQ(fresh.CountResources(), 0);
}
