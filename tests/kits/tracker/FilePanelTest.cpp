// The file panel on the headless screen: the listing of a folder made here, moving between
// folders, choosing by click, double click and buttons, and the messages the target gets.
#include "../storage/TempFolder.h"

#include "PoseItem.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Button.h>
#include <Entry.h>
#include <FilePanel.h>
#include <ListView.h>
#include <Looper.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <OS.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>
#include <backend/headless/HeadlessScreen.h>

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

// Keeps what the panel sends, in a thread of its own.
class Sink : public BLooper {
public:
	Sink() : BLooper("panel target") {}

	// Runs in the looper's thread while the test reads from its own, hence the lock. The message
	// is copied because the looper deletes the original after dispatching it.
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(*message);
		fChanged.notify_all();
	}

	// Returns at once if such a message has already come, otherwise waits up to the timeout in
	// microseconds, three seconds by default. The message stays in the store, so a test that waits
	// for the same code twice must call Clear() in between or the old message will satisfy the
	// second wait.
	bool WaitFor(uint32 what, bigtime_t timeout = 3000000)
	{
		std::unique_lock<std::mutex> lock(fLock);
		return fChanged.wait_for(lock, std::chrono::microseconds(timeout), [&] {
			for (const BMessage& m : fMessages)
				if (m.what == what)
					return true;
			return false;
		});
	}

	// Returns a copy, so the caller can look through it without the lock while more messages
	// arrive.
	std::vector<BMessage> All()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fMessages;
	}

	void Clear()
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.clear();
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<BMessage> fMessages;
};

// A failed lookup is recorded but does not stop the test; the caller then goes on with an unset
// ref.
entry_ref RefFor(const std::string& path)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
	return ref;
}

// FindRef fails at the first index past the last ref, which ends the loop. The names keep the
// order they have in the message.
std::vector<std::string> Names(const BMessage& message, const char* field)
{
	std::vector<std::string> names;
	entry_ref ref;
	for (int32 i = 0; message.FindRef(field, i, &ref) == B_OK; i++)
		names.push_back(ref.name);
	return names;
}

// Rounds down to a whole pixel: edges at 10 and 21 have their middle at 15.5, which becomes 15.
BPoint Middle(BRect r)
{
	return BPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
}

// The modifiers are set before the press and cleared after the release, so they do not leak into
// the next click. Nothing here waits for the window to react; that is left to the caller.
void ClickAt(BPoint screen, int32 clicks = 1, uint32 modifiers = 0)
{
	HeadlessScreen::SetModifiers(modifiers);
	HeadlessScreen::MovePointer(screen);
	HeadlessScreen::Press(B_PRIMARY_MOUSE_BUTTON, clicks);
	HeadlessScreen::Release(B_PRIMARY_MOUSE_BUTTON);
	HeadlessScreen::SetModifiers(0);
}

// The alert shown last, once it is on screen.
BAlert* WaitForAlert()
{
	// Up to 300 rounds with 10 ms between them, about three seconds, because the alert is opened
	// by another thread at a time the test cannot know.
	for (int i = 0; i < 300; i++) {
		for (int32 w = 0; w < BWindow::CountWindows(); w++) {
			BAlert* alert = dynamic_cast<BAlert*>(BWindow::WindowAt(w));
			if (alert == nullptr || !alert->Lock())
				continue;
			// Visibility is read under the alert's lock, and the lock is given back before waiting
			// for idle: the alert's own thread needs it to finish its work, so holding on to it
			// would stall the wait.
			bool shown = !alert->IsHidden();
			alert->Unlock();
			if (shown && HeadlessScreen::WaitForIdle(alert))
				return alert;
		}
		snooze(10000);
	}
	return nullptr;
}

// The text is copied into a string while the alert is locked, so the result stays valid after the
// alert has closed. An alert without a text view gives an empty string.
std::string AlertText(BAlert* alert)
{
	BMessenger(alert).LockTarget();
	std::string text = alert->TextView() != nullptr ? alert->TextView()->Text() : "";
	alert->Unlock();
	return text;
}

// Finds the button's place on screen under the lock, then unlocks before clicking so that the
// alert's thread can handle the click. From there on only the messenger is used, because the alert
// deletes itself when it closes and the pointer is then dead. Callers must not touch the alert
// after this returns.
void PressAlertButton(BAlert* alert, int32 index)
{
	BMessenger messenger(alert);
	ASSERT_TRUE(messenger.LockTarget());
	BButton* button = alert->ButtonAt(index);
	BRect frame = button->ConvertToScreen(button->Bounds());
	alert->Unlock();
	ClickAt(Middle(frame));
	// The alert goes once it has reported the button.
	for (int i = 0; i < 300 && messenger.IsValid(); i++)
		snooze(10000);
}

} // namespace

