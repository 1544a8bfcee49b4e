// Opening addresses in the user's browser through a fake $BROWSER that records its arguments.
#include <AppDefs.h>
#include <Application.h>
#include <List.h>
#include <Message.h>
#include <Roster.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Each run of the fake browser leaves one file in the folder: its arguments, NUL-terminated.
// With RELEASE set it first waits (up to ten seconds) for that file to appear.
const char* kScript = R"(#!/bin/sh
if [ -n "$FAKE_BROWSER_RELEASE" ]; then
	n=0
	while [ ! -e "$FAKE_BROWSER_RELEASE" ]; do
		n=$((n + 1))
		[ $n -gt 200 ] && exit 1
		sleep 0.05
	done
fi
out="$FAKE_BROWSER_DIR/run.$$"
for a in "$@"; do printf '%s\0' "$a"; done > "$out.tmp" && mv "$out.tmp" "$out"
)";

// Fixture whose SetUp builds a temporary folder with the fake browser, a link to it and a folder
// for its records, then points $BROWSER at the link. A test launches through be_roster and calls
// Runs to read back what the script received. The script is a separate process, so the fixture
// steers it through environment variables and learns of it through files.
class RosterTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// A writable array is needed because mkdtemp replaces the X's in place. If it fails, the
		// ASSERT leaves SetUp before paths are built from the name.
		char folder[] = "/tmp/quernix-roster-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fFolder = folder;
		fRuns = fFolder + "/runs";
		mkdir(fRuns.c_str(), 0755);
		fScript = fFolder + "/fake browser";
		// The temporary stream is destroyed at the end of this statement, so the script is flushed
		// and closed before it is made executable and run.
		std::ofstream(fScript) << kScript;
		chmod(fScript.c_str(), 0755);
		setenv("FAKE_BROWSER_DIR", fRuns.c_str(), 1);
		// With an inherited release path the script would wait for that file, and after ten
		// seconds exit without leaving a record.
		unsetenv("FAKE_BROWSER_RELEASE");
		// The script's path has a space: the first word of $BROWSER cannot hold it, so it
		// is reached through a link without one.
		fLink = fFolder + "/browser";
		symlink(fScript.c_str(), fLink.c_str());
		setenv("BROWSER", fLink.c_str(), 1);
	}

	void TearDown() override
	{
		unsetenv("BROWSER");
		unsetenv("FAKE_BROWSER_RELEASE");
		// The quotes cover the folder name; the script, the link and the records lie below it and
		// go with it.
		std::string command = "rm -rf '" + fFolder + "'";
		(void)system(command.c_str());
	}

	// The argument vectors of the runs so far, waiting up to five seconds for count of them.
	std::vector<std::vector<std::string>> Runs(size_t count)
	{
		std::vector<std::vector<std::string>> runs;
		for (int attempt = 0; attempt < 500; attempt++) {
			// Each pass reads the folder from the start, so runs found by an earlier pass would
			// otherwise be counted twice.
			runs.clear();
			DIR* dir = opendir(fRuns.c_str());
			while (struct dirent* entry = readdir(dir)) {
				std::string name = entry->d_name;
				// rfind with position 0 is a prefix test. The script writes to a ".tmp" name and
				// renames it when complete, so skipping those names keeps half-written records
				// out.
				if (name.rfind("run.", 0) != 0 || name.find(".tmp") != std::string::npos)
					continue;
				std::ifstream in(fRuns + "/" + name, std::ios::binary);
				std::vector<std::string> arguments;
				std::string argument;
				// Splitting at NUL keeps spaces and newlines inside an argument. The NUL after the
				// last argument ends it and adds no empty one.
				while (std::getline(in, argument, '\0'))
					arguments.push_back(argument);
				// A run without arguments adds an empty vector, so it still counts as a run.
				runs.push_back(arguments);
			}
			closedir(dir);
			// A count of 0 is met on the first pass, so Runs(0) returns without waiting. After a
			// timeout the runs found so far are returned, so callers check the size themselves.
			if (runs.size() >= count)
				break;
			snooze(10000);
		}
		return runs;
	}

	std::string fFolder;
	std::string fRuns;
	std::string fScript;
	std::string fLink;
};

BMessage OpenRequest(const char* address)
{
	// A caller can add further "be:url" strings to the returned message to ask for several
	// addresses.
	BMessage message('NPOP');
	message.AddString("be:url", address);
	return message;
}

} // namespace

TEST_F(RosterTest, AddressArrivesAsOneArgument)
{
	// The address mixes a space, quotes, a pipe, a star and three ways to run a command. If a
	// shell parsed it, the argument would arrive split or changed, or a touch would leave a file
	// behind.
	const char* address =
	    "https://example.com/a b;touch pwned$(touch pwned2)`touch pwned3`&x='y'|z\"q*";
	BMessage request = OpenRequest(address);
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(B_WEB_BROWSER_SIGNATURE, &request, &team), B_OK);
	EXPECT_GT(team, 0);
	auto runs = Runs(1);
	ASSERT_EQ(runs.size(), 1u);
	EXPECT_EQ(runs[0], std::vector<std::string>({address}));
	// The touch commands use relative names, so their files would appear in the current directory,
	// where access looks for them.
	for (const char* name : {"pwned", "pwned2", "pwned3"})
		EXPECT_NE(access(name, F_OK), 0) << name;
}

