// Text views and text controls: typing, the byte limit, wrapping and line geometry, styles,
// cut, copy and paste, undo, and when a text control invokes.
#include "Harness.h"

#include <AppDefs.h>
#include <Clipboard.h>
#include <Font.h>
#include <TextControl.h>
#include <TextView.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {
// The tests here drive text views and text controls in a window, through direct calls and through
// simulated keys and clicks, and compare text, byte offsets, line geometry, pixels and sent
// messages with exact expectations. Tests that need input call Show first and do their setup in a
// short scope that holds the window lock. The scope ends before Type, Key or Click, because the
// window's own thread needs that lock to handle the input. A final lock then covers the checks.
// Messages from text controls are collected by the sink set as their target.
constexpr uint32 kEntered = 'entr';
constexpr uint32 kModified = 'modi';
} // namespace

class TextTest : public ControlsTest {
protected:
	// The text rect is inclusive at both edges, so a textWidth of 120 gives 0 to 119, which is 120
	// pixels. The frame reaches further right than the text rect, so the view's own edge does not
	// narrow the lines. The view tree owns the result, so a test must not delete it.
	BTextView* AddTextView(float textWidth)
	{
		auto* text = new BTextView(BRect(10, 10, 10 + textWidth + 20, 200), "text",
		                           BRect(0, 0, textWidth - 1, 190), B_FOLLOW_NONE,
		                           B_WILL_DRAW | B_NAVIGABLE);
		top->AddChild(text);
		return text;
	}
};

TEST_F(TextTest, WordWrapBreaksAfterSpacesAndCountsLines)
{
	BFont font(be_plain_font);
	// A text rect exactly as wide as "alpha beta " wraps "alpha beta gamma" after "beta ".
	float width = std::ceil(font.StringWidth("alpha beta "));
	BTextView* text = AddTextView(width);
	BAutolockWindow lock(window);
	struct Case {
		const char* text;
		int32 lines;
		// For a text with one line this is the text length, since OffsetAt then asks for a line
		// past the last. A value of -1 skips the check, because the break inside a long word
		// depends on the glyph widths.
		int32 secondLineStart;
	} cases[] = {
	    {"alpha beta gamma", 2, 11},
	    {"alpha", 1, 5},
	    {"", 1, 0},
	    {"alpha\n", 2, 6}, // a final newline opens an empty last line
	    {"a\n\nb", 3, 2},
	    {"alphabetagamma", 2, -1}, // a word longer than the line breaks inside
	};
	for (const Case& c : cases) {
		text->SetText(c.text);
		EXPECT_EQ(text->CountLines(), c.lines) << '"' << c.text << '"';
		if (c.secondLineStart >= 0) {
			EXPECT_EQ(text->OffsetAt(1), c.secondLineStart) << '"' << c.text << '"';
		}
	}
	// Without wrapping just a newline ends a line, so this text stays on one line although it is
	// wider than the rect.
	text->SetWordWrap(false);
	text->SetText("alpha beta gamma delta");
	EXPECT_EQ(text->CountLines(), 1);
}

TEST_F(TextTest, LineGeometryAgreesWithItself)
{
	BTextView* text = AddTextView(120);
	BAutolockWindow lock(window);
	text->SetText("The first line wraps somewhere\nshort\n\nthe end of it all");
	int32 lines = text->CountLines();
	// The three newlines alone make four lines, so a fifth proves that a line also wrapped. The
	// assertion stops the test if the loop would not cover a wrapped line.
	ASSERT_GE(lines, 5);
	// Holds the height of the lines already visited, which is also the expected top of the current
	// one.
	float sum = 0;
	for (int32 line = 0; line < lines; line++) {
		int32 start = text->OffsetAt(line);
		EXPECT_EQ(text->LineAt(start), line);
		float height = 0;
		BPoint p = text->PointAt(start, &height);
		EXPECT_EQ(height, text->LineHeight(line));
		EXPECT_EQ(p.y, sum) << "line " << line << " starts below the ones before it";
		// Half a pixel right of the line start and halfway down the line must map back to the same
		// offset. This also holds for the empty line, which has no other offset to offer.
		EXPECT_EQ(text->OffsetAt(BPoint(p.x + 0.5f, p.y + height / 2)), start);
		EXPECT_EQ(text->LineAt(BPoint(1, p.y + height / 2)), line);
		sum += height;
	}
	EXPECT_EQ(text->TextHeight(0, lines - 1), sum);
	EXPECT_EQ(text->TextHeight(0, lines + 10), sum) << "clamped to the last line";
	// One past the last line gives the end of the text, and so does a point below all lines.
	EXPECT_EQ(text->OffsetAt(lines), text->TextLength());
	EXPECT_EQ(text->OffsetAt(BPoint(1, sum + 50)), text->TextLength());
}