// A folder of three files and two folders, with sizes and dates out of name order.
class FilePanelTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(HeadlessScreen::IsRunning());
		// Made with new because a looper deletes itself when it quits; TearDown() must therefore
		// not delete it.
		sink = new Sink();
		sink->Run();
		target = BMessenger(sink);
		struct File {
			const char* name;
			size_t size;
			time_t modified;
		};
		// Each column gives a different order: by name A, b, c; by size b (10), c (300), A (2000);
		// by date c, A, b. A test can thus tell from the rows alone which column is sorted.
		const File files[] = {
		    {"A.txt", 2000, 2000000000}, {"b.png", 10, 2100000000}, {"c.jpg", 300, 1900000000}};
		for (const File& file : files) {
			std::string path = folder.Write(file.name, std::string(file.size, 'x'));
			// Sets access and modification time. It has to come after the write, which would stamp
			// the file with the present time.
			struct utimbuf times = {file.modified, file.modified};
			utime(path.c_str(), &times);
		}
		// Nothing else creates "sub": writing a file into it has to make the folder as well.
		folder.Write("sub/inner.png", "png");
		mkdir((folder / "Zeta").c_str(), 0755);
		folderRef = RefFor(folder.Path());
	}

	// The panel goes first, while its target still exists. Quit() needs the looper locked and
	// destroys it, so no Unlock() follows. Clearing the modifiers again covers a test that stopped
	// halfway.
	void TearDown() override
	{
		HeadlessScreen::SetModifiers(0);
		panel.reset();
		if (sink->Lock())
			sink->Quit();
	}

	// Builds the panel but does not show it. Calling it again replaces the earlier panel: the new
	// one is constructed first, then the old one is deleted, so pointers to the old panel, its
	// window or its views are dead afterwards. The fixed false is the modal argument.
	BFilePanel* Make(file_panel_mode mode, uint32 flavors = 0, bool multiple = true,
	                 BMessage* message = nullptr, BRefFilter* filter = nullptr,
	                 bool hideWhenDone = true)
	{
		panel = std::make_unique<BFilePanel>(mode, &target, &folderRef, flavors, multiple, message,
		                                     filter, false, hideWhenDone);
		return panel.get();
	}

	void ShowPanel()
	{
		panel->Show();
		Idle();
	}

	// Input is handled in the window's thread, so a test must let that thread finish before it
	// looks at the result. The ASSERT leaves only this helper: the test itself runs on after a
	// failure.
	void Idle() { ASSERT_TRUE(HeadlessScreen::WaitForIdle(panel->Window())); }

	// Searches below the window's first view and returns null if no view has that name. The lock
	// covers only the search, so a caller that reads changing state from the view has to lock the
	// window again.
	BView* Child(const char* name)
	{
		BWindow* window = panel->Window();
		BMessenger(window).LockTarget();
		BView* view = window->ChildAt(0) != nullptr ? window->ChildAt(0)->FindView(name) : nullptr;
		window->Unlock();
		return view;
	}

	BListView* Poses() { return dynamic_cast<BListView*>(Child("PoseView")); }

	// The rows as the list shows them, top down.
	std::vector<std::string> Rows()
	{
		std::vector<std::string> rows;
		BListView* list = Poses();
		// The window's thread may refill the list at any time, so counting and reading the rows
		// happen under one lock.
		panel->Window()->Lock();
		for (int32 i = 0; i < list->CountItems(); i++)
			rows.push_back(dynamic_cast<BPrivate::PoseItem*>(list->ItemAt(i))->Entry().name);
		panel->Window()->Unlock();
		return rows;
	}

	// Turns the name into a row index, the index into a frame and the frame into a point on
	// screen, then clicks there. The row must be listed, otherwise the test records a failure and
	// nothing is clicked.
	void ClickRow(const char* name, int32 clicks = 1, uint32 modifiers = 0)
	{
		BListView* list = Poses();
		std::vector<std::string> rows = Rows();
		auto found = std::find(rows.begin(), rows.end(), name);
		ASSERT_NE(found, rows.end()) << name;
		panel->Window()->Lock();
		BRect frame = list->ConvertToScreen(list->ItemFrame(int32(found - rows.begin())));
		panel->Window()->Unlock();
		// A double click is sent as real hardware would send it: first a press counted as 1, then
		// one counted as 2. The first press therefore also selects the row.
		ClickAt(Middle(frame), 1, modifiers);
		if (clicks > 1)
			ClickAt(Middle(frame), clicks, modifiers);
		Idle();
	}

	// A negative x in the offset, the default, means the middle of the view. Any other offset
	// counts from its top left corner: with the view at (100, 50), an offset of (260, 5) clicks at
	// (360, 55).
	void ClickView(const char* name, BPoint offset = BPoint(-1, -1))
	{
		BView* view = Child(name);
		ASSERT_NE(view, nullptr) << name;
		panel->Window()->Lock();
		BRect bounds = view->ConvertToScreen(view->Bounds());
		panel->Window()->Unlock();
		ClickAt(offset.x < 0 ? Middle(bounds) : bounds.LeftTop() + offset);
		Idle();
	}

	std::string Directory()
	{
		entry_ref ref;
		panel->GetPanelDirectory(&ref);
		BEntry entry(&ref);
		return entry.PathString();
	}

	// Nothing reaches the target for a while.
	bool NothingSent()
	{
		// Waits 150 ms to give a stray message time to arrive. Everything since the last Clear()
		// counts, so a test that has already received something must clear the sink before asking.
		snooze(150000);
		return sink->All().empty();
	}

	// Declared first and so destroyed last: the folder on disk is still there while the other
	// members go.
	TempFolder folder;
	Sink* sink = nullptr;
	BMessenger target;
	entry_ref folderRef;
	std::unique_ptr<BFilePanel> panel;
};

