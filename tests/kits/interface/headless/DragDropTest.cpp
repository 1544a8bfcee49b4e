// Drag and drop: a drag between two of our windows with its reply, and what the display delivers
// for files and colours dropped from other programs.
#include "../window/TestWindow.h"

#include <Path.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The tests simulate pointer input and drops on a headless screen and check what reaches two
// windows side by side. In a full drag, the source view starts it on mouse down, the target view
// receives the drop and asks for a type, and the handler here logs that request and replies with
// data. The reply comes back to the target view as an ordinary message. Each hop runs in a
// window's own thread, so tests wait for the windows to go idle in that order before they check
// the log and the record of the drop.
class ReplyCatcher : public BHandler {
public:
	explicit ReplyCatcher(EventLog* log) : BHandler("catcher"), fLog(log) {}
	void MessageReceived(BMessage* message) override
	{
		Event e;
		e.view = "catcher";
		e.hook = "MessageReceived";
		e.what = message->what;
		e.bytes = message->GetString("be:types", "");
		fLog->Add(e);
		// The drag's source answers what the drop target asks for.
		if (message->what == B_COPY_TARGET) {
			BMessage data(B_MIME_DATA);
			data.AddString("type", e.bytes.c_str());
			message->SendReply(&data);
		}
	}

private:
	EventLog* fLog;
};

// Filled by the target view's message hook. The count includes the answer to a request as well as
// drops, and the paths add up over several drops, while the other fields keep the latest value.
struct Dropped {
	uint32 what = 0;
	bool wasDropped = false;
	BPoint point;
	std::string payload;
	std::vector<std::string> paths;
	const void* color = nullptr;
	ssize_t colorSize = 0;
	rgb_color rgb = {};
	int count = 0;
	uint32 answer = 0; // the last message that was not a drop
};

// Window "source" at (100, 100), window "target" at (400, 100), each with one view that fills
// it and records what is dropped on it.
struct TwoWindows {
	EventLog log;
	LogWindow* source;
	LogWindow* target;
	LogView* from;
	LogView* to;
	ReplyCatcher* catcher;
	Dropped dropped;

	// Builds and shows both windows, waits until they are idle and then clears the log, so a test
	// sees only the events it causes itself.
	TwoWindows()
	{
		source = new LogWindow(&log, BRect(100, 100, 299, 199), "source");
		target = new LogWindow(&log, BRect(400, 100, 599, 199), "target");
		from = new LogView(&log, BRect(0, 0, 199, 99), "from");
		to = new LogView(&log, BRect(0, 0, 199, 99), "to");
		source->AddChild(from);
		target->AddChild(to);
		catcher = new ReplyCatcher(&log);
		source->AddHandler(catcher);
		// Runs in the target window's thread and writes to this object, so tests read the record
		// only after waiting for that window.
		to->onMessage = [this](BMessage* message) {
			dropped.count++;
			// The answer to the request below arrives here too. It was not dropped, so only its
			// code is kept and it does not start another request.
			if (!message->WasDropped()) {
				dropped.answer = message->what;
				return;
			}
			dropped.what = message->what;
			dropped.wasDropped = message->WasDropped();
			dropped.point = message->DropPoint();
			dropped.payload = message->GetString("payload", "");
			entry_ref ref;
			// Refs are stored by index from 0, so the first index that fails ends the list.
			for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
				dropped.paths.push_back(BPath(&ref).Path());
			rgb_color* color = nullptr;
			if (message->FindData("RGBColor", B_RGB_COLOR_TYPE, (const void**)&color,
			                      &dropped.colorSize) == B_OK)
				dropped.rgb = *color;
			// Only the tests' own drags have a source that can answer; files and colours from
			// outside are just recorded.
			if (message->what == 'DRAG') {
				// Ask the source for one of the offered types, as a drop target does.
				BMessage request(B_COPY_TARGET);
				request.AddString("be:types", "image/png");
				// Naming the view as reply handler brings the data back to this same hook.
				message->SendReply(&request, to);
			}
		};
		sourceMessenger = BMessenger(source);
		targetMessenger = BMessenger(target);
		source->Show();
		target->Show();
		WaitIdle(source);
		WaitIdle(target);
		log.Clear();
	}
	~TwoWindows()
	{
		// LockTarget fails if the window is already gone, so its pointer is not used then. Quit
		// needs the lock and ends the window.
		if (sourceMessenger.LockTarget()) {
			// The handler is deleted below, so the window must let go of it first.
			source->RemoveHandler(catcher);
			source->Quit();
		}
		if (targetMessenger.LockTarget())
			target->Quit();
		delete catcher;
	}

	BMessenger sourceMessenger;
	BMessenger targetMessenger;
};

// Makes an empty file, or empties an existing one. The path is returned even if the file could not
// be opened.
std::string MakeFile(const char* folder, const char* name)
{
	std::string path = std::string(folder) + "/" + name;
	FILE* file = fopen(path.c_str(), "w");
	if (file != nullptr)
		fclose(file);
	return path;
}

} // namespace

