// The real program on the headless screen: each test starts the application (which builds the
// main window with its settings, filters and formats) in a thread of its own, drives the window
// through its messages and the screen's pointer, and quits it at the end.
#pragma once

#include "../../support/TempFolders.h"
#include "../../support/WaitUntil.h"

#include "App.h"
#include "FilterListView.h"
#include "ImageListScrollView.h"
#include "ImageListView.h"
#include "InputGlobals.h"
#include "MessageCodes.h"
#include "View.h"
#include "Window.h"

#include <ConversionGlobals.h>
#include <PrefsStorage.h>
#include <SettingsFile.h>

#include <Alert.h>
#include <AppDefs.h>
#include <Entry.h>
#include <File.h>
#include <ListItem.h>
#include <Message.h>
#include <Messenger.h>
#include <NodeInfo.h>
#include <OS.h>
#include <Path.h>
#include <TextView.h>
#include <backend/headless/HeadlessScreen.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace harness {

inline std::string SettingsFolder()
{
	return SettingsFile::Folder();
}

inline void RemoveTree(const std::string& path)
{
	std::string command = "rm -rf '" + path + "'";
	if (system(command.c_str()) != 0)
		ADD_FAILURE() << "could not remove " << path;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary);
	out << bytes;
}

inline std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A small binary PPM picture of one colour, which the file type service knows as an image.
inline void WritePicture(const std::string& path, int width, int height, uint8 r, uint8 g, uint8 b)
{
	std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
	for (int i = 0; i < width * height; i++) {
		bytes.push_back((char)r);
		bytes.push_back((char)g);
		bytes.push_back((char)b);
	}
	WriteFile(path, bytes);
}

class MainWindowTest : public ::testing::Test {
protected:
	// Starts the program as on a first run, with no settings; Restart keeps them.
	void SetUp() override
	{
		RemoveTree(SettingsFolder());
		Start();
	}
	void TearDown() override { Quit(); }

	void Start()
	{
		std::promise<App*> started;
		std::future<App*> ready = started.get_future();
		fAppThread = std::thread([&started] {
			App* app = new App();
			started.set_value(app);
			app->Run();
			delete app;
		});
		fApp = ready.get();
		fWindow = fApp->MainWindow();
		fView = fWindow->MainView();
		fMessenger = BMessenger(fWindow);
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fWindow));
		// The first move may snap the window; let it settle.
		snooze(300000);
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fWindow));
	}

	// Closes the main window as its close box does; the program saves and quits.
	void Quit()
	{
		if (!fAppThread.joinable())
			return;
		WaitReadersDone();
		if (fMessenger.IsValid())
			fMessenger.SendMessage(B_QUIT_REQUESTED);
		fAppThread.join();
		fApp = nullptr;
		fWindow = nullptr;
		fView = nullptr;
	}

	void Restart()
	{
		Quit();
		Start();
	}

	void Post(uint32 what) { Post(BMessage(what)); }
	void Post(BMessage message)
	{
		ASSERT_EQ(fMessenger.SendMessage(&message), B_OK);
		Idle();
	}
	// The window and the application are through with what was sent: notices that go from the
	// window through the application and back (a filter selected, say) included.
	void Idle()
	{
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fWindow));
		BMessage ping('ping');
		BMessage reply;
		ASSERT_EQ(BMessenger(fApp).SendMessage(&ping, &reply, 5000000, 5000000), B_OK);
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fWindow));
	}

	// Runs work with the main window locked.
	void Locked(const std::function<void()>& work)
	{
		ASSERT_TRUE(fWindow->Lock());
		work();
		fWindow->Unlock();
	}

	// Until no reader runs: a reader holds the drop semaphore to its last step.
	void WaitReadersDone()
	{
		EXPECT_TRUE(WaitUntil([] { return !gDirDropInProgress; }));
		if (gDropSemaphore >= 0 &&
		    acquire_sem_etc(gDropSemaphore, 1, B_RELATIVE_TIMEOUT, 10000000) == B_OK)
			release_sem(gDropSemaphore);
		if (fWindow != nullptr && fMessenger.IsValid())
			HeadlessScreen::WaitForIdle(fWindow);
	}

	// The image list's paths, in list order.
	std::vector<std::string> Paths()
	{
		std::vector<std::string> paths;
		Locked([&] {
			ImageListView* list = fView->ImageList();
			for (int32 i = 0; i < list->CountItems(); i++)
				paths.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
		});
		return paths;
	}

	void SetPaths(const std::vector<std::string>& paths)
	{
		Locked([&] {
			ImageListView* list = fView->ImageList();
			while (!list->IsEmpty())
				delete list->RemoveItem(list->CountItems() - 1);
			list->AddPaths(paths);
		});
	}

	std::vector<std::string> Texts(BListView* list)
	{
		std::vector<std::string> texts;
		Locked([&] {
			for (int32 i = 0; i < list->CountItems(); i++)
				texts.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
		});
		return texts;
	}

	// Adds files as the open panel does, and waits for the reader.
	void Open(const std::vector<std::string>& paths, uint32 what = kImagesChosen)
	{
		BMessage open(what);
		for (const std::string& path : paths) {
			entry_ref ref;
			if (get_ref_for_path(path.c_str(), &ref) == B_OK)
				open.AddRef("refs", &ref);
		}
		Post(open);
		// The window has started the reader by now: wait for that thread to end.
		thread_id reader = what == kFilterListChosen ? gFilterListThreadID.load()
		                                             : gDropThreadID.load();
		thread_info info;
		EXPECT_TRUE(WaitUntil([&] { return get_thread_info(reader, &info) != B_OK; }));
		WaitReadersDone();
	}

	// The screen point of a point in the main view.
	BPoint OnScreen(BPoint viewPoint)
	{
		BPoint screen;
		Locked([&] { screen = fView->ConvertToScreen(viewPoint); });
		return screen;
	}

	// The alert windows on screen, with their texts.
	std::vector<std::string> AlertTexts()
	{
		std::vector<std::string> texts;
		for (int32 i = 0; i < BWindow::CountWindows(); i++) {
			auto* alert = dynamic_cast<BAlert*>(BWindow::WindowAt(i));
			if (alert != nullptr && alert->Lock()) {
				texts.push_back(alert->TextView()->Text());
				alert->Unlock();
			}
		}
		return texts;
	}

	void CloseAlerts()
	{
		for (int32 i = BWindow::CountWindows() - 1; i >= 0; i--) {
			auto* alert = dynamic_cast<BAlert*>(BWindow::WindowAt(i));
			if (alert != nullptr && alert->Lock())
				alert->Quit();
		}
	}

	App* fApp = nullptr;
	Window* fWindow = nullptr;
	View* fView = nullptr;
	BMessenger fMessenger;
	std::thread fAppThread;
};

} // namespace harness