TEST_F(FilePanelTest, ListsFoldersFirstAndSortsByTheClickedColumn)
{
	Make(B_OPEN_PANEL);
	ShowPanel();
	// Case is ignored in the order. By plain character codes "Zeta" would come before "sub", since
	// capitals sort before small letters.
	EXPECT_EQ(Rows(), (std::vector<std::string>{"sub", "Zeta", "A.txt", "b.png", "c.jpg"}));
	auto* count = dynamic_cast<BStringView*>(Child("CountVw"));
	ASSERT_NE(count, nullptr);
	EXPECT_STREQ(count->Text(), "5 items");

	// Each click on a title; a second click on the same one turns the order round. Folders
	// stay first throughout.
	struct Case {
		float x; // inside the title view
		std::vector<std::string> rows;
	};
	// The clicks build on one another in the same panel, so their order matters. The first at 260
	// sorts by size, upwards; the second turns that round, the two folders included. The one at
	// 340 sorts by date, with c.jpg the oldest, and the one at 20 goes back to names, upwards
	// again.
	const Case cases[] = {
	    {260, {"sub", "Zeta", "b.png", "c.jpg", "A.txt"}},
	    {260, {"Zeta", "sub", "A.txt", "c.jpg", "b.png"}},
	    {340, {"sub", "Zeta", "c.jpg", "A.txt", "b.png"}},
	    {20, {"sub", "Zeta", "A.txt", "b.png", "c.jpg"}},
	};
	for (const Case& c : cases) {
		ClickView("TitleView", BPoint(c.x, 5));
		EXPECT_EQ(Rows(), c.rows) << "after a click at " << c.x;
	}

	// What the size column says of a file and of a folder.
	BPrivate::PanelEntry file;
	// 2000 bytes are 1.95 times 1024, shown with one decimal as 2.0. Below 1024 the bytes are
	// given as they are, and a folder shows a dash whatever its size field holds.
	file.size = 2000;
	EXPECT_EQ(BPrivate::PoseItem::SizeText(file), "2.0 KiB");
	file.size = 10;
	EXPECT_EQ(BPrivate::PoseItem::SizeText(file), "10 bytes");
	file.isFolder = true;
	EXPECT_EQ(BPrivate::PoseItem::SizeText(file), "-");
}

TEST_F(FilePanelTest, NamesSortWithTheirNumbersAsNumbers)
{
	// Compared character by character, img10 would come before img9. As numbers, 010 equals 10, so
	// img010b.png and img10.png are decided by what follows, and the dot sorts before the b. Img2
	// shows that case does not matter here either.
	for (const char* name : {"img10.png", "img9.png", "Img2.png", "img010b.png", "img1.png"})
		folder.Write(std::string("sub/") + name, "x");
	Make(B_OPEN_PANEL);
	panel->SetPanelDirectory((folder / "sub").c_str());
	ShowPanel();
	EXPECT_EQ(Rows(), (std::vector<std::string>{"img1.png", "Img2.png", "img9.png", "img10.png",
	                                            "img010b.png", "inner.png"}));
}