TEST_F(TextTest, AlignmentMovesLinesWithinTheTextRect)
{
	BTextView* text = AddTextView(200);
	BAutolockWindow lock(window);
	text->SetText("abc");
	float width = text->LineWidth(0);
	EXPECT_EQ(text->PointAt(0).x, 0);
	text->SetAlignment(B_ALIGN_RIGHT);
	// The line has to end at the right edge of the 200 pixel text rect, so it starts its own width
	// before that.
	EXPECT_EQ(text->PointAt(0).x, 200 - width);
	text->SetAlignment(B_ALIGN_CENTER);
	// A centred line starts on a whole pixel: a width of 21 would leave 89.5 on each side and
	// start at 89.
	EXPECT_EQ(text->PointAt(0).x, std::floor((200 - width) / 2));
}

TEST_F(TextTest, StyledRunsKeepTheirFontsAcrossEdits)
{
	BTextView* text = AddTextView(300);
	BAutolockWindow lock(window);
	// Has to come before the styling, since a view that is not stylable gives its whole text one
	// style, as the end of this test shows.
	text->SetStylable(true);
	text->SetText("plain bold plain");
	BFont big(be_bold_font);
	big.SetSize(20);
	rgb_color red = {200, 0, 0, 255};
	// The end offset is exclusive: 6 to 10 covers the four letters of "bold". Offset 7 below is
	// inside the run and offset 11 is the first letter after the space.
	text->SetFontAndColor(6, 10, &big, B_FONT_ALL, &red);
	BFont font;
	rgb_color color;
	text->GetFontAndColor(7, &font, &color);
	EXPECT_EQ(font.Size(), 20);
	EXPECT_EQ(color, red);
	text->GetFontAndColor(11, &font, &color);
	EXPECT_EQ(font.Size(), be_plain_font->Size());
	EXPECT_GT(text->LineHeight(0), text->LineHeight(0) - 1);
	// The 20 point run sets the height of the whole line, so this is the value to compare with
	// once that run is deleted.
	float tall = text->LineHeight(0);
	text->Delete(0, 6); // "bold plain": the run moves with its text
	text->GetFontAndColor(0, &font, &color);
	EXPECT_EQ(font.Size(), 20);
	text->GetFontAndColor(5, &font, nullptr);
	EXPECT_EQ(font.Size(), be_plain_font->Size());
	// Removes just the four letters of the large run and leaves " plain" in the small font.
	text->Delete(0, 4);
	EXPECT_LT(text->LineHeight(0), tall) << "with the large run gone the line is lower";

	// Not stylable: a style change applies to the whole text.
	text->SetStylable(false);
	text->SetText("all of it");
	// The range names only "all", yet offset 7, in the last word, is expected to have the new size
	// too.
	text->SetFontAndColor(0, 3, &big);
	text->GetFontAndColor(7, &font, nullptr);
	EXPECT_EQ(font.Size(), 20);
}

TEST_F(TextTest, TypingInsertsAtTheCaretAndEditsWithKeys)
{
	BTextView* text = AddTextView(300);
	Show();
	{
		BAutolockWindow lock(window);
		text->MakeFocus(true);
		text->SetText("ac");
		// Puts the caret between the two letters, so "b" has to be inserted and not appended.
		text->Select(1, 1);
	}
	Type("b");
	// Key takes a string, so each key code is wrapped in a two-byte array with a terminating zero.
	char left[2] = {B_LEFT_ARROW, 0}, backspace[2] = {B_BACKSPACE, 0}, del[2] = {B_DELETE, 0},
	     end[2] = {B_END, 0};
	Key(end);
	Type("d");
	{
		BAutolockWindow lock(window);
		EXPECT_STREQ(text->Text(), "abcd");
	}
	// The caret is at 4 after "d". Two steps left with Shift select bytes 2 to 4, and Backspace
	// then removes the selection instead of a single character.
	Key(left, B_SHIFT_KEY);
	Key(left, B_SHIFT_KEY);
	Key(backspace);
	{
		BAutolockWindow lock(window);
		EXPECT_STREQ(text->Text(), "ab") << "shift-arrows selected the last two characters";
		text->Select(0, 0);
	}
	// Delete takes the character after the caret, so "ab" becomes "b" and the next typing goes in
	// front of it.
	Key(del);
	Type("é!");
	BAutolockWindow lock(window);
	EXPECT_STREQ(text->Text(), "é!b");
	int32 start, finish;
	text->GetSelection(&start, &finish);
	EXPECT_EQ(start, 3) << "the caret counts bytes, two for the accented letter";
}

