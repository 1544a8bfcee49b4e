#include <TranslatorSettings.h>

#include <Message.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const TranslatorSettings::Setting kSettings[] = {
    {"test/level", 6, 0, 9},
    {"test/flag", 0, 0, 1},
};

void WriteFile(const std::string& path, const std::string& text)
{
	// Every folder on the way, the settings folder itself included, may be missing.
	for (size_t slash = path.find('/', 1); slash != std::string::npos;
	     slash = path.find('/', slash + 1))
		mkdir(path.substr(0, slash).c_str(), 0755);
	std::ofstream(path) << text;
}

} // namespace

TEST(TranslatorSettingsTest, ReadsTheFileRobustlyAndSeesChanges)
{
	TranslatorSettings settings("SettingsTest1", kSettings, 2);
	std::string path = settings.Path();
	ASSERT_FALSE(path.empty());
	EXPECT_NE(path.find("/Quernix/translators/SettingsTest1"), std::string::npos);
	unlink(path.c_str());
	EXPECT_EQ(settings.Snapshot(), (std::vector<int32>{6, 0})) << "defaults without a file";

	WriteFile(path, "# comment\ngarbage\ntest/level = 3\r\ntest/flag=true\nother=5\n");
	EXPECT_EQ(settings.Snapshot(), (std::vector<int32>{3, 1}));

	// Values out of range or not numbers are ignored; the file is read again when it changes.
	WriteFile(path, "test/level=12\ntest/flag=yes please\n");
	EXPECT_EQ(settings.Snapshot(), (std::vector<int32>{6, 0}));
	unlink(path.c_str());
}

TEST(TranslatorSettingsTest, SavedValuesAndOverridesForOneCall)
{
	std::string path;
	{
		TranslatorSettings settings("SettingsTest2", kSettings, 2);
		path = settings.Path();
		unlink(path.c_str());
		ASSERT_EQ(settings.SetValue(0, 42), B_OK);
		EXPECT_EQ(settings.Value(0), 9) << "clamped to the range";
		ASSERT_EQ(settings.SetValue(1, 1), B_OK);

		BMessage overrides;
		overrides.AddInt32("test/level", 2);
		overrides.AddBool("test/flag", false);
		EXPECT_EQ(settings.Snapshot(&overrides), (std::vector<int32>{2, 0}));
		EXPECT_EQ(settings.Snapshot(), (std::vector<int32>{9, 1})) << "overrides do not stick";

		BMessage current;
		ASSERT_EQ(settings.AddTo(&current), B_OK);
		int32 level = 0;
		EXPECT_EQ(current.FindInt32("test/level", &level), B_OK);
		EXPECT_EQ(level, 9);
	}
	// A new instance (the next run of the program) reads what was saved.
	TranslatorSettings again("SettingsTest2", kSettings, 2);
	EXPECT_EQ(again.Snapshot(), (std::vector<int32>{9, 1}));
	unlink(path.c_str());
}