TEST_F(FilePanelTest, AFileMadeWhileShownJoinsTheListAndTheSelectionStays)
{
	Make(B_OPEN_PANEL);
	ShowPanel();
	ClickRow("c.jpg");
	// The panel is not told about the file; it has to notice the change in the folder by itself.
	folder.Write("new.png", "x");
	bool listed = false;
	// The news of the file reaches the panel at some later moment, so the rows are polled for
	// about three seconds instead of being read once.
	for (int i = 0; i < 300 && !listed; i++) {
		std::vector<std::string> rows = Rows();
		listed = std::find(rows.begin(), rows.end(), "new.png") != rows.end();
		if (!listed)
			snooze(10000);
	}
	EXPECT_TRUE(listed);
	entry_ref selected;
	// Rewind() starts the walk through the selection over. The second call below must find nothing
	// more, which shows that c.jpg is the only entry selected.
	panel->Rewind();
	ASSERT_EQ(panel->GetNextSelectedRef(&selected), B_OK);
	EXPECT_STREQ(selected.name, "c.jpg");
	EXPECT_EQ(panel->GetNextSelectedRef(&selected), B_ENTRY_NOT_FOUND);
}

TEST_F(FilePanelTest, MovesIntoAFolderAndBackByDoubleClickParentButtonAndPathMenu)
{
	Make(B_OPEN_PANEL);
	ShowPanel();
	ClickRow("sub", 2);
	EXPECT_EQ(Directory(), folder / "sub");
	EXPECT_EQ(Rows(), std::vector<std::string>{"inner.png"});
	// Opening a folder is a move, not a choice, so the target hears nothing.
	EXPECT_TRUE(NothingSent());

	ClickView("parent button");
	EXPECT_EQ(Directory(), folder.Path());
	EXPECT_EQ(Rows().size(), 5u);
	// Coming back up selects the folder just left.
	entry_ref selected;
	panel->Rewind();
	ASSERT_EQ(panel->GetNextSelectedRef(&selected), B_OK);
	EXPECT_STREQ(selected.name, "sub");

	// The path menu lists the folder first, then its parents.
	panel->SetPanelDirectory((folder / "sub").c_str());
	auto* field = dynamic_cast<BMenuField*>(Child("DirMenuField"));
	ASSERT_NE(field, nullptr);
	panel->Window()->Lock();
	BMenu* menu = field->Menu();
	ASSERT_GE(menu->CountItems(), 3);
	EXPECT_STREQ(menu->ItemAt(0)->Label(), "sub");
	EXPECT_TRUE(menu->ItemAt(0)->IsMarked());
	// The label is the last part of the path, what follows the final slash: "/tmp/abc" would give
	// "abc".
	EXPECT_EQ(menu->ItemAt(1)->Label(), folder.Path().substr(folder.Path().rfind('/') + 1));
	EXPECT_STREQ(menu->ItemAt(menu->CountItems() - 1)->Label(), "/");
	// Invoked while the window is locked; the result is checked only after the unlock and Idle(),
	// once the window's thread has been able to act on it.
	menu->ItemAt(1)->Invoke();
	panel->Window()->Unlock();
	Idle();
	EXPECT_EQ(Directory(), folder.Path());
}

TEST_F(FilePanelTest, DoubleClickOnAFileSendsItsRefAndHides)
{
	struct Case {
		BMessage* message;
		uint32 expected;
	};
	// Without a message of its own the panel sends B_REFS_RECEIVED; with one, it sends that
	// message's code with the refs added.
	const Case cases[] = {{nullptr, B_REFS_RECEIVED}, {new BMessage(183), 183}};
	for (const Case& c : cases) {
		sink->Clear();
		Make(B_OPEN_PANEL, B_FILE_NODE | B_SYMLINK_NODE, true, c.message);
		delete c.message; // the panel keeps a copy
		ShowPanel();
		ClickRow("b.png", 2);
		ASSERT_TRUE(sink->WaitFor(c.expected));
		std::vector<BMessage> sent = sink->All();
		// The two presses of the double click must lead to one message, not two.
		ASSERT_EQ(sent.size(), 1u);
		EXPECT_EQ(Names(sent[0], "refs"), std::vector<std::string>{"b.png"});
		entry_ref ref;
		sent[0].FindRef("refs", &ref);
		EXPECT_EQ(ref, RefFor(folder / "b.png"));
		// Make() asks for hiding after a choice unless told otherwise.
		EXPECT_FALSE(panel->IsShowing());
	}
}

