/*
 * Opens addresses in the user's web browser and answers questions about the running application.
 * The Launch overloads differ only in where they take the addresses from; for the browser's
 * signature they gather them in a vector, which is checked as a whole before one process is
 * spawned per address. Other signatures start nothing and only yield an error code. The roster
 * knows no application but this one.
 */
#include <Roster.h>

#include <Application.h>
#include <List.h>
#include <Message.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const BRoster kRoster;

bool IsBrowser(const char* signature)
{
	return strcasecmp(signature, B_WEB_BROWSER_SIGNATURE) == 0;
}

bool HasPrefix(const std::string& text, const char* prefix)
{
	return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

// Only addresses a browser opens for the user, nothing that could pass for an option or
// smuggle a second line.
bool IsOpenableAddress(const std::string& address)
{
	// The unsigned type matters: bytes from 0x80 up, as in UTF-8 text, would be negative in a
	// signed char and be refused as control characters.
	for (unsigned char c : address) {
		if (c < 0x20 || c == 0x7f)
			return false;
	}
	return (HasPrefix(address, "http://") && address.size() > 7) ||
	       (HasPrefix(address, "https://") && address.size() > 8) ||
	       (HasPrefix(address, "mailto:") && address.size() > 7) ||
	       (HasPrefix(address, "file:") && address.size() > 5);
}

// The browser's argument vector for one address: the first command of $BROWSER, split into
// words, with "%s" standing for the address; otherwise xdg-open.
std::vector<std::string> BrowserCommand(const std::string& address)
{
	std::vector<std::string> words;
	const char* browser = getenv("BROWSER");
	if (browser != nullptr) {
		// With BROWSER set to "view --tab %s:other", this keeps "view --tab %s", which splits into
		// three words. An unset or blank variable gives no words and leads to xdg-open.
		std::string first(browser, strcspn(browser, ":"));
		std::string word;
		bool inWord = false;
		for (char c : first) {
			if (isspace((unsigned char)c)) {
				if (inWord)
					words.push_back(word);
				word.clear();
				inWord = false;
			} else {
				word += c;
				inWord = true;
			}
		}
		if (inWord)
			words.push_back(word);
	}
	if (words.empty())
		words.push_back("xdg-open");

	// The address goes in after the splitting, so one with spaces stays a single argument. Word 0,
	// the program, is left alone.
	bool placed = false;
	for (size_t i = 1; i < words.size(); i++) {
		size_t at;
		while ((at = words[i].find("%s")) != std::string::npos) {
			words[i].replace(at, 2, address);
			placed = true;
		}
	}
	// With BROWSER set to "view", the result is "view" followed by the address.
	if (!placed)
		words.push_back(address);
	return words;
}

status_t Spawn(const std::vector<std::string>& words, team_id* team)
{
	// The pointers refer to the strings in words, which must stay unchanged until the spawn
	// returns. No shell is involved, so characters such as & or ; in an address have no special
	// meaning.
	std::vector<char*> argv;
	for (const std::string& word : words)
		argv.push_back(const_cast<char*>(word.c_str()));
	argv.push_back(nullptr);
	pid_t pid;
	if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
		return B_LAUNCH_FAILED;
	if (team != nullptr)
		*team = (team_id)pid;
	// Not waited for, but reaped when it ends so that no zombie stays behind.
	std::thread([pid] {
		int status;
		// Waits for this pid only, leaving the program's other children alone, and repeats when a
		// signal interrupts it.
		while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
		}
	}).detach();
	return B_OK;
}

status_t OpenAddresses(const std::vector<std::string>& addresses, team_id* team)
{
	if (addresses.empty())
		return B_BAD_VALUE;
	// All addresses are checked before the first spawn, so one bad entry means that nothing opens.
	for (const std::string& address : addresses) {
		if (!IsOpenableAddress(address))
			return B_BAD_VALUE;
	}
	// A spawn failure stops the loop, but browsers already started stay open. With three
	// addresses, team ends up with the third process's id.
	for (const std::string& address : addresses) {
		status_t status = Spawn(BrowserCommand(address), team);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

void CollectAddresses(const BMessage* message, std::vector<std::string>* addresses)
{
	const char* address;
	// Stops at the first index without a string. The text is copied, so the list does not depend
	// on the message's storage.
	for (int32 i = 0; message->FindString("be:url", i, &address) == B_OK; i++)
		addresses->push_back(address);
}

// Launches of anything but the browser.
status_t CheckOther(const char* mimeType)
{
	if (mimeType == nullptr)
		return B_BAD_VALUE;
	// The application cannot start a second instance of itself, hence a code of its own; other
	// signatures count as failed launches.
	if (be_app != nullptr && strcasecmp(mimeType, be_app->Signature()) == 0)
		return B_ALREADY_RUNNING;
	return B_LAUNCH_FAILED;
}

} // namespace

const BRoster* be_roster = &kRoster;

status_t BRoster::Launch(const char* mimeType, BMessage* initialMessage, team_id* appTeam) const
{
	if (mimeType == nullptr || !IsBrowser(mimeType))
		return CheckOther(mimeType);
	// A browser launch needs an address: with no message, or none in it, OpenAddresses returns
	// B_BAD_VALUE.
	std::vector<std::string> addresses;
	if (initialMessage != nullptr)
		CollectAddresses(initialMessage, &addresses);
	return OpenAddresses(addresses, appTeam);
}

status_t BRoster::Launch(const char* mimeType, BList* messageList, team_id* appTeam) const
{
	if (mimeType == nullptr || !IsBrowser(mimeType))
		return CheckOther(mimeType);
	std::vector<std::string> addresses;
	// A null list counts as empty, and null entries are skipped.
	for (int32 i = 0; messageList != nullptr && i < messageList->CountItems(); i++) {
		const BMessage* message = static_cast<const BMessage*>(messageList->ItemAt(i));
		if (message != nullptr)
			CollectAddresses(message, &addresses);
	}
	return OpenAddresses(addresses, appTeam);
}

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* args,
                         team_id* appTeam) const
{
	if (mimeType == nullptr || !IsBrowser(mimeType))
		return CheckOther(mimeType);
	// The arguments are taken as addresses, not as browser options: "--help" makes the launch fail
	// with B_BAD_VALUE.
	std::vector<std::string> addresses;
	for (int i = 0; i < argc && args != nullptr; i++) {
		if (args[i] != nullptr)
			addresses.push_back(args[i]);
	}
	return OpenAddresses(addresses, appTeam);
}

bool BRoster::IsRunning(const char* signature) const
{
	return signature != nullptr && be_app != nullptr &&
	       strcasecmp(signature, be_app->Signature()) == 0;
}

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == nullptr || info == nullptr)
		return B_BAD_VALUE;
	// B_ERROR means that the application is not running, as opposed to B_BAD_VALUE for a null
	// argument.
	if (!IsRunning(signature))
		return B_ERROR;
	return be_app->GetAppInfo(info);
}

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	// Only this process's own id is known; another team's is reported as a bad value.
	if (be_app == nullptr || team != (team_id)getpid())
		return B_BAD_VALUE;
	return be_app->GetAppInfo(info);
}
