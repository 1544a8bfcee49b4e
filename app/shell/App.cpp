/*
 * Starts the main window and relays messages to it. The constructor sets the program's folder and
 * name, then creates the window and keeps a messenger to it. Forwards decides which messages go
 * on; files named as arguments are sent as kOpenFiles, and opened refs go on as they came.
 */
#include "App.h"

#include "AppGlobals.h"
#include "MessageCodes.h"
#include "Window.h"

#include <PrefsStorage.h>

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <Roster.h>

#include <cstring>
#include <string>

App::App() : BApplication(kAppSignature)
{
	app_info info;
	if (GetAppInfo(&info) == B_OK) {
		BEntry entry(&info.ref);
		BPath path;
		if (entry.GetPath(&path) == B_OK) {
			strNEWcpy(&gAppLeaf, path.Leaf());
			strNEWcpy(&gAppPath, path.Path());
			// Cuts off the leaf and keeps the slash: "/boot/apps/quernix" has 18 characters and
			// its leaf 7, so the NUL goes to index 11 and "/boot/apps/" remains.
			gAppPath[strlen(path.Path()) - strlen(path.Leaf())] = '\0';
		}
	}
	if (gAppPath == nullptr)
		strNEWcpy(&gAppPath, "./");
	if (gAppLeaf == nullptr)
		strNEWcpy(&gAppLeaf, "quernix");
	fWindow = new Window(BRect(0, 0, 730, 415));
	fWindowMessenger = BMessenger(fWindow);
}

App::~App() = default;

bool App::Forwards(uint32 what)
{
	// These are values from MessageCodes.h; 149, for example, is kPrefsWindowClosed. A further
	// code sent to the application must be added here to reach the window.
	if ((what >= 131 && what <= 133) || what == 139 || what == 140 || what == 144 ||
	    (what >= 146 && what <= 149) || what == 163 || what == 169 || what == 170 || what == 177 ||
	    (what >= 183 && what <= 187))
		return true;
	return what == B_PASTE;
}

void App::MessageReceived(BMessage* message)
{
	if (Forwards(message->what)) {
		fWindowMessenger.SendMessage(message);
		return;
	}
	if (message->what == B_QUIT_REQUESTED) {
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	BApplication::MessageReceived(message);
}

void App::ArgvReceived(int32 argc, char** argv)
{
	BMessage open(kOpenFiles);
	bool found = false;
	// A second start hands over its arguments with the folder they are relative to.
	const char* cwd = nullptr;
	if (CurrentMessage() != nullptr)
		CurrentMessage()->FindString("cwd", &cwd);
	for (int32 i = 1; i < argc; i++) {
		std::string path = argv[i];
		// With cwd "/boot/home", "a.png" becomes "/boot/home/a.png"; absolute arguments stay
		// unchanged.
		if (cwd != nullptr && *cwd == '/' && !path.empty() && path[0] != '/')
			path = std::string(cwd) + "/" + path;
		entry_ref ref;
		if (get_ref_for_path(path.c_str(), &ref) != B_OK)
			continue;
		// A path that resolves but names nothing is not an argument to open.
		if (!BEntry(&ref).Exists())
			continue;
		open.AddRef("refs", &ref);
		found = true;
	}
	if (found)
		fWindowMessenger.SendMessage(&open);
}

void App::RefsReceived(BMessage* message)
{
	fWindowMessenger.SendMessage(message);
}