TEST(DragDrop, DragBetweenWindowsDropsAndNegotiatesWithTheReplyHandler)
{
	TwoWindows t;
	// Starts the drag from inside the mouse down hook, with the button still held. Replies to the
	// drag are directed to the catcher.
	t.from->onMouseDown = [&](BPoint where) {
		BMessage drag('DRAG');
		drag.AddString("payload", "a picture");
		t.from->DragMessage(&drag, BRect(where.x - 5, where.y - 5, where.x + 5, where.y + 5),
		                    t.catcher);
	};
	HeadlessScreen::MovePointer(BPoint(150, 150));
	HeadlessScreen::Press();
	WaitIdle(t.source);
	// The gap runs from x 300 to 399. Passing through it makes the next move a fresh entry into
	// the target.
	HeadlessScreen::MovePointer(BPoint(300, 150)); // between the windows
	HeadlessScreen::MovePointer(BPoint(450, 130));
	HeadlessScreen::MovePointer(BPoint(460, 140));
	WaitIdle(t.source);
	WaitIdle(t.target);
	std::vector<Event> over = t.log.Of("to", "MouseMoved");
	// Only the moves to (450, 130) and (460, 140) are over the target. Its corner is at (400,
	// 100), so the second is (60, 40) in the view.
	ASSERT_EQ(over.size(), 2u);
	EXPECT_TRUE(over[0].withDrag);
	EXPECT_EQ(over[0].transit, (uint32)B_ENTERED_VIEW);
	EXPECT_EQ(over[1].where, BPoint(60, 40));

	HeadlessScreen::Release();
	WaitIdle(t.source);
	WaitIdle(t.target);
	// The drop leads to a request at the source and that to data at the target, so each window is
	// waited for once more, in this order.
	WaitIdle(t.source); // the request
	WaitIdle(t.target); // the data
	// The drop itself and the answer to the request.
	EXPECT_EQ(t.dropped.count, 2);
	EXPECT_EQ(t.dropped.what, (uint32)'DRAG');
	EXPECT_TRUE(t.dropped.wasDropped);
	EXPECT_EQ(t.dropped.point, BPoint(460, 140)) << "screen coordinates";
	EXPECT_EQ(t.dropped.payload, "a picture");
	std::vector<Event> requests = t.log.Of("catcher", "MessageReceived");
	ASSERT_EQ(requests.size(), 1u);
	EXPECT_EQ(requests[0].what, (uint32)B_COPY_TARGET) << "at the drag's reply handler";
	EXPECT_EQ(requests[0].bytes, "image/png");
	EXPECT_EQ(t.dropped.answer, (uint32)B_MIME_DATA) << "the answer reached the drop target";

	// The drag is over: a new press and release drops nothing.
	t.from->onMouseDown = nullptr;
	// The same path as before, now with no hook to start a drag, so the count has to stay at 2.
	HeadlessScreen::MovePointer(BPoint(150, 150));
	HeadlessScreen::Press();
	HeadlessScreen::MovePointer(BPoint(450, 130));
	HeadlessScreen::Release();
	WaitIdle(t.source);
	WaitIdle(t.target);
	EXPECT_EQ(t.dropped.count, 2);
}

TEST(DragDrop, ADragReleasedOverNoWindowDropsNothing)
{
	TwoWindows t;
	t.from->onMouseDown = [&](BPoint where) {
		BMessage drag('DRAG');
		t.from->DragMessage(&drag, BRect(where, where), t.catcher);
	};
	HeadlessScreen::MovePointer(BPoint(150, 150));
	HeadlessScreen::Press();
	WaitIdle(t.source); // the drag starts only while the button is still down
	// Enters the target first, so there is something to leave when the pointer moves off.
	HeadlessScreen::MovePointer(BPoint(450, 130));
	HeadlessScreen::MovePointer(BPoint(700, 500)); // off every window
	HeadlessScreen::Release();
	WaitIdle(t.source);
	WaitIdle(t.target);
	EXPECT_EQ(t.dropped.count, 0);
	std::vector<Event> over = t.log.Of("to", "MouseMoved");
	ASSERT_FALSE(over.empty());
	EXPECT_EQ(over.back().transit, (uint32)B_EXITED_VIEW) << "the target saw the drag leave";
	EXPECT_TRUE(t.log.Of("catcher", "MessageReceived").empty());
}

TEST(DragDrop, DroppedFilesArriveAsRefsWithTheDropPoint)
{
	TwoWindows t;
	std::string folderName = ScratchTemplate("quernix-drop");
	// mkdtemp writes the final name into this buffer, so it needs writable memory, and folderName
	// must live as long as the pointer is used.
	char* folder = folderName.data();
	ASSERT_NE(mkdtemp(folder), nullptr);
	std::string a = MakeFile(folder, "a.png");
	std::string b = MakeFile(folder, "b c.jpg");

	// The missing file stands between the two real ones, which shows that the list goes on after
	// it.
	HeadlessScreen::DropFiles(BPoint(500, 150), {a, std::string(folder) + "/missing.png", b});
	WaitIdle(t.target);
	EXPECT_EQ(t.dropped.what, (uint32)B_SIMPLE_DATA);
	EXPECT_TRUE(t.dropped.wasDropped);
	EXPECT_EQ(t.dropped.point, BPoint(500, 150));
	EXPECT_EQ(t.dropped.paths, (std::vector<std::string>{a, b})) << "the missing file is left out";

	// Nothing that exists: no message at all.
	HeadlessScreen::DropFiles(BPoint(500, 150), {std::string(folder) + "/gone"});
	WaitIdle(t.target);
	// Still the one message from the first drop.
	EXPECT_EQ(t.dropped.count, 1);

	// rmdir removes only an empty folder, so the files go first.
	unlink(a.c_str());
	unlink(b.c_str());
	rmdir(folder);
}

TEST(DragDrop, DroppedColourArrivesAsPasteWithRgbColor)
{
	TwoWindows t;
	HeadlessScreen::DropColor(BPoint(420, 110), make_color(12, 34, 56, 255));
	WaitIdle(t.target);
	EXPECT_EQ(t.dropped.what, (uint32)B_PASTE);
	EXPECT_TRUE(t.dropped.wasDropped);
	EXPECT_EQ(t.dropped.point, BPoint(420, 110));
	// One byte for each of red, green, blue and alpha.
	EXPECT_EQ(t.dropped.colorSize, 4);
	EXPECT_EQ(t.dropped.rgb, make_color(12, 34, 56, 255));
}
