/*
 * Builds a window with the toolkit's controls in labelled groups and shows in a status bar what
 * the user did with them. The constructor hangs each group on one grey top view, and the controls
 * send their messages to the window, where MessageReceived turns the code into a status text.
 * Controls that are needed again after building are kept as members; the view tree owns them, but
 * not the items of the two lists. The demo's pixel test finds views by name and relies on their
 * places, starting values and colours, so a change here may need one there.
 */
#include "DemoWindow.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <Font.h>
#include <ListView.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <OutlineListView.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Slider.h>
#include <StatusBar.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>

#include <cstdio>
#include <cstring>

namespace {

// A code added here also needs a case in MessageReceived; without one the message goes to BWindow
// and the status bar does not change.
enum {
	kPressed = 'prss',
	kChecked = 'chck',
	kRadio = 'radi',
	kNameEntered = 'name',
	kSliderMoved = 'slmv',
	kSliderSet = 'slst',
	kColorPicked = 'colr',
	kListSelected = 'lsel',
	kListInvoked = 'linv',
	kMenuChosen = 'menu',
	kFormatChosen = 'frmt',
	kShowAlert = 'alrt',
	kAlertAnswered = 'alan',
};

// A patch of the window that offers a pop-up menu on a right click.
class PopUpArea : public BStringView {
public:
	// The target receives the menu's messages and is only borrowed, so it must outlive this view;
	// the window passes itself.
	PopUpArea(BRect frame, BHandler* target)
	    : BStringView(frame, "PopUpArea", "Right-click here for a pop-up menu"), fTarget(target)
	{
		SetAlignment(B_ALIGN_CENTER);
	}

	void Draw(BRect update) override
	{
		BStringView::Draw(update);
		SetHighColor(152, 152, 152);
		StrokeRect(Bounds());
		// The high colour stays set in the view and the base class draws the text with it, so
		// leaving the grey would tint the text at the next Draw.
		SetHighColor(0, 0, 0);
	}

	void MouseDown(BPoint where) override
	{
		// The menu can live on the stack because Go, called below without its asynchronous flag,
		// returns only after the menu has closed. The two false values turn off radio marks and
		// the label taken from the marked item, as the entries are commands.
		BPopUpMenu menu("Menu", false, false);
		for (const char* label : {"Save", "Resize to Original Size", "Properties"}) {
			BMessage* message = new BMessage(kMenuChosen);
			message->AddString("label", label);
			menu.AddItem(new BMenuItem(label, message));
		}
		// This reaches only the items already in the menu, so it has to follow the loop.
		menu.SetTargetForItems(fTarget);
		// Go wants screen coordinates, while where is in the view's own. The first true sends the
		// chosen item's message, the second keeps the menu open after the button is released.
		menu.Go(ConvertToScreen(where), true, true);
	}

private:
	BHandler* fTarget;
};

// The label travels inside the message, so one case in MessageReceived can report every button and
// menu item made with it. The new message passes to the item or control that it is given to.
BMessage* Labelled(uint32 what, const char* label)
{
	BMessage* message = new BMessage(what);
	message->AddString("label", label);
	return message;
}

} // namespace

DemoWindow::DemoWindow()
    : BWindow(BRect(60, 60, 700, 560), "Quernix controls", B_TITLED_WINDOW,
              B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS | B_QUIT_ON_WINDOW_CLOSE)
{
	BView* top = new BView(Bounds(), "top", B_FOLLOW_ALL, B_WILL_DRAW);
	// The pixel test reads this grey at (305, 200), in the gap between the left boxes and the
	// right one.
	top->SetViewColor(216, 216, 216);
	AddChild(top);
	BuildMenuBar(top);
	BuildButtons(top);
	BuildText(top);
	BuildLists(top);
	BuildValues(top);

	fStatus = new BStatusBar(BRect(10, 440, 630, 470), "StatusBar", "Status:", "of 100");
	fStatus->SetText("ready");
	fStatus->SetTrailingText("35");
	// Update adds to the value: the bar goes from 0 to 35 of its default maximum of 100, matching
	// the two texts beside it.
	fStatus->Update(35);
	top->AddChild(fStatus);
}