TEST_F(FilePanelTest, ShiftClickChoosesSeveralOnlyWhenAllowed)
{
	struct Case {
		bool multiple;
		std::vector<std::string> chosen;
	};
	// A shift click extends the selection from the first click to the second, so b.png between
	// them is taken as well. A panel for single choice keeps only the row clicked last.
	const Case cases[] = {{true, {"A.txt", "b.png", "c.jpg"}}, {false, {"c.jpg"}}};
	for (const Case& c : cases) {
		sink->Clear();
		Make(B_OPEN_PANEL, 0, c.multiple);
		ShowPanel();
		ClickRow("A.txt");
		ClickRow("c.jpg", 1, B_SHIFT_KEY);
		std::vector<std::string> walked;
		entry_ref ref;
		// The selection is read in two ways, by walking it and from the refs in the message, and
		// both must give the same names in the same order.
		panel->Rewind();
		while (panel->GetNextSelectedRef(&ref) == B_OK)
			walked.push_back(ref.name);
		EXPECT_EQ(walked, c.chosen);
		ClickView("default button");
		ASSERT_TRUE(sink->WaitFor(B_REFS_RECEIVED));
		EXPECT_EQ(Names(sink->All()[0], "refs"), c.chosen);
	}
}

namespace {

// Hides the text files and remembers what it was told of the others.
class NoText : public BRefFilter {
public:
	// Returning true keeps the entry in the list and false hides it. Every call is noted before
	// the decision, so hidden entries are recorded too.
	bool Filter(const entry_ref* ref, BNode* node, struct stat* st, const char* type) override
	{
		seen.push_back(std::string(ref->name) + " " + type);
		if (node->InitCheck() != B_OK)
			badNodes++;
		if (std::string(ref->name) == "A.txt")
			sizeOfA = st->st_size;
		std::string name = ref->name;
		// The length is tested first because size() is unsigned: for "sub", 3 - 4 would wrap to a
		// huge position and compare() would throw. For "A.txt" the comparison starts at 1, matches
		// ".txt" and yields false.
		return name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0;
	}

	std::vector<std::string> seen;
	int badNodes = 0;
	// Stays -1 until the filter is asked about A.txt, so an entry that was never offered cannot
	// pass for an empty file.
	off_t sizeOfA = -1;
};

} // namespace

TEST_F(FilePanelTest, RefFilterHidesEntries)
{
	NoText filter;
	Make(B_OPEN_PANEL, 0, true, nullptr, &filter);
	ShowPanel();
	EXPECT_EQ(Rows(), (std::vector<std::string>{"sub", "Zeta", "b.png", "c.jpg"}));
	EXPECT_EQ(filter.badNodes, 0);
	EXPECT_EQ(filter.sizeOfA, 2000);
	EXPECT_NE(
	    std::find(filter.seen.begin(), filter.seen.end(), "sub application/x-vnd.Be-directory"),
	    filter.seen.end());
	EXPECT_EQ(panel->RefFilter(), &filter);

	// Removing the filter must bring A.txt back by the time the call returns, as the rows are read
	// without a wait. It also detaches the filter before this local object goes, since the panel
	// lives on until TearDown().
	panel->SetRefFilter(nullptr);
	EXPECT_EQ(Rows().size(), 5u);
}

TEST_F(FilePanelTest, FolderPanelChoosesTheShownOrTheSelectedFolder)
{
	symlink((folder / "sub").c_str(), (folder / "link to sub").c_str());
	BMessage chosen(177);
	// Folders and links are allowed here, files are not, and only one entry may be chosen.
	Make(B_OPEN_PANEL, B_DIRECTORY_NODE | B_SYMLINK_NODE, false, &chosen);
	ShowPanel();

	// Nothing selected: the folder shown.
	ClickView("default button");
	ASSERT_TRUE(sink->WaitFor(177));
	entry_ref ref;
	ASSERT_EQ(sink->All()[0].FindRef("refs", &ref), B_OK);
	EXPECT_EQ(ref, folderRef);

	// A selected folder, or a link to one, is chosen rather than opened.
	for (const char* name : {"Zeta", "link to sub"}) {
		sink->Clear();
		// The previous choice hid the panel, so each round has to show it again before it can
		// click.
		ShowPanel();
		ClickRow(name);
		ClickView("default button");
		ASSERT_TRUE(sink->WaitFor(177));
		EXPECT_EQ(Names(sink->All()[0], "refs"), std::vector<std::string>{name});
	}

	// A file cannot be chosen here; a double click on a folder still opens it.
	sink->Clear();
	ShowPanel();
	ClickRow("b.png");
	auto* open = dynamic_cast<BButton*>(Child("default button"));
	panel->Window()->Lock();
	// A plain file matches neither of the allowed flavours, so selecting it leaves the button
	// disabled.
	EXPECT_FALSE(open->IsEnabled());
	panel->Window()->Unlock();
	ClickRow("link to sub", 2);
	// The panel reports the folder the link leads to, not the path of the link.
	EXPECT_EQ(Directory(), folder / "sub");
	EXPECT_TRUE(NothingSent());
	EXPECT_TRUE(panel->IsShowing());
}

