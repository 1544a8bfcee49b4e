// The conversion workers and the folder reader type files, make refs and read the MIME database
// at the same time: the kit's shared state (the content identifier, the folder cache, the
// database and its extension index) must hold up.
#include <Entry.h>
#include <EntryRef.h>
#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestPictures.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

TEST(ConcurrencyTest, TypingFilesFromSeveralThreads)
{
	TempFolder data;
	ScopedEnv dataHome("XDG_DATA_HOME", data.Path().c_str());
	TempFolder folder;
	BMimeType list("text/x-vnd.Test-concurrent");
	BMessage extensions;
	extensions.AddString("extensions", "tcl1");
	ASSERT_EQ(list.SetFileExtensions(&extensions), B_OK);

	const int kThreads = 4;
	const int kRounds = 25;
	std::atomic<int> failures{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&, t]() {
			BMimeType video("video");
			for (int round = 0; round < kRounds; round++) {
				std::string base = folder / ("t" + std::to_string(t) + "-" + std::to_string(round));
				std::filesystem::create_directories(base);
				std::string picture = base + "/in.png";
				std::string text = base + "/names.tcl1";
				if (!WriteTestPng(picture))
					failures++;
				std::ofstream(text) << "/a.png\n";

				entry_ref ref;
				if (get_ref_for_path(picture.c_str(), &ref) != B_OK)
					failures++;
				BEntry entry(&ref, true);
				BNode node(&entry);
				BNodeInfo info(&node);
				char type[B_MIME_TYPE_LENGTH];
				if (info.GetType(type) != B_OK || strcmp(type, "image/png") != 0)
					failures++;
				if (video.Contains(type))
					failures++;
				if (info.SetType("video/mp4") != B_OK || info.GetType(type) != B_OK ||
				    !video.Contains(type))
					failures++;

				BNode listNode(text.c_str());
				BNodeInfo listInfo(&listNode);
				if (listInfo.GetType(type) != B_OK ||
				    strcmp(type, "text/x-vnd.Test-concurrent") != 0)
					failures++;
				// Changes to the database while others read it.
				std::string description = "round " + std::to_string(round);
				if (t == 0 && list.SetShortDescription(description.c_str()) != B_OK)
					failures++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(failures.load(), 0);
}