TEST_F(TextTest, ReadOnlyTextIgnoresTypingButStaysSelectable)
{
	BTextView* text = AddTextView(300);
	{
		BAutolockWindow lock(window);
		text->SetText("none");
		text->MakeEditable(false);
		EXPECT_FALSE(text->Flags() & B_NAVIGABLE) << "only editable text takes Tab focus";
	}
	Show();
	Click(text, BPoint(3, 5), 2); // a double click selects the word
	// With the word selected, an accepted key would replace it and leave just "x".
	Type("x");
	BAutolockWindow lock(window);
	EXPECT_STREQ(text->Text(), "none");
	int32 start, finish;
	text->GetSelection(&start, &finish);
	EXPECT_EQ(start, 0);
	EXPECT_EQ(finish, 4);
}

TEST_F(TextTest, CutCopyPasteThroughTheClipboard)
{
	BTextView* text = AddTextView(300);
	BAutolockWindow lock(window);
	text->SetText("one two three");
	// Bytes 4 to 8 are "two " with its trailing space, which is why the pasted text below ends in
	// a space.
	text->Select(4, 8);
	text->Cut(be_clipboard);
	EXPECT_STREQ(text->Text(), "one three");
	text->Select(text->TextLength(), text->TextLength());
	text->Paste(be_clipboard);
	EXPECT_STREQ(text->Text(), "one threetwo ");
	text->Select(0, 3);
	text->Copy(be_clipboard);
	// Copy leaves the text as it is, but pasting over the selected "one" would only replace it
	// with itself. Moving the caret first makes the paste visible.
	text->Select(0, 0);
	text->Paste(be_clipboard);
	EXPECT_STREQ(text->Text(), "oneone threetwo ");

	// The clipboard has to stay locked while its data is read. FindData hands out a pointer into
	// the clipboard's message, so the bytes are copied to a string before Unlock.
	ASSERT_TRUE(be_clipboard->Lock());
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	EXPECT_EQ(std::string((const char*)data, (size_t)size), "one");
	be_clipboard->Unlock();

	// A read-only view copies but does not cut or paste.
	text->MakeEditable(false);
	text->Select(0, 3);
	text->Cut(be_clipboard);
	text->Paste(be_clipboard);
	EXPECT_STREQ(text->Text(), "oneone threetwo ");
}

TEST_F(TextTest, CommandKeysCutAndPaste)
{
	BTextView* text = AddTextView(300);
	Show();
	{
		BAutolockWindow lock(window);
		text->MakeFocus(true);
		text->SetText("drag me");
		// Selects "drag " with its space. The cut leaves "me", End puts the caret after it, and
		// the paste gives "medrag ".
		text->Select(0, 5);
	}
	Key("x", B_COMMAND_KEY);
	char end[2] = {B_END, 0};
	Key(end);
	Key("v", B_COMMAND_KEY);
	BAutolockWindow lock(window);
	EXPECT_STREQ(text->Text(), "medrag ");
}

TEST_F(TextTest, MaxBytesCutsTextAndStopsTyping)
{
	BTextView* text = AddTextView(300);
	Show();
	{
		BAutolockWindow lock(window);
		text->SetText("0123456789");
		// Lowering the limit shortens the text already there, from ten bytes to six. The view is
		// then full, so typing is refused even with the caret in the middle.
		text->SetMaxBytes(6);
		EXPECT_STREQ(text->Text(), "012345");
		text->MakeFocus(true);
		text->Select(2, 2);
	}
	Type("ab");
	{
		BAutolockWindow lock(window);
		EXPECT_STREQ(text->Text(), "012345");
		text->SetMaxBytes(8);
		text->Select(8, 8);
	}
	Type("xyé"); // the two-byte letter does not fit in the last byte left
	BAutolockWindow lock(window);
	EXPECT_STREQ(text->Text(), "012345xy");
	// The limit applies to SetText as well: of twelve letters the first eight stay.
	text->SetText("abcdefghijkl");
	EXPECT_STREQ(text->Text(), "abcdefgh");
}