TEST_F(FilePanelTest, FilePanelOpensASelectedFolderInsteadOfChoosingIt)
{
	// Only files may be chosen here, so the default button enters the selected folder, where a
	// panel that allows folders would send it.
	Make(B_OPEN_PANEL, B_FILE_NODE);
	ShowPanel();
	ClickRow("Zeta");
	ClickView("default button");
	EXPECT_EQ(Directory(), folder / "Zeta");
	EXPECT_TRUE(NothingSent());
}

TEST_F(FilePanelTest, SaveSendsDirectoryAndTheTypedNameOnEnter)
{
	BMessage save(186);
	Make(B_SAVE_PANEL, 0, false, &save);
	ShowPanel();
	ClickView("text view", BPoint(60, 8));
	HeadlessScreen::TypeText("out.qxil");
	// The key is passed as a string, so its character needs a closing zero.
	char enter[2] = {B_ENTER, 0};
	HeadlessScreen::TypeKey(enter);
	Idle();
	ASSERT_TRUE(sink->WaitFor(186));
	BMessage sent = sink->All()[0];
	entry_ref directory;
	// The message carries the folder as a ref and the name as a string, because the file to be
	// saved need not exist yet.
	ASSERT_EQ(sent.FindRef("directory", &directory), B_OK);
	EXPECT_EQ(directory, folderRef);
	const char* name = nullptr;
	ASSERT_EQ(sent.FindString("name", &name), B_OK);
	EXPECT_STREQ(name, "out.qxil");
	EXPECT_FALSE(panel->IsShowing());

	// The default message, and a name set by the program.
	sink->Clear();
	// With no message set, the panel goes back to sending B_SAVE_REQUESTED.
	panel->SetMessage(nullptr);
	panel->SetSaveText("other.qxil");
	ShowPanel();
	ClickView("default button");
	ASSERT_TRUE(sink->WaitFor(B_SAVE_REQUESTED));
	EXPECT_STREQ(sink->All()[0].GetString("name", ""), "other.qxil");

	// Shown again with a name, the field has the focus and the name is selected: typing
	// replaces it.
	sink->Clear();
	panel->SetSaveText("old name.qxil");
	ShowPanel();
	// Typed without clicking into the field first. If the old name were not selected, the new text
	// would be added to it instead of taking its place.
	HeadlessScreen::TypeText("new.qxil");
	HeadlessScreen::TypeKey(enter);
	ASSERT_TRUE(sink->WaitFor(B_SAVE_REQUESTED));
	EXPECT_STREQ(sink->All()[0].GetString("name", ""), "new.qxil");
}

TEST_F(FilePanelTest, SaveRefusesNamesThatLeaveTheFolder)
{
	Make(B_SAVE_PANEL);
	ShowPanel();
	// The first two names would put the file somewhere other than the shown folder; the last two
	// name folders, not files.
	for (const char* name : {"../escape.png", "sub/inner.png", "..", "."}) {
		SCOPED_TRACE(name);
		panel->SetSaveText(name);
		ClickView("default button");
		BAlert* alert = WaitForAlert();
		ASSERT_NE(alert, nullptr);
		// Names with a slash must get an alert that quotes the slash, even "../escape.png", which
		// has the dots as well. The two names made of dots alone must get one that quotes the
		// double dot.
		EXPECT_NE(AlertText(alert).find(
		              std::string(name).find('/') != std::string::npos ? "\"/\"" : "\"..\""),
		          std::string::npos);
		PressAlertButton(alert, 0);
		EXPECT_TRUE(NothingSent());
		EXPECT_TRUE(panel->IsShowing());
		EXPECT_EQ(Directory(), folder.Path());
	}
}

