/*
 * Shows the logo and scrolls a text view below it, driven by the window's pulses. The constructor
 * joins the text pieces, styles each one, measures the height and leaves the text view hidden. The
 * first Pulse moves the text to its starting place and shows it; each pulse then scrolls by one
 * pixel until the text has passed, and starts again. fFirstPulse tells Draw whether the text area
 * still has to be painted black.
 */
#include "MyAboutView.h"

#include "ResourceBitmaps.h"

#include <PrefsStorage.h>

#include <Bitmap.h>
#include <Font.h>
#include <Message.h>
#include <Roster.h>
#include <TextView.h>

#include <cmath>
#include <cstdlib>
#include <string>

const char* kAboutDescriptionLine1 = "Quernix v1.71\n";
const char* kAboutDescriptionLine2 =
    "Quernix is a batch image conversion program.\nDrag images and/or videos onto the drop "
    "list,\nconfigure your settings and click the convert button\nto start process.\n";
const char* kAboutDescriptionLine3 =
    "\nFor further info and updates click the above logo\nIf you have questions or comments "
    "email:\n";

namespace {

// The text starts this far below the top of its view and rolls up from there.
const float kTextStart = 155;

struct Piece {
	std::string text;
	float size;
	rgb_color color;
};

} // namespace

MyAboutView::MyAboutView(BRect frame)
    : BView(frame, "AboutView", B_FOLLOW_ALL, B_WILL_DRAW | B_PULSE_NEEDED)
{
	SetViewColor(0, 0, 0);
	// The path is this caller's to free. Without a path fLogo stays null, and Draw then leaves the
	// logo out.
	char* program = AppFilePath();
	if (program != nullptr)
		GetBitmapFromResources(fLogo, kOstrelLogoBitmap, program);
	free(program);

	fTextView = new BTextView(BRect(0, 60, 299, 224), "text_view", BRect(0, 0, 299, 224),
	                          B_FOLLOW_ALL, B_WILL_DRAW);
	fTextView->SetDoesUndo(true);
	fTextView->SetStylable(true);
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);

	// The last line is the support address, a setting.
	std::string address = gPrefs != nullptr && gPrefs->SupportMailAddress != nullptr
	                          ? gPrefs->SupportMailAddress
	                          : "";
	const Piece pieces[] = {
	    {kAboutDescriptionLine1, 18, {112, 255, 255, 255}},
	    {kAboutDescriptionLine2, 12, {101, 157, 164, 255}},
	    {kAboutDescriptionLine3, 12, {101, 157, 164, 255}},
	    {address + "\n", 12, {30, 255, 164, 255}},
	};
	std::string text;
	for (const Piece& piece : pieces)
		text += piece.text;
	fTextView->SetMaxBytes((int32)text.size());
	fTextView->SetText(text.c_str());
	// The styled ranges are byte offsets into the joined text, so they must follow the order of
	// joining. The first piece has 14 bytes with its newline: it covers 0 to 14 and the second
	// starts at 14.
	int32 start = 0;
	for (const Piece& piece : pieces) {
		BFont font(be_plain_font);
		font.SetSize(piece.size);
		int32 end = start + (int32)piece.text.size();
		fTextView->SetFontAndColor(start, end, &font, B_FONT_ALL, &piece.color);
		start = end;
	}
	fLineCount = fTextView->CountLines();
	fTextEnd = fTextView->OffsetAt(fLineCount);
	fTextHeight = (int32)std::trunc(fTextView->TextHeight(0, fLineCount));
	fTextView->SetAlignment(B_ALIGN_CENTER);
	fTextView->SetViewColor(0, 0, 0);
	fTextView->Hide();
	AddChild(fTextView);
}

MyAboutView::~MyAboutView()
{
	delete fLogo;
}

void MyAboutView::Draw(BRect)
{
	if (fLogo != nullptr)
		DrawBitmapAsync(fLogo, BRect(0, 0, 299, 61), BRect(0, 0, 299, 61));
	// Before the first pulse the text area stays black.
	if (fFirstPulse != 0) {
		SetHighColor(0, 0, 0);
		FillRect(BRect(0, 60, 299, 224));
	}
	Sync();
}

void MyAboutView::Pulse()
{
	if (fFirstPulse != 0) {
		// A negative offset pushes the text down: its first line begins 155 pixels below the top
		// of a view about 164 high, just inside the lower edge.
		fTextView->ScrollTo(BPoint(0, -kTextStart));
		fTextView->Show();
		// From here on fTextHeight is the whole way to roll, the starting gap included. It may be
		// added just once, which clearing fFirstPulse ensures.
		fTextHeight += (int32)kTextStart;
		fFirstPulse = 0;
	}
	Draw(BRect(0, 0, 299, 224));
	fTextView->ScrollBy(0, 1);
	fScrollCount++;
	// With a text 200 high the way is 355: the 356th pulse brings the offset to 201, past the last
	// line, and the roll restarts.
	if (fScrollCount > fTextHeight) {
		fTextView->ScrollTo(BPoint(0, -kTextStart));
		fScrollCount = 0;
	}
	Sync();
}

void MyAboutView::MouseDown(BPoint where)
{
	// The bounds are strict, so clicks on the outermost pixels do nothing.
	if (!(where.x > 0 && where.x < 299 && where.y > 0 && where.y < 60))
		return;
	BMessage open('NPOP');
	open.AddString(
	    "be:url", gPrefs != nullptr && gPrefs->MakerWebPage != nullptr ? gPrefs->MakerWebPage : "");
	be_roster->Launch(B_WEB_BROWSER_SIGNATURE, &open);
}

void MyAboutView::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}
