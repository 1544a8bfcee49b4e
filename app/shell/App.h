// The application object: finds where the program lives, makes the main window and hands it the
// messages that belong to the main view.
#pragma once

#include <Application.h>
#include <Messenger.h>

class Window;

class App : public BApplication {
public:
	App();
	~App() override;

	void MessageReceived(BMessage* message) override;
	void ArgvReceived(int32 argc, char** argv) override;
	void RefsReceived(BMessage* message) override;

	Window* MainWindow() const { return fWindow; }

	// Whether the application hands a message with this code on to the main window.
	static bool Forwards(uint32 what);

private:
	Window* fWindow = nullptr;
	// The main window quits before the others: what they post on closing may come after it.
	BMessenger fWindowMessenger;
};