// This body runs before the BWindow destructor deletes the child views, so both list views still
// exist and can be asked for their items.
DemoWindow::~DemoWindow()
{
	// List views leave their items to whoever added them.
	for (int32 i = 0; i < fList->CountItems(); i++)
		delete fList->ItemAt(i);
	// The full list also counts items hidden under a collapsed parent; CountItems would miss them
	// and they would leak.
	for (int32 i = 0; i < fOutline->FullListCountItems(); i++)
		delete fOutline->FullListItemAt(i);
}

void DemoWindow::BuildMenuBar(BView* top)
{
	BMenuBar* bar = new BMenuBar(BRect(0, 0, Bounds().right, 19), "Menu");
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Open Images...", Labelled(kMenuChosen, "Open Images..."), 'O'));
	file->AddSeparatorItem();
	BMenu* recent = new BMenu("Recent");
	recent->AddItem(new BMenuItem("holiday.qxil", Labelled(kMenuChosen, "holiday.qxil")));
	recent->AddItem(new BMenuItem("scans.qxil", Labelled(kMenuChosen, "scans.qxil")));
	file->AddItem(recent);
	file->AddSeparatorItem();
	// Sent to the window, this is the same request as a click on the close button, so it passes
	// through QuitRequested.
	file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
	bar->AddItem(file);

	BMenu* edit = new BMenu("Edit");
	edit->AddItem(new BMenuItem("Delete", Labelled(kMenuChosen, "Delete"), 'D'));
	edit->AddItem(
	    new BMenuItem("Delete All", Labelled(kMenuChosen, "Delete All"), 'D', B_SHIFT_KEY));
	BMenuItem* disabled = new BMenuItem("Undo", Labelled(kMenuChosen, "Undo"), 'Z');
	// A disabled item is greyed, and neither a click nor its shortcut sends the message.
	disabled->SetEnabled(false);
	edit->AddItem(disabled);
	bar->AddItem(edit);

	BMenu* size = new BMenu("Size");
	size->SetRadioMode(true);
	for (const char* label : {"Small", "Medium", "Large"})
		size->AddItem(new BMenuItem(label, Labelled(kMenuChosen, label)));
	// Radio mode unmarks the other items when one is marked. Indices start at 0, so Medium is the
	// one marked at first.
	size->ItemAt(1)->SetMarked(true);
	bar->AddItem(size);

	BMenu* help = new BMenu("Help");
	help->AddItem(new BMenuItem("About Quernix", new BMessage(kShowAlert)));
	bar->AddItem(help);
	top->AddChild(bar);
}

void DemoWindow::BuildButtons(BView* top)
{
	BBox* box = new BBox(BRect(10, 28, 300, 150), "Buttons");
	box->SetLabel("Buttons and marks");
	top->AddChild(box);

	// Frames count from the corner of the parent: (10, 22) in a box at (10, 28) is (20, 50) in the
	// window.
	BButton* button =
	    new BButton(BRect(10, 22, 95, 45), "Press", "Press me", Labelled(kPressed, "Press me"));
	box->AddChild(button);
	BButton* alert =
	    new BButton(BRect(105, 22, 190, 45), "Alert", "Alert...", new BMessage(kShowAlert));
	box->AddChild(alert);
	BButton* disabled = new BButton(BRect(200, 22, 280, 45), "Off", "Disabled", nullptr);
	disabled->SetEnabled(false);
	box->AddChild(disabled);

	BCheckBox* check =
	    new BCheckBox(BRect(10, 55, 150, 70), "Check", "Keep folders", new BMessage(kChecked));
	check->SetValue(B_CONTROL_ON);
	// Fits the frame to the mark and label, so the width given above is only a starting value.
	check->ResizeToPreferred();
	box->AddChild(check);
	BCheckBox* unchecked =
	    new BCheckBox(BRect(10, 75, 150, 90), "Check2", "Overwrite files", new BMessage(kChecked));
	unchecked->ResizeToPreferred();
	box->AddChild(unchecked);
	BCheckBox* greyed =
	    new BCheckBox(BRect(10, 95, 150, 110), "Check3", "Disabled and on", nullptr);
	greyed->SetValue(B_CONTROL_ON);
	greyed->SetEnabled(false);
	greyed->ResizeToPreferred();
	box->AddChild(greyed);

	// Radio buttons with the same parent form one group, so turning on "suggest" turns this one
	// off. A second, independent group would need a parent of its own.
	BRadioButton* help =
	    new BRadioButton(BRect(150, 55, 280, 70), "help", "Request help", new BMessage(kRadio));
	help->SetValue(B_CONTROL_ON);
	box->AddChild(help);
	box->AddChild(
	    new BRadioButton(BRect(150, 75, 280, 90), "suggest", "Suggestions", new BMessage(kRadio)));
}

