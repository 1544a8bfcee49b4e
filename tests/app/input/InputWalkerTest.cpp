// The folder walk: what it gives and names in a folder of everything that goes wrong in real
// folders, the same whether the listing carries entry types or every entry is stat-ed, and a
// descriptor and name for each file found that lead to the same file as its path.
#include "InputWalker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class InputWalkerTest : public ::testing::TestWithParam<bool> {
protected:
	void SetUp() override
	{
		std::string pattern = std::string(getenv("HOME")) + "/walk-XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fRoot = pattern;
	}
	void TearDown() override
	{
		// Too deep for a removal by whole paths; rm goes folder by folder.
		EXPECT_EQ(system(("rm -rf '" + fRoot + "'").c_str()), 0);
	}

	void Write(const std::string& leaf)
	{
		fs::create_directories(fs::path(fRoot + "/" + leaf).parent_path());
		std::ofstream(fRoot + "/" + leaf) << "bytes\n";
	}

	// Folders of 200-byte names below leaf until their paths pass the platform's path length,
	// with a file in each; gives how many of those files have paths short enough to list.
	int DeepTree(const std::string& leaf)
	{
		int fd = open((fRoot + "/" + leaf).c_str(), O_RDONLY | O_DIRECTORY);
		EXPECT_GE(fd, 0);
		std::string level(200, 'd');
		size_t length = fRoot.size() + 1 + leaf.size();
		int listable = 0;
		while (length < PATH_MAX + 400) {
			EXPECT_EQ(mkdirat(fd, level.c_str(), 0755), 0);
			int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
			close(fd);
			fd = next;
			length += level.size() + 1;
			int file = openat(fd, "f", O_CREAT | O_WRONLY, 0644);
			EXPECT_GE(file, 0);
			close(file);
			listable += length + 2 < PATH_MAX ? 1 : 0;
		}
		close(fd);
		return listable;
	}

	struct Walked {
		// path, named, found in a folder (with a descriptor and name that lead to it)
		std::multiset<std::tuple<std::string, bool, bool>> found;
		std::set<std::pair<std::string, std::string>> skipped;
		int deep = 0;
	};

	Walked Walk(const std::vector<std::string>& named)
	{
		Walked walked;
		InputWalker walker(
		    [&](const InputWalker::Found& file) {
			    bool inFolder = file.folder >= 0;
			    if (inFolder) {
				    struct stat byName, byPath;
				    EXPECT_EQ(fstatat(file.folder, file.leaf, &byName, AT_SYMLINK_NOFOLLOW), 0);
				    ASSERT_EQ(stat(file.path.c_str(), &byPath), 0) << file.path;
				    EXPECT_EQ(byName.st_ino, byPath.st_ino) << file.path;
			    }
			    if (file.path.find("/deep/") != std::string::npos)
				    walked.deep++;
			    else
				    walked.found.insert({file.path.substr(fRoot.size()), file.named, inFolder});
		    },
		    [&](const std::string& path, const std::string& reason) {
			    std::string shown = path.size() > 300 ? "(deep)" : path.substr(fRoot.size());
			    walked.skipped.insert({shown, reason});
		    });
		walker.SetEntryTypesIgnored(GetParam());
		for (const std::string& path : named)
			EXPECT_TRUE(walker.AddNamed(path));
		return walked;
	}

	std::string fRoot;
};

TEST_P(InputWalkerTest, AHostileFolderGivesItsFilesOnceAndNamesWhatCannotBeRead)
{
	Write("a.png");
	Write("sub/b.txt");
	ASSERT_EQ(mkfifo((fRoot + "/pipe.png").c_str(), 0644), 0);
	int sock = socket(AF_UNIX, SOCK_STREAM, 0);
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	std::string socketPath = fRoot + "/sock.png";
	ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
	strcpy(address.sun_path, socketPath.c_str());
	ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
	fs::create_directory_symlink(fRoot, fRoot + "/sub/up"); // back to the top
	fs::create_symlink(fRoot + "/a.png", fRoot + "/sub/same.png");
	fs::create_symlink(fRoot + "/pipe.png", fRoot + "/sub/pipe-link.png");
	fs::create_symlink(fRoot + "/missing.png", fRoot + "/dangling.png");
	fs::create_symlink(fRoot + "/loop2", fRoot + "/loop1");
	fs::create_symlink(fRoot + "/loop1", fRoot + "/loop2");
	fs::create_directories(fRoot + "/deep");
	int listable = DeepTree("deep");

	Walked walked = Walk({fRoot, fRoot + "/a.png", fRoot + "/pipe.png", fRoot + "/nothing"});
	close(sock);

	using Found = std::tuple<std::string, bool, bool>;
	EXPECT_EQ(walked.found, (std::multiset<Found>{
	                            {"/a.png", false, true},
	                            {"/sub/b.txt", false, true},
	                            {"/a.png", false, false}, // through the link, by its target
	                            {"/a.png", true, false},  // named
	                        }));
	EXPECT_EQ(walked.deep, listable) << "every file with a path short enough";
	EXPECT_EQ(walked.skipped, (std::set<std::pair<std::string, std::string>>{
	                              {"/dangling.png", strerror(ENOENT)},
	                              {"/loop1", strerror(ELOOP)},
	                              {"/loop2", strerror(ELOOP)},
	                              {"(deep)", strerror(ENAMETOOLONG)},
	                              {"/pipe.png", "not a regular file"},
	                              {"/nothing", strerror(ENOENT)},
	                          }))
	    << "the FIFO, the socket and the link to the FIFO found in folders are left out";
}

INSTANTIATE_TEST_SUITE_P(EntryTypes, InputWalkerTest, ::testing::Values(false, true),
                         [](const auto& info) {
	                         return info.param ? "EveryEntryStated" : "TypesOfTheListing";
                         });

} // namespace