TEST_F(FilePanelTest, SavingOverAnExistingFileAsksFirst)
{
	Make(B_SAVE_PANEL);
	ShowPanel();
	// Picking a file in the list offers its name.
	ClickRow("b.png");
	auto* name = dynamic_cast<BTextControl*>(Child("text view"));
	panel->Window()->Lock();
	EXPECT_STREQ(name->Text(), "b.png");
	panel->Window()->Unlock();

	ClickView("default button");
	BAlert* alert = WaitForAlert();
	ASSERT_NE(alert, nullptr);
	EXPECT_NE(AlertText(alert).find("b.png"), std::string::npos);
	// Cancelling only dismisses the question: the panel and the name in its field stay, so the
	// next click on the default button asks again.
	PressAlertButton(alert, 0); // Cancel
	EXPECT_TRUE(NothingSent());
	EXPECT_TRUE(panel->IsShowing());

	ClickView("default button");
	alert = WaitForAlert();
	ASSERT_NE(alert, nullptr);
	PressAlertButton(alert, 1); // Replace
	ASSERT_TRUE(sink->WaitFor(B_SAVE_REQUESTED));
	EXPECT_STREQ(sink->All()[0].GetString("name", ""), "b.png");

	// A folder's name opens the folder instead.
	sink->Clear();
	// Saving has hidden the panel, so it is shown again. The name is set after that, so showing
	// the panel cannot change it.
	ShowPanel();
	panel->SetSaveText("sub");
	ClickView("default button");
	EXPECT_EQ(Directory(), folder / "sub");
	EXPECT_TRUE(NothingSent());
}

TEST_F(FilePanelTest, CancelClosingAndEscapeSendCancelWithTheOldCode)
{
	enum Way { kCancelButton, kCloseButton, kEscape };
	for (Way way : {kCancelButton, kCloseButton, kEscape}) {
		SCOPED_TRACE(way);
		sink->Clear();
		BMessage message(185);
		// The last argument asks the panel to stay open after a choice, so any hiding seen below
		// is due to the cancelling itself.
		Make(B_OPEN_PANEL, 0, true, &message, nullptr, false);
		ShowPanel();
		if (way == kCloseButton)
			HeadlessScreen::RequestClose(panel->Window());
		else if (way == kEscape) {
			char escape[2] = {B_ESCAPE, 0};
			HeadlessScreen::TypeKey(escape);
		} else
			ClickView("cancel button");
		ASSERT_TRUE(sink->WaitFor(B_CANCEL));
		std::vector<BMessage> sent = sink->All();
		// Each of the three ways sends a single message. Its code is B_CANCEL, and the code the
		// program had set, 185, travels in "old_what".
		ASSERT_EQ(sent.size(), 1u);
		EXPECT_EQ(sent[0].GetInt32("old_what", 0), 185);
		// Cancelling hides even a panel that stays after a choice; the window lives on.
		for (int i = 0; i < 100 && panel->IsShowing(); i++)
			snooze(10000);
		EXPECT_FALSE(panel->IsShowing());
		// A request to close must only hide the window; destroying it would leave the panel
		// nothing to show next time.
		EXPECT_NE(panel->Window(), nullptr);
	}
}

namespace {

// A panel whose hooks keep count and that keeps its messages instead of sending them.
class CountingPanel : public BFilePanel {
public:
	CountingPanel(BMessenger* target, const entry_ref* directory)
	    : BFilePanel(B_OPEN_PANEL, target, directory)
	{
	}
	void SelectionChanged() override { selections++; }
	void WasHidden() override { hidden++; }
	// The base class is not called, so the target receives nothing. The message is copied because
	// it belongs to the caller.
	void SendMessage(const BMessenger*, BMessage* message) override { kept.push_back(*message); }

	// The counters are atomic because hooks may run in the window's thread while the test reads
	// from its own.
	std::atomic<int> selections{0};
	std::atomic<int> hidden{0};
	std::vector<BMessage> kept; // read after the window is idle
};

} // namespace

TEST_F(FilePanelTest, HooksSeeSelectionHidingAndEveryMessage)
{
	// The fixture's pointer owns the panel; this one only gives access to the counters, which
	// BFilePanel does not have.
	auto* counting = new CountingPanel(&target, &folderRef);
	panel.reset(counting);
	ShowPanel();
	ClickRow("A.txt");
	ClickRow("b.png");
	// Going from A.txt to b.png counts as one change, not as one for losing the old row and
	// another for gaining the new.
	EXPECT_EQ(counting->selections, 2);
	ClickView("default button");
	EXPECT_EQ(counting->hidden, 1);
	ASSERT_EQ(counting->kept.size(), 1u);
	EXPECT_EQ(Names(counting->kept[0], "refs"), std::vector<std::string>{"b.png"});
	EXPECT_TRUE(NothingSent());
}