void DemoWindow::BuildText(BView* top)
{
	BBox* box = new BBox(BRect(10, 158, 300, 325), "Text");
	box->SetLabel("Text");
	top->AddChild(box);

	BTextControl* name = new BTextControl(BRect(8, 20, 280, 38), "outputPath", "Name (optional)",
	                                      "Quernix user", new BMessage(kNameEntered));
	// The x, in the control's own coordinates, where the label ends and the text field begins. The
	// pixel test repeats this 95, and the 70 of the disabled field, to look for ink on either
	// side.
	name->SetDivider(95);
	// The limit is in bytes, so a UTF-8 character outside ASCII uses up more than one of the 60.
	name->TextView()->SetMaxBytes(60);
	box->AddChild(name);

	fEcho = new BStringView(BRect(8, 44, 280, 58), "MessageTitle", "Enter message below");
	BFont small(be_plain_font);
	small.SetSize(10);
	fEcho->SetFont(&small);
	box->AddChild(fEcho);

	BRect frame(10, 62, 262, 155);
	// The second rectangle is the area in which lines wrap, in the view's own coordinates: 241
	// wide inside a view that is 252 wide.
	BTextView* text = new BTextView(frame, "MessageToSend", BRect(4, 2, 245, 90), B_FOLLOW_ALL,
	                                B_WILL_DRAW | B_NAVIGABLE);
	// Must be on before the runs are styled; in a view that is not stylable, a font or colour
	// applies to the whole text.
	text->SetStylable(true);
	text->SetDoesUndo(true);
	text->SetText("A text view with word wrap and styled runs: this line is bold, this part "
	              "is blue, and the rest wraps inside its text rectangle as the user types.");
	const char* all = text->Text();
	// The + 3 steps over "is " so that the range covers the four letters of "bold". This search
	// and the one for "blue" must find their words, so the text above cannot lose them.
	int32 bold = (int32)(strstr(all, "is bold") - all) + 3;
	text->SetFontAndColor(bold, bold + 4, be_bold_font);
	int32 blueAt = (int32)(strstr(all, "blue") - all);
	rgb_color blue = {0, 0, 200, 255};
	// The null font with mode 0 leaves the font alone and changes only the colour of the four
	// letters.
	text->SetFontAndColor(blueAt, blueAt + 4, nullptr, 0, &blue);
	// The scroll view takes the text view as its child, so only the scroll view is added to the
	// box. The two flags leave out the horizontal bar and ask for the vertical one.
	box->AddChild(new BScrollView("MessageScrollBar", text, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false,
	                              true, B_FANCY_BORDER));
}