TEST_F(TextTest, UndoRestoresTheTextBeforeTyping)
{
	BTextView* text = AddTextView(300);
	Show();
	{
		BAutolockWindow lock(window);
		text->SetDoesUndo(true);
		text->SetText("keep");
		text->MakeFocus(true);
	}
	// The six characters count as one undo step, since a single Undo below returns to "keep".
	Type(" typed");
	BAutolockWindow lock(window);
	EXPECT_STREQ(text->Text(), "keep typed");
	EXPECT_EQ(text->UndoState(nullptr), B_UNDO_TYPING);
	text->Undo(be_clipboard);
	EXPECT_STREQ(text->Text(), "keep");
	text->Undo(be_clipboard);
	EXPECT_STREQ(text->Text(), "keep typed") << "a second undo redoes";
}

TEST_F(TextTest, TextControlTypingModifiesAndEnterInvokes)
{
	auto* control = new BTextControl(BRect(7, 30, 280, 50), "outputPath", "Name (optional)", "",
	                                 new BMessage(kEntered));
	control->SetDivider(85);
	control->SetModificationMessage(new BMessage(kModified));
	// Seven letters are typed below against this limit of five, so the last two must neither
	// appear nor send a modification message.
	control->TextView()->SetMaxBytes(5);
	control->SetTarget(sink);
	top->AddChild(control);
	Show();
	// An x of 120 lies right of the divider at 85, so the click lands in the text part and not on
	// the label.
	Click(control, BPoint(120, 8));
	{
		BAutolockWindow lock(window);
		EXPECT_TRUE(control->TextView()->IsFocus());
	}
	Type("abcdefg");
	char enter[2] = {B_ENTER, 0};
	Key(enter);
	// Enter is pressed after the letters, so once its message is here the modification messages
	// can be counted.
	ASSERT_TRUE(sink->WaitFor(kEntered));
	EXPECT_EQ(sink->Count(kModified), 5u) << "one per accepted character";
	BAutolockWindow lock(window);
	EXPECT_STREQ(control->Text(), "abcde");
	EXPECT_EQ(control->Divider(), 85);
	EXPECT_EQ(control->TextView()->Frame().left, 85 + 3) << "the text starts right of the divider";
}

TEST_F(TextTest, TextControlInvokesOnFocusLossOnlyAfterAChange)
{
	auto* first =
	    new BTextControl(BRect(7, 30, 280, 50), "first", nullptr, "start", new BMessage(kEntered));
	// Has no message of its own and serves as a place for the focus to go.
	auto* second = new BTextControl(BRect(7, 60, 280, 80), "second", nullptr, "", nullptr);
	first->SetTarget(sink);
	top->AddChild(first);
	top->AddChild(second);
	Show();
	Click(first, BPoint(50, 8));
	Click(second, BPoint(50, 8)); // focus leaves without a change
	// A message that must not come cannot be waited for, so the test allows 50 ms for a wrong one
	// to arrive.
	snooze(50000);
	EXPECT_EQ(sink->Count(kEntered), 0u);
	Click(first, BPoint(200, 8)); // right of the text: the caret goes to the end
	Type("x");
	Click(second, BPoint(50, 8));
	EXPECT_TRUE(sink->WaitFor(kEntered));
	// WaitFor returned at the first invocation; this pause lets a second, unwanted one show up in
	// the count.
	snooze(50000);
	EXPECT_EQ(sink->Count(kEntered), 1u);
	BAutolockWindow lock(window);
	EXPECT_STREQ(first->Text(), "startx");
}

TEST_F(TextTest, TextControlGrowsToItsFontAndDisables)
{
	// The subject field of the feedback window is only 10 pixels high.
	auto* control =
	    new BTextControl(BRect(7, 55, 280, 65), "subject", "Subject (optional)", "", nullptr);
	top->AddChild(control);
	BAutolockWindow lock(window);
	float w, h;
	control->GetPreferredSize(&w, &h);
	// The frame asked for a height of 10, so equality with the preferred height means the control
	// resized itself.
	EXPECT_EQ(control->Bounds().Height(), h);
	EXPECT_GT(h, 14);
	// Disabling has to reach the inner text view, which holds the focus and takes the keys. It
	// also drops out of Tab navigation until it is editable again.
	control->SetEnabled(false);
	EXPECT_FALSE(control->TextView()->IsEditable());
	EXPECT_FALSE(control->TextView()->Flags() & B_NAVIGABLE);
	control->SetEnabled(true);
	EXPECT_TRUE(control->TextView()->IsEditable());
}