// The program rearranges the save panel's own controls to add a format menu: it finds them by
// name in the window's first view, moves them, and sizes the window for its Settings button.
TEST_F(FilePanelTest, SavePanelControlsCanBeFoundAndRearrangedByName)
{
	Make(B_SAVE_PANEL);
	BWindow* window = panel->Window();
	// Held over the whole rearrangement, so the window's thread cannot lay out or draw a
	// half-moved state.
	ASSERT_TRUE(window->Lock());
	BView* background = window->ChildAt(0);
	ASSERT_NE(background, nullptr);
	const char* names[] = {"PoseView",   "cancel button", "default button", "HScrollBar",
	                       "VScrollBar", "CountVw",       "text view"};
	for (const char* name : names)
		EXPECT_NE(background->FindView(name), nullptr) << name;
	// A failed EXPECT does not stop the test, and the lines below use the views without a null
	// check. The lock must be given back before leaving, or the window's thread could not go on
	// and TearDown() might hang.
	if (HasFailure()) {
		window->Unlock();
		return;
	}
	BView* poses = background->FindView("PoseView");
	BView* cancel = background->FindView("cancel button");
	BView* save = background->FindView("default button");
	BView* hBar = background->FindView("HScrollBar");
	BView* vBar = background->FindView("VScrollBar");
	BView* count = background->FindView("CountVw");
	BView* text = background->FindView("text view");
	EXPECT_NE(dynamic_cast<BTextControl*>(text), nullptr);
	// The list loses 10 pixels at the bottom, the bar and buttons below it move up by 10 and the
	// name field moves down by 10. That opens 20 more pixels between bar and field for the format
	// menu.
	poses->ResizeBy(0, -10);
	for (BView* view : {cancel, save, hBar, count})
		view->MoveBy(0, -10);
	vBar->ResizeBy(0, -10);
	text->MoveBy(0, 10);

	// Frame() returns a copy, so only the rectangle changes and the button stays. The new one is
	// 75 wide and ends 10 to the left of the cancel button: with that button starting at 300, it
	// runs from 215 to 290.
	BRect settings = cancel->Frame();
	settings.right = settings.left - 10;
	settings.left = settings.right - 75;
	BRect format(text->Frame().left, hBar->Frame().bottom + 5, text->Frame().right,
	             hBar->Frame().bottom + 25);
	BRect bounds = window->Bounds();
	// The width from the left edge of the settings button to the window's right edge, plus a gap
	// of 10, plus everything up to the right end of the name field. In a narrower window the
	// button and the field would come too close.
	float minWidth = (bounds.right - settings.left) + 10 + text->Frame().right;

	// Everything still inside the window and clear of each other.
	for (BView* view : {poses, cancel, save, hBar, vBar, count, text})
		EXPECT_TRUE(bounds.Contains(view->Frame())) << view->Name();
	EXPECT_TRUE(bounds.Contains(format));
	EXPECT_FALSE(format.Intersects(text->Frame()));
	EXPECT_FALSE(format.Intersects(hBar->Frame()));
	EXPECT_FALSE(text->Frame().Intersects(settings));
	EXPECT_FALSE(poses->Frame().Intersects(hBar->Frame()));
	// Width() is right minus left, one less than the number of pixels across, hence the 1.
	EXPECT_LE(minWidth, bounds.Width() + 1);
	// List and vertical bar were shortened by the same amount and must still end on the same line.
	EXPECT_EQ(poses->Frame().bottom, vBar->Frame().bottom);
	// Must come before the next Make(), which deletes this panel and leaves window and all the
	// view pointers above dangling.
	window->Unlock();

	// An open panel has the same controls but no name field.
	Make(B_OPEN_PANEL);
	EXPECT_EQ(Child("text view"), nullptr);
	EXPECT_NE(Child("PoseView"), nullptr);
}

// When the application quits it asks every window, the panel's too, from its own thread; the
// panel object may be deleted only afterwards.
TEST_F(FilePanelTest, APanelOutlivesItsWindowWhenTheApplicationQuitsFirst)
{
	Make(B_OPEN_PANEL);
	ShowPanel();
	BWindow* window = panel->Window();
	ASSERT_TRUE(window->Lock());
	EXPECT_TRUE(window->QuitRequested());
	// Quit() needs the lock taken above and destroys the window, so there is no Unlock() and
	// window must not be used again.
	window->Quit();
	// Closing down with the application is not a cancel by the user, so no B_CANCEL is sent.
	EXPECT_TRUE(NothingSent());
	EXPECT_EQ(panel->Window(), nullptr);
	EXPECT_FALSE(panel->IsShowing());
	entry_ref ref;
	// From here on the panel has no window. Each call must cope with that: asking for the
	// selection reports B_NO_INIT, and showing or changing the folder simply returns.
	panel->Rewind();
	EXPECT_EQ(panel->GetNextSelectedRef(&ref), B_NO_INIT);
	panel->Show();
	panel->SetPanelDirectory((folder / "sub").c_str());
	// Deleted here rather than in TearDown(), whose own reset() then finds nothing to do, so a
	// fault in this step shows up within this test.
	panel.reset();
}