void DemoWindow::BuildLists(BView* top)
{
	BBox* box = new BBox(BRect(10, 333, 300, 432), "Lists", B_FOLLOW_LEFT | B_FOLLOW_TOP,
	                     B_WILL_DRAW, B_PLAIN_BORDER);
	box->SetLabel("Lists");
	top->AddChild(box);

	fList = new BListView(BRect(8, 20, 120, 88), "ImageListView", B_MULTIPLE_SELECTION_LIST);
	for (const char* path : {"/photos/beach.jpg", "/photos/city.png", "/photos/dog.tga",
	                         "/photos/forest.bmp", "/photos/lake.ppm", "/photos/snow.jpg"})
		fList->AddItem(new BStringItem(path));
	// Selected before the selection message is set, so this first selection has nothing to send.
	fList->Select(1);
	fList->SetSelectionMessage(new BMessage(kListSelected));
	fList->SetInvocationMessage(new BMessage(kListInvoked));
	box->AddChild(
	    new BScrollView("ImageListScroll", fList, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true));

	fOutline = new BOutlineListView(BRect(150, 20, 268, 88), "Category List");
	BOutlineListView* outline = fOutline;
	BStringItem* root = new BStringItem("Preferences");
	outline->AddItem(root);
	// root has to be in the list already; the new item gets an outline level one deeper and can be
	// folded away under it.
	outline->AddUnder(new BStringItem("Window"), root);
	outline->AddUnder(new BStringItem("File Output"), root);
	outline->AddUnder(new BStringItem("File Input"), root);
	outline->Select(1);
	box->AddChild(new BScrollView("CategoryScroll", outline, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false,
	                              true, B_PLAIN_BORDER));
}

void DemoWindow::BuildValues(BView* top)
{
	BBox* box = new BBox(BRect(310, 28, 630, 432), "Values");
	box->SetLabel("Values");
	top->AddChild(box);

	fSlider = new BSlider(BRect(12, 22, 162, 60), "red", "Red component", new BMessage(kSliderSet),
	                      0, 511, B_TRIANGLE_THUMB);
	// This message is sent repeatedly while the thumb is dragged, the one given to the constructor
	// once it is let go, which lets the status bar tell "moving" from "set to".
	fSlider->SetModificationMessage(new BMessage(kSliderMoved));
	fSlider->SetLimitLabels("Less", "More");
	rgb_color red = {255, 5, 5, 55};
	// The colour fills the bar up to the thumb: at 300 of 511, about 59 percent of its length.
	fSlider->UseFillColor(true, &red);
	fSlider->SetValue(300);
	box->AddChild(fSlider);

	BSlider* block = new BSlider(BRect(172, 22, 308, 60), "quality", "Quality", nullptr, 0, 100);
	block->SetHashMarks(B_HASH_MARKS_BOTTOM);
	// Eleven marks split 0 to 100 into ten steps of 10, so the starting value 80 sits on the ninth
	// mark.
	block->SetHashMarkCount(11);
	block->SetLimitLabels("0", "100");
	block->SetValue(80);
	box->AddChild(block);

	BStringView* colorLabel =
	    new BStringView(BRect(12, 70, 150, 82), "Background Color", "Background Color");
	BFont small(be_plain_font);
	small.SetSize(10);
	colorLabel->SetFont(&small);
	colorLabel->SetHighColor(0, 0, 255);
	box->AddChild(colorLabel);
	// Only a corner is given, as the control works out its size from the layout: 32 x 8 cells of 6
	// make a colour area of about 192 x 48. The menu field below must start under it.
	fColor = new BColorControl(BPoint(12, 85), B_CELLS_32x8, 6, "Color Selector",
	                           new BMessage(kColorPicked));
	fColor->SetValue(make_color(200, 120, 40));
	box->AddChild(fColor);

	// With the default arguments the menu is in radio mode and takes its label from the marked
	// item, so the field shows the current choice.
	BPopUpMenu* formats = new BPopUpMenu("PNG image");
	for (const char* label : {"PNG image", "JPEG image", "TIFF image", "BMP image"})
		formats->AddItem(new BMenuItem(label, Labelled(kFormatChosen, label)));
	formats->ItemAt(0)->SetMarked(true);
	BMenuField* field =
	    new BMenuField(BRect(12, 160, 232, 178), "MenuField", "Output format", formats);
	field->SetDivider(74);
	field->SetHighColor(0, 0, 222);
	box->AddChild(field);

	BBox* none = new BBox(BRect(12, 192, 308, 250), "NoBorder", B_FOLLOW_LEFT | B_FOLLOW_TOP,
	                      B_WILL_DRAW, B_NO_BORDER);
	none->SetLabel("Box without a border");
	box->AddChild(none);
	none->AddChild(new PopUpArea(BRect(0, 22, 295, 55), this));

	BBox* labelled = new BBox(BRect(12, 258, 308, 300), "ViewLabel");
	labelled->SetLabel(
	    new BCheckBox(BRect(0, 0, 150, 15), "BoxCheck", "A box labelled by a view", nullptr));
	// LabelView returns a plain BView; the cast holds because the label set just above is a check
	// box.
	static_cast<BCheckBox*>(labelled->LabelView())->ResizeToPreferred();
	box->AddChild(labelled);

	BScrollBar* bar =
	    new BScrollBar(BRect(12, 310, 308, 324), "Scroll", nullptr, 0, 100, B_HORIZONTAL);
	// The thumb takes up a quarter of the bar, as if a quarter of the content were visible. The
	// bar has no target view, so moving it scrolls nothing.
	bar->SetProportion(0.25);
	bar->SetValue(30);
	box->AddChild(bar);

	BTextControl* disabled = new BTextControl(BRect(12, 334, 308, 352), "Disabled", "Disabled",
	                                          "cannot be edited", nullptr);
	disabled->SetDivider(70);
	disabled->SetEnabled(false);
	box->AddChild(disabled);

	BButton* convert = new BButton(BRect(220, 362, 300, 390), "ConversionButton", "Convert",
	                               Labelled(kPressed, "Convert"));
	box->AddChild(convert);
	// Enter now presses this button. A window has one default button at a time, so making another
	// one the default takes the role away from it.
	convert->MakeDefault(true);
}