TEST_F(TextTest, RunsAreDrawnInTheirColours)
{
	BTextView* text = AddTextView(300);
	rgb_color blue = {0, 0, 255, 255};
	{
		BAutolockWindow lock(window);
		text->SetStylable(true);
		text->SetText("black blue black");
		// A null font with mode 0 leaves the font alone and changes only the colour of "blue".
		text->SetFontAndColor(6, 10, nullptr, 0, &blue);
	}
	Show();
	// Counts the blue or dark pixels between the left edges of two offsets. Both offsets must be
	// on the same line, because the rows come from the first one alone. The lock is released
	// before the pixels are read.
	auto inkIn = [&](int32 from, int32 to, bool wantBlue) {
		BPoint left, right;
		float height = 0;
		{
			BAutolockWindow lock(window);
			left = text->PointAt(from, &height);
			right = text->PointAt(to);
		}
		int found = 0;
		for (float y = left.y; y < left.y + height; y++) {
			for (float x = left.x; x < right.x; x++) {
				rgb_color c = Pixel(text, BPoint(x, y));
				// Smoothed glyph edges blend with the background, so only strong colours count:
				// half blue on white is about (128, 128, 255) and fails the red and green limits.
				bool isBlue = c.blue > 150 && c.red < 100 && c.green < 100;
				bool isDark = c.red < 100 && c.green < 100 && c.blue < 100;
				found += wantBlue ? isBlue : isDark;
			}
		}
		return found;
	};
	EXPECT_GT(inkIn(6, 10, true), 5) << "the blue run";
	EXPECT_EQ(inkIn(0, 5, true), 0) << "no blue in the first word";
	EXPECT_GT(inkIn(0, 5, false), 5) << "the first word in black";
}

TEST_F(TextTest, ADroppedColourGoesPastTheTextToItsParents)
{
	// A colour dropped on a text field is meant for the area around it, not for the clipboard.
	class ColourCatcher : public BView {
	public:
		explicit ColourCatcher(BRect frame) : BView(frame, "catcher", B_FOLLOW_NONE, B_WILL_DRAW) {}
		void MessageReceived(BMessage* message) override
		{
			const void* data = nullptr;
			ssize_t size = 0;
			// Accepts a paste only if it carries a colour of exactly the right size, which has to
			// be known before the bytes are read as an rgb_color. Other messages go on to BView.
			if (message->what == B_PASTE &&
			    message->FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size) == B_OK &&
			    size == sizeof(rgb_color))
				caught = *(const rgb_color*)data;
			else
				BView::MessageReceived(message);
		}
		// Starts with alpha 0, so it cannot equal the opaque colour expected below unless a drop
		// arrived.
		rgb_color caught = {0, 0, 0, 0};
	};
	auto* catcher = new ColourCatcher(BRect(0, 0, 380, 250));
	auto* text = new BTextView(BRect(10, 10, 300, 100), "text", BRect(0, 0, 280, 80), B_FOLLOW_NONE,
	                           B_WILL_DRAW | B_NAVIGABLE);
	{
		BAutolockWindow lock(window);
		top->AddChild(catcher);
		catcher->AddChild(text);
		text->SetText("keep me");
	}
	Show();
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	// Gives the clipboard a text that would show up in the view if the drop were handled as an
	// ordinary paste.
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "pasted", 6);
	be_clipboard->Commit();
	be_clipboard->Unlock();

	BPoint screen;
	{
		BAutolockWindow lock(window);
		// The drop is made in screen coordinates, so the point inside the text view is converted
		// while the window is locked.
		screen = text->ConvertToScreen(BPoint(20, 20));
	}
	HeadlessScreen::DropColor(screen, make_color(10, 200, 30));
	Idle();
	BAutolockWindow lock(window);
	EXPECT_EQ(catcher->caught, make_color(10, 200, 30));
	EXPECT_STREQ(text->Text(), "keep me");
}
