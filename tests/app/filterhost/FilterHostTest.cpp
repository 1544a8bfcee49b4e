// Loading the filter add-ons from a folder, the name table, the lookup and the unloading.
#include <FilterHost.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string BuiltFilter(const char* name)
{
	return std::string(getenv("QUERNIX_FILTER_DIR")) + "/" + name;
}

class FilterHostTest : public testing::Test {
protected:
	void SetUp() override
	{
		char folder[] = "/tmp/quernix-host-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fFolder = folder;
		UnloadFilters();
	}
	void TearDown() override
	{
		UnloadFilters();
		fs::remove_all(fFolder);
	}

	// Loads fFolder; returns what it printed, and the names announced in *listed.
	std::string Load(std::vector<std::string>* listed = nullptr)
	{
		testing::internal::CaptureStdout();
		LoadFilters(fFolder.c_str(), [&](const char* name) {
			if (listed != nullptr)
				listed->push_back(name);
		});
		return testing::internal::GetCapturedStdout();
	}

	std::string fFolder;
};

TEST_F(FilterHostTest, TextFileFailsToLoadBesideAValidAddOn)
{
	fs::copy_file(BuiltFilter("mirror"), fFolder + "/mirror");
	std::ofstream(fFolder + "/notes.txt") << "not an add-on\n";
	std::vector<std::string> listed;
	std::string printed = Load(&listed);
	EXPECT_EQ(printed, "load_add_on( " + fFolder + "/notes.txt ) failed\n");
	ASSERT_EQ(gLoadedFilters, 1);
	EXPECT_EQ(listed, std::vector<std::string>{"mirror"});
	EXPECT_EQ(FilterName(0), "mirror");
	EXPECT_STREQ(gExternalFilters[0]->description, "Mirror the images.");
	EXPECT_EQ(gExternalFilters[0]->id, gFilterAddonId[0]);
	EXPECT_EQ(FindFilter("mirror"), 0);
	EXPECT_EQ(FindFilter("Mirror"), -1) << "the lookup is case-sensitive";
	EXPECT_EQ(FindFilter("worn"), -1);
}

TEST_F(FilterHostTest, AddOnsWithoutAFilterAreUnloadedQuietly)
{
	fs::copy_file(QUERNIX_TEST_ADDONS "/nonewfilter", fFolder + "/nonewfilter");
	fs::copy_file(QUERNIX_TEST_ADDONS "/nullfilter", fFolder + "/nullfilter");
	fs::copy_file(BuiltFilter("worn"), fFolder + "/worn");
	std::vector<std::string> listed;
	EXPECT_EQ(Load(&listed), "");
	EXPECT_EQ(listed, std::vector<std::string>{"worn"});
	ASSERT_EQ(gLoadedFilters, 1);
	EXPECT_EQ(FindFilter("worn"), 0) << "the slot was reused";
	EXPECT_EQ(FindFilter("nonewfilter"), -1);
}

TEST_F(FilterHostTest, LinkIsListedUnderItsTargetsName)
{
	fs::create_directory(fFolder + "/store");
	fs::copy_file(BuiltFilter("edgelift"), fFolder + "/store/edgelift");
	fs::create_symlink(fFolder + "/store/edgelift", fFolder + "/sharpen");
	fs::create_directory(fFolder + "/sub");
	std::string printed = Load();
	// The two folders are tried too and fail to load.
	EXPECT_NE(printed.find("load_add_on( " + fFolder + "/store ) failed\n"), std::string::npos);
	EXPECT_NE(printed.find("load_add_on( " + fFolder + "/sub ) failed\n"), std::string::npos);
	ASSERT_EQ(gLoadedFilters, 1);
	EXPECT_EQ(FilterName(0), "edgelift");
	EXPECT_EQ(FindFilter("sharpen"), -1);
}

TEST_F(FilterHostTest, LongestNameIsKeptWhole)
{
	std::string name(255, 'n');
	fs::copy_file(BuiltFilter("mirror"), fFolder + "/" + name);
	Load();
	ASSERT_EQ(gLoadedFilters, 1);
	EXPECT_EQ(FilterName(0), name);
	EXPECT_EQ(FindFilter(name.c_str()), 0);
}

TEST_F(FilterHostTest, NoFolderMeansNoFilters)
{
	fs::remove_all(fFolder);
	std::vector<std::string> listed;
	EXPECT_EQ(Load(&listed), "");
	EXPECT_EQ(gLoadedFilters, 0);
	EXPECT_TRUE(listed.empty());
	EXPECT_EQ(FindFilter("mirror"), -1);
}

// Each add-on's object is deleted by its own code before the add-on goes; a wrong order would
// run a destructor from unloaded code.
TEST_F(FilterHostTest, UnloadDestroysEveryFilterAndEmptiesTheTables)
{
	for (const char* name : {"chromatune", "roundcrop", "worn", "mirror"})
		fs::copy_file(BuiltFilter(name), fFolder + "/" + name);
	Load();
	ASSERT_EQ(gLoadedFilters, 4);
	UnloadFilters();
	EXPECT_EQ(gLoadedFilters, 0);
	for (int32 n = 0; n < 4; n++)
		EXPECT_EQ(gExternalFilters[n], nullptr);
	EXPECT_EQ(FindFilter("mirror"), -1);
	Load();
	EXPECT_EQ(gLoadedFilters, 4) << "loading again after an unload";
}

TEST_F(FilterHostTest, SlotLimit)
{
	for (int i = 0; i < 203; i++)
		fs::copy_file(BuiltFilter("mirror"), fFolder + "/m" + std::to_string(i));
	std::vector<std::string> listed;
	Load(&listed);
	// The 200th add-on is listed and its slot filled, but the count stops at 199.
	EXPECT_EQ(listed.size(), 200u);
	EXPECT_EQ(gLoadedFilters, 199);
	EXPECT_EQ(FindFilter(listed[198].c_str()), 198);
	EXPECT_EQ(FindFilter(listed[199].c_str()), -1);
	EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 200u);
	// The 200th slot is not cleaned up by the count; its object goes with the test process.
	delete gExternalFilters[199];
	gExternalFilters[199] = nullptr;
}

} // namespace