// Runs in the window's own thread with the window locked, so the cases can use the member views
// without locking.
void DemoWindow::MessageReceived(BMessage* message)
{
	char text[128];
	const char* label = nullptr;
	switch (message->what) {
	case kPressed:
	case kMenuChosen:
	case kFormatChosen:
		// label points into the message's data, which lasts as long as the message; snprintf
		// copies it into text and cuts it to fit the 128 bytes.
		message->FindString("label", &label);
		snprintf(text, sizeof(text), "chose \"%s\"", label != nullptr ? label : "?");
		fStatus->SetText(text);
		// Each choice adds 5 to the bar, so the first one takes it from 35 to 40.
		fStatus->Update(5);
		break;
	case kChecked:
	case kRadio:
		fStatus->SetText(message->what == kChecked ? "check box toggled" : "radio button on");
		break;
	case kNameEntered:
		fStatus->SetText("name entered");
		break;
	case kSliderMoved:
	case kSliderSet:
		snprintf(text, sizeof(text), "%s %d", message->what == kSliderMoved ? "moving" : "set to",
		         (int)fSlider->Value());
		fStatus->SetText(text);
		break;
	case kColorPicked: {
		rgb_color c = fColor->ValueAsColor();
		snprintf(text, sizeof(text), "colour %d, %d, %d", c.red, c.green, c.blue);
		fStatus->SetText(text);
		break;
	}
	case kListSelected:
	case kListInvoked:
		// CurrentSelection gives the first selected row only, even when several are selected, and
		// -1 when none is.
		snprintf(text, sizeof(text), "%s item %d",
		         message->what == kListSelected ? "selected" : "opened",
		         (int)fList->CurrentSelection());
		fStatus->SetText(text);
		break;
	case kShowAlert: {
		BAlert* alert = new BAlert("Quernix", "Could not create file.", "Cancel", "OK", nullptr,
		                           B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		// With an invoker Go returns at once, and the answer arrives later as kAlertAnswered.
		// Waiting for it here would block the window's thread.
		alert->Go(new BInvoker(new BMessage(kAlertAnswered), this));
		break;
	}
	case kAlertAnswered: {
		int32 which = -1;
		message->FindInt32("which", &which);
		// Buttons count from 0 in the order given to the alert: Cancel is 0 and OK is 1.
		snprintf(text, sizeof(text), "alert answered with button %d", (int)which);
		fStatus->SetText(text);
		break;
	}
	default:
		// Messages without a case here must still reach BWindow, which handles the system's own.
		BWindow::MessageReceived(message);
	}
}

// Returning true lets the window close, and the posted message ends app.Run in the demo's main. A
// direct call of Quit, as in the screenshot run, does not pass through here, so the application
// gets no message then.
bool DemoWindow::QuitRequested()
{
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}
