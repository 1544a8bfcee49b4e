// Which entries a panel may choose, by node flavour: files, folders and links, including links
// to folders and links whose target is gone.
#include "PanelEntry.h"

#include <StorageDefs.h>

#include <gtest/gtest.h>

using BPrivate::PanelEntry;

namespace {

enum Kind { kFile, kFolder, kLinkToFile, kLinkToFolder, kBrokenLink };

PanelEntry Make(Kind kind)
{
	PanelEntry entry;
	entry.isFolder = kind == kFolder || kind == kLinkToFolder;
	entry.isLink = kind == kLinkToFile || kind == kLinkToFolder || kind == kBrokenLink;
	entry.isBroken = kind == kBrokenLink;
	return entry;
}

} // namespace

TEST(PanelEntryTest, NodeFlavorsDecideWhatMayBeChosen)
{
	struct Case {
		uint32 flavors;
		bool file, folder, linkToFile, linkToFolder, brokenLink;
	};
	const Case cases[] = {
	    // 0 stands for files.
	    {0, true, false, false, false, false},
	    {B_FILE_NODE, true, false, false, false, false},
	    {B_DIRECTORY_NODE, false, true, false, false, false},
	    // The open-images panel: everything but a link that leads nowhere.
	    {B_FILE_NODE | B_SYMLINK_NODE | B_DIRECTORY_NODE, true, true, true, true, false},
	    // The list-file panels: files, and links to files.
	    {B_FILE_NODE | B_SYMLINK_NODE, true, false, true, false, false},
	    // The output-folder panel: folders, and links to folders.
	    {B_SYMLINK_NODE | B_DIRECTORY_NODE, false, true, false, true, false},
	    // Links alone: any link.
	    {B_SYMLINK_NODE, false, false, true, true, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "flavors " << c.flavors);
		EXPECT_EQ(Make(kFile).MatchesFlavors(c.flavors), c.file);
		EXPECT_EQ(Make(kFolder).MatchesFlavors(c.flavors), c.folder);
		EXPECT_EQ(Make(kLinkToFile).MatchesFlavors(c.flavors), c.linkToFile);
		EXPECT_EQ(Make(kLinkToFolder).MatchesFlavors(c.flavors), c.linkToFolder);
		EXPECT_EQ(Make(kBrokenLink).MatchesFlavors(c.flavors), c.brokenLink);
	}
}