TEST_F(RosterTest, BrowserCommandWithPlaceholder)
{
	// The colon separates two commands, and %s marks the place of the address in the first. Both
	// runs are expected to come from the first; the fixture makes no "second-browser".
	std::string browser = fLink + " --new-tab %s:second-browser";
	setenv("BROWSER", browser.c_str(), 1);
	// Two addresses mean two runs with one address each, so every run has two arguments: the
	// option and the address.
	const char* args[] = {"file:///usr/share/doc/index.html", "mailto:someone@example.com"};
	ASSERT_EQ(be_roster->Launch("Application/X-Vnd.Be-NPOS", 2, args), B_OK);
	auto runs = Runs(2);
	ASSERT_EQ(runs.size(), 2u);
	std::vector<std::string> seen;
	for (auto& run : runs) {
		ASSERT_EQ(run.size(), 2u);
		EXPECT_EQ(run[0], "--new-tab");
		seen.push_back(run[1]);
	}
	// The two processes may finish in either order and readdir promises none. Sorting puts "file:"
	// before "mailto:", which is the order of args.
	std::sort(seen.begin(), seen.end());
	EXPECT_EQ(seen, std::vector<std::string>({args[0], args[1]}));
}

TEST_F(RosterTest, DoesNotWaitForTheBrowser)
{
	// The file does not exist yet, so the script polls for it: 200 waits of 0.05 seconds, then
	// exit 1 without a record.
	std::string release = fFolder + "/release";
	setenv("FAKE_BROWSER_RELEASE", release.c_str(), 1);
	BMessage request = OpenRequest("http://example.com/");
	ASSERT_EQ(be_roster->Launch(B_WEB_BROWSER_SIGNATURE, &request), B_OK);
	// The browser is still waiting for the release; had Launch waited, it would have given up.
	std::ofstream(release) << "go";
	auto runs = Runs(1);
	ASSERT_EQ(runs.size(), 1u);
	EXPECT_EQ(runs[0], std::vector<std::string>({"http://example.com/"}));
}

TEST_F(RosterTest, RefusesWhatItCannotOpen)
{
	// Each case carries its own call, because the cases differ in the Launch overload and
	// arguments they use, not just in the address.
	struct {
		const char* what;
		status_t expected;
		std::function<status_t()> launch;
	} cases[] = {
	    {"script address", B_BAD_VALUE,
	     [] {
		     BMessage m = OpenRequest("javascript:alert(1)");
		     return be_roster->Launch(B_WEB_BROWSER_SIGNATURE, &m);
	     }},
	    {"option-like", B_BAD_VALUE,
	     [] {
		     // A browser would take a leading dash as an option instead of an address.
		     const char* args[] = {"--help"};
		     return be_roster->Launch(B_WEB_BROWSER_SIGNATURE, 1, args);
	     }},
	    {"other scheme", B_BAD_VALUE,
	     [] {
		     BMessage m = OpenRequest("ftp://example.com/file");
		     return be_roster->Launch(B_WEB_BROWSER_SIGNATURE, &m);
	     }},
	    {"scheme only", B_BAD_VALUE,
	     [] {
		     BMessage m = OpenRequest("http://");
		     return be_roster->Launch(B_WEB_BROWSER_SIGNATURE, &m);
	     }},
	    {"second line", B_BAD_VALUE,
	     [] {
		     BMessage m = OpenRequest("https://example.com/\nfile:///etc/passwd");
		     return be_roster->Launch(B_WEB_BROWSER_SIGNATURE, &m);
	     }},
	    {"one bad of two", B_BAD_VALUE,
	     [] {
		     // The first address is good. Finding no runs after the loop shows that one bad
		     // address stops the whole request, not just its own part.
		     BMessage m = OpenRequest("https://example.com/");
		     m.AddString("be:url", "data:text/html,x");
		     return be_roster->Launch(B_WEB_BROWSER_SIGNATURE, &m);
	     }},
	    {"no address", B_BAD_VALUE,
	     [] {
		     BMessage m('NPOP');
		     return be_roster->Launch(B_WEB_BROWSER_SIGNATURE, &m);
	     }},
	    {"no message", B_BAD_VALUE, [] { return be_roster->Launch(B_WEB_BROWSER_SIGNATURE); }},
	    {"unknown program", B_LAUNCH_FAILED,
	     [] {
		     BMessage m = OpenRequest("https://example.com/");
		     return be_roster->Launch("application/x-vnd.Nobody", &m);
	     }},
	    {"browser missing", B_LAUNCH_FAILED,
	     [] {
		     // This changes $BROWSER for whatever runs after it, so the case stays last; a later
		     // case would inherit the missing browser.
		     setenv("BROWSER", "/nonexistent/browser", 1);
		     BMessage m = OpenRequest("https://example.com/");
		     return be_roster->Launch(B_WEB_BROWSER_SIGNATURE, &m);
	     }},
	};
	for (const auto& test : cases)
		EXPECT_EQ(test.launch(), test.expected) << test.what;
	// Runs(0) does not wait, so a browser started by mistake gets 100 ms to leave its record
	// first.
	snooze(100000);
	EXPECT_TRUE(Runs(0).empty());

	// The application object is made only here, so the refusals above are checked without one in
	// this test. Launching its own signature must then report it as running.
	BApplication app("application/x-vnd.Quernix-roster-test");
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Quernix-roster-test"), B_ALREADY_RUNNING);
}

TEST_F(RosterTest, MessageListOpensEach)
{
	// BList stores bare pointers, so both messages must outlive the Launch call.
	BMessage first = OpenRequest("https://example.com/1");
	BMessage second = OpenRequest("https://example.com/2");
	BList list;
	list.AddItem(&first);
	list.AddItem(&second);
	ASSERT_EQ(be_roster->Launch(B_WEB_BROWSER_SIGNATURE, &list), B_OK);
	EXPECT_EQ(Runs(2).size(), 2u);
}
