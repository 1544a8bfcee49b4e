// Knows the running application and launches others.
//
// Launch knows one program: the web browser, "application/x-vnd.Be-NPOS". Given a message with
// "be:url" strings (the browser's 'NPOP' request), or arguments that are addresses, it opens
// each address in the user's browser: the first command of $BROWSER when that is set (its
// words are split on white space; "%s" in a word is replaced by the address, else the address
// is added as the last argument), otherwise xdg-open. The program is started with an argument
// vector, never through a shell, and is not waited for. Only http, https, mailto and file
// addresses are opened (B_BAD_VALUE otherwise). The application's own signature gives
// B_ALREADY_RUNNING; any other signature, or a browser that cannot be started, B_LAUNCH_FAILED.
#pragma once

#include <EntryRef.h>
#include <Messenger.h>
#include <OS.h>
#include <SupportDefs.h>

class BList;
class BMessage;

// The storage kit's value (StorageDefs.h): app_info must have one size whichever header came first.
#ifndef B_MIME_TYPE_LENGTH
#define B_MIME_TYPE_LENGTH 240
#endif

// app_info::flags
enum {
	B_SINGLE_LAUNCH = 0x0,
	B_MULTIPLE_LAUNCH = 0x1,
	B_EXCLUSIVE_LAUNCH = 0x2,
	B_LAUNCH_MASK = 0x3,
	B_BACKGROUND_APP = 0x4,
	B_ARGV_ONLY = 0x8,
};

struct app_info {
	thread_id thread = -1;
	team_id team = -1;
	int32 port = -1;
	uint32 flags = 0;
	entry_ref ref; // the running program's own file
	char signature[B_MIME_TYPE_LENGTH] = {};
};

#define B_WEB_BROWSER_SIGNATURE "application/x-vnd.Be-NPOS"

class BRoster {
public:
	BRoster() = default;

	status_t Launch(const char* mimeType, BMessage* initialMessage = nullptr,
	                team_id* appTeam = nullptr) const;
	status_t Launch(const char* mimeType, BList* messageList, team_id* appTeam = nullptr) const;
	status_t Launch(const char* mimeType, int argc, const char* const* args,
	                team_id* appTeam = nullptr) const;

	bool IsRunning(const char* signature) const;
	status_t GetAppInfo(const char* signature, app_info* info) const;
	status_t GetRunningAppInfo(team_id team, app_info* info) const;
};

extern const BRoster* be_roster;
