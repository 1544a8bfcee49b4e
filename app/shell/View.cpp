// The main view's construction: file types, semaphores, settings, then every control at its
// frame, in the order the window shows them.
#include "View.h"

#include <DefaultOutputFolder.h>

#include "AppGlobals.h"
#include "ConversionObserver.h"
#include "FilterListView.h"
#include "ImageListScrollView.h"
#include "ImageListView.h"
#include "InputGlobals.h"
#include "MessageCodes.h"
#include "PanelFactory.h"
#include "ResourceBitmaps.h"
#include "ViewerGlobals.h"

#include <BatchConverter.h>
#include <ConversionGlobals.h>
#include <FilterHost.h>
#include <OutputFormat.h>
#include <PrefsStorage.h>

#include <AppDefs.h>
#include <Bitmap.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <Font.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <ScrollView.h>
#include <StatusBar.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <TranslatorRoster.h>
#include <Window.h>

#include <cstdlib>

namespace {

// One list file type to register: its MIME type, file extension and description, and the resource
// ids of its mini and large icons.
struct ListType {
	const char* type;
	const char* extension;
	const char* description;
	int32 smallIcon;
	int32 largeIcon;
};

const ListType kListTypes[] = {
    {kImageListType, "qxil", "Quernix imagelist file", kImageListSmallIcon, kImageListLargeIcon},
    {kFilterListType, "qxfl", "Quernix filterlist file", kFilterListSmallIcon,
     kFilterListLargeIcon},
};

// Makes a 10-point label. The caller adds it to a parent view, which then owns it.
BStringView* SmallLabel(BRect frame, const char* name, const char* text)
{
	BStringView* label = new BStringView(frame, name, text);
	label->SetFontSize(10);
	return label;
}

} // namespace

// The order of the steps matters. The settings are loaded before the Build methods, which read the
// colours, the output folder and the output format from them, and fRoster is set before
// BuildFormatMenu() asks it for formats. B_PULSE_NEEDED is what makes the window call Pulse().
View::View(BRect frame) : BView(frame, "QuernixView", B_FOLLOW_ALL, B_WILL_DRAW | B_PULSE_NEEDED)
{
	InstallListTypes();

	CreateConversionSemaphores();
	// Made only when there is none yet. The count of 1 lets one thread through at a time.
	if (gDropSemaphore < 0)
		gDropSemaphore = create_sem(1, "DropSemaphore");

	gLoadedFilters = 0;

	SettingsFile::CreateFolders();
	// The default folder goes in before LoadPrefs(), so the path already has a value when the
	// stored settings are read.
	strNEWcpy(&fSettings.OutputDirectoryPath, DefaultOutputFolder().c_str());
	LoadPrefs();
	gConversionInProgress = false;
	gDirDropInProgress = false;

	// A supertype on its own, so BMimeType::Contains() accepts any type below it: "image" covers
	// image/png.
	fImageType.SetTo("image");
	fVideoType.SetTo("video");
	fRoster = BTranslatorRoster::Default();
	fConverter = std::make_unique<BatchConverter>();
	fObserver = std::make_unique<ConversionObserver>(this);

	SetViewColor(fSettings.MainBackgroundViewColor);
	BuildMenus();
	BuildImageBox();
	BuildFilterBox();
	BuildFileOptionsBox();
	BuildFormatMenu();
	BuildStatistics();

	fStatusBar = new BStatusBar(BRect(10, 372, 370, 422), "StatusBar", nullptr, nullptr);
	AddChild(fStatusBar);
	fConvertButton = new BButton(BRect(645, 382, 705, 402), "ConversionButton", "Convert",
	                             new BMessage(kConvert));
	fConvertButton->SetFontSize(10);
	// The preferred size depends on the font, so the font size has to be set first.
	fConvertButton->ResizeToPreferred();
	AddChild(fConvertButton);
}

View::~View()
{
	// Workers, readers and a preview in the viewer stop before the lists they read go, and
	// before the filters they run are unloaded.
	EndPreview();
	// The observer gives up waiting for the window once its batch is cancelled, so waiting
	// here with the window locked cannot hang.
	// A reader still at work stops at its next entry; it gives up on the window lock then.
	thread_id reader = gDropThreadID;
	// Both are needed: the id names the thread to wait for, and the flag tells whether a reader is
	// at work at all.
	if (reader >= 0 && gDirDropInProgress) {
		gCancelFileDrop = true;
		status_t result;
		wait_for_thread(reader, &result);
	}
	if (fConverter != nullptr) {
		// The observer closes first, then the batch is cancelled, and only then does Wait() block,
		// so it has just a cancelled batch to wait out.
		fObserver->Close();
		fConverter->Cancel();
		fConverter->Wait();
	}
	free(fSettings.OutputDirectoryPath);
	fSettings.OutputDirectoryPath = nullptr;
	// The BView destructor would delete the children too, but it runs after this body, when
	// UnloadFilters() has already been called. Removing a child moves the next one to index 0, so
	// the loop asks for index 0 until none is left.
	while (BView* child = ChildAt(0)) {
		RemoveChild(child);
		delete child;
	}
	delete fThumbnail;
	DeletePanels();
	UnloadFilters();
}

// Runs before the application quits its windows and again from the destructor. Each pointer is
// reset, so the second run does not meet a deleted panel, and ShowPanel() would make a new one if
// asked.
void View::DeletePanels()
{
	for (BFilePanel** panel : {&fOpenImagesPanel, &fOpenImageListPanel, &fOpenFilterListPanel,
	                           &fSaveImageListPanel, &fSaveFilterListPanel, &fOutputFolderPanel}) {
		// Panels that were never shown are passed here as null.
		DeletePanel(*panel);
		*panel = nullptr;
	}
}

// Registers the two list file types with the system. A type is installed only if it is missing and
// an icon is set only where there is none, but the extension, descriptions and preferred
// application are written again at each start.
void View::InstallListTypes()
{
	char* appFile = AppFilePath();
	for (const ListType& entry : kListTypes) {
		BMimeType type(entry.type);
		if (!type.IsInstalled())
			type.Install();
		BMessage extensions;
		extensions.AddString("extensions", entry.extension);
		type.SetFileExtensions(&extensions);
		struct {
			icon_size size;
			int32 id;
			// A BRect includes both its edges, so a side of 15 spans pixels 0 to 15, a 16-pixel
			// icon, and 31 gives a 32-pixel one.
			float side;
		} icons[] = {{B_MINI_ICON, entry.smallIcon, 15}, {B_LARGE_ICON, entry.largeIcon, 31}};
		for (const auto& icon : icons) {
			// Serves only as a target for GetIcon(): when that succeeds the type already has an
			// icon of this size, which is kept.
			BBitmap existing(BRect(0, 0, icon.side, icon.side), B_CMAP8);
			if (type.GetIcon(&existing, icon.size) == B_OK)
				continue;
			// Has to start as null, because GetBitmapFromResources() leaves it untouched on
			// failure and the test below relies on that.
			BBitmap* bitmap = nullptr;
			GetBitmapFromResources(bitmap, icon.id, appFile);
			if (bitmap != nullptr)
				type.SetIcon(bitmap, icon.size);
			delete bitmap;
		}
		type.SetShortDescription(entry.description);
		type.SetLongDescription(entry.description);
		type.SetPreferredApp(kAppSignature);
	}
	// AppFilePath() makes the string with strdup(), so it goes back through free() and not delete.
	free(appFile);
}

// The items get a message but no target, so each message goes to the window that holds the menu
// bar. A menu belongs to the bar once added, and the bar to this view.
void View::BuildMenus()
{
	fMenuBar = new BMenuBar(BRect(0, 0, Bounds().right, 19), "Menu");

	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Open Images...", new BMessage(kShowOpenImagesPanel), 'O'));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem("Open ImageList...", new BMessage(kShowOpenImageListPanel)));
	file->AddItem(new BMenuItem("Open FilterList...", new BMessage(kShowOpenFilterListPanel)));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem("Save ImageList...", new BMessage(kShowSaveImageListPanel)));
	file->AddItem(new BMenuItem("Save FilterList...", new BMessage(kShowSaveFilterListPanel)));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem("Image Viewer", new BMessage(kOpenImageViewer), 'S'));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
	fMenuBar->AddItem(file);

	BMenu* edit = new BMenu("Edit");
	edit->AddItem(new BMenuItem("Delete", new BMessage(kDeleteSelectedImages), 'D'));
	// Shares its letter with Delete; the Shift modifier tells the two apart, so Command-D removes
	// the selection and Shift-Command-D the whole list.
	edit->AddItem(new BMenuItem("Delete All", new BMessage(kDeleteAllImages), 'D', B_SHIFT_KEY));
	fMenuBar->AddItem(edit);

	BMenu* window = new BMenu("Window");
	window->AddItem(new BMenuItem("Preferences", new BMessage(kShowPreferences)));
	fMenuBar->AddItem(window);

	BMenu* help = new BMenu("Help");
	help->AddItem(new BMenuItem("Documentation", new BMessage(kShowDocumentation)));
	help->AddItem(new BMenuItem("Send feedback", new BMessage(kSendFeedback)));
	help->AddSeparatorItem();
	help->AddItem(new BMenuItem("About Quernix", new BMessage(kShowAbout)));
	fMenuBar->AddItem(help);

	AddChild(fMenuBar);
}

// Panels are made when first shown, in the window's thread: a panel's window belongs to the
// thread that makes it until it runs.
void View::ShowPanel(uint32 command)
{
	// Pairs each command with the member that holds its panel. The member's address is kept, so a
	// panel made on first use is stored there and found again the next time.
	struct {
		uint32 command;
		BFilePanel** panel;
	} panels[] = {
	    {kShowOpenImagesPanel, &fOpenImagesPanel},
	    {kShowOpenImageListPanel, &fOpenImageListPanel},
	    {kShowOpenFilterListPanel, &fOpenFilterListPanel},
	    {kShowSaveImageListPanel, &fSaveImageListPanel},
	    {kShowSaveFilterListPanel, &fSaveFilterListPanel},
	    {kChooseOutputDirectory, &fOutputFolderPanel},
	};
	for (auto& entry : panels) {
		if (entry.command != command)
			continue;
		if (*entry.panel == nullptr)
			*entry.panel = MakePanel(command);
		// Looked up at every showing and not just when the panel is made, so an existing panel
		// follows a folder chosen since.
		std::string folder = PanelStartFolder(command);
		if (!folder.empty())
			SetPanelFolder(*entry.panel, folder.c_str());
		::ShowPanel(*entry.panel);
	}
}

// The open panels share the folder where files were last opened, and the folder chooser opens at
// the output folder; a folder that has gone gives way to its nearest parent. Empty: where the
// panel is.
std::string View::PanelStartFolder(uint32 command) const
{
	switch (command) {
	case kShowOpenImagesPanel:
	case kShowOpenImageListPanel:
	case kShowOpenFilterListPanel:
		return gPrefs->Folders.Existing(PanelFolders::kOpenFolder);
	case kChooseOutputDirectory:
		return NearestExistingFolder(
		    fSettings.OutputDirectoryPath != nullptr ? fSettings.OutputDirectoryPath : "");
	}
	// The save panels end up here, and ShowPanel() then leaves their folder as it is.
	return std::string();
}

// Makes the panel for a command. The message code handed to each panel is the one under which
// MessageReceived() handles the choice. The output folder panel offers links and folders but no
// plain files. Any other command gives null.
BFilePanel* View::MakePanel(uint32 command)
{
	switch (command) {
	case kShowOpenImagesPanel:
		return MakeOpenPanel(kPanelFiles | kPanelLinks | kPanelFolders, true, kImagesChosen,
		                     "Quernix: Open files");
	case kShowOpenImageListPanel:
		return MakeOpenPanel(kPanelFiles | kPanelLinks, true, kImageListChosen,
		                     "Quernix: Open ImageList");
	case kShowOpenFilterListPanel:
		return MakeOpenPanel(kPanelFiles | kPanelLinks, true, kFilterListChosen,
		                     "Quernix: Open FilterList");
	case kShowSaveImageListPanel:
		return MakeSavePanel(kSaveImageList, "Quernix: Save ImageList");
	case kShowSaveFilterListPanel:
		return MakeSavePanel(kSaveFilterList, "Quernix: Save FilterList");
	case kChooseOutputDirectory:
		return MakeOpenPanel(kPanelLinks | kPanelFolders, false, kOutputDirectoryChosen,
		                     "Quernix: Select output directory");
	}
	return nullptr;
}

void View::BuildImageBox()
{
	BRect boxFrame(10, 25, 370, 272);
	fImageBox = new BBox(boxFrame, "ImageBox");
	fImageBox->SetLabel("Drag images here");
	AddChild(fImageBox);

	// Sized so that the corner between the scroll bars holds the list-direction toggle.
	fImageList = new ImageListView(BRect(0, 0, 327, 201), "ImageListView");
	fImageListScroll = new ImageListScrollView("ImageListScroll", fImageList, boxFrame);
	// The position is in the coordinates of fImageBox, since the scroll view becomes its child.
	fImageListScroll->MoveTo(7, 18);
	fImageBox->AddChild(fImageListScroll);
}

void View::BuildFilterBox()
{
	fFilterBox = new BBox(BRect(380, 25, 720, 272), "FilterBox");
	fFilterBox->SetLabel("Filters");
	AddChild(fFilterBox);

	// Both filter lists are built by the same loop from this table. The first two fields point at
	// the members that receive the new box and list.
	struct {
		BBox** box;
		FilterListView** list;
		BRect frame;
		const char* label;
		const char* scrollName;
		const char* listName;
		// The list is given this code; MessageReceived() passes both codes on to FilterCommand().
		int32 code;
	} lists[] = {
	    {&fAvailableBox, &fAvailableList, BRect(10, 20, 150, 155), "Available",
	     "AvailableScrollView", "AvailableFiltersListView", kAvailableFilterSelected},
	    {&fActiveBox, &fActiveList, BRect(190, 20, 330, 155), "Active", "ActiveScrollView",
	     "ActiveFiltersListView", kActiveFilterSelected},
	};
	for (auto& entry : lists) {
		*entry.box = new BBox(entry.frame, entry.label);
		(*entry.box)->SetLabel(entry.label);
		fFilterBox->AddChild(*entry.box);
		*entry.list =
		    new FilterListView(BRect(0, 0, 107, 109), entry.listName, entry.code,
		                       B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		                       B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS | B_PULSE_NEEDED);
		// The last two arguments ask for no horizontal and one vertical scroll bar. Inside a box
		// 140 wide, a list 107 wide moved 7 to the right ends at about 114, which leaves room for
		// the bar.
		BScrollView* scroll = new BScrollView(entry.scrollName, *entry.list,
		                                      B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true);
		scroll->MoveTo(7, 14);
		(*entry.box)->AddChild(scroll);
	}

	struct {
		BButton** button;
		const char* label;
		const char* name;
		float top;
		float bottom;
		uint32 code;
	} buttons[] = {
	    {&fMoveRightButton, ">", "MoveSelectedFilterRight", 35, 50, kMoveSelectedFilterRight},
	    {&fMoveAllRightButton, ">>", "MoveAllFiltersRight", 60, 75, kMoveAllFiltersRight},
	    {&fMoveLeftButton, "<", "MoveSelectedFilterLeft", 100, 115, kMoveSelectedFilterLeft},
	    {&fMoveAllLeftButton, "<<", "MoveAllFiltersLeft", 125, 140, kMoveAllFiltersLeft},
	};
	// The buttons stand in the gap between the two boxes. The left box ends at 150 and the right
	// one starts at 190, so buttons from 159 to 181 keep 9 free on each side.
	for (auto& entry : buttons) {
		*entry.button = new BButton(BRect(159, entry.top, 181, entry.bottom), entry.name,
		                            entry.label, new BMessage(entry.code));
		fFilterBox->AddChild(*entry.button);
	}

	fFilterInfoBox = new BBox(BRect(10, 160, 330, 235), "FilterInfoBox");
	fFilterInfoBox->SetLabel("(no filter selected)");
	fFilterBox->AddChild(fFilterInfoBox);

	fDescriptionLabel = SmallLabel(BRect(5, 13, 65, 28), "AboutBoxLabel3", "Description:");
	fFilterInfoBox->AddChild(fDescriptionLabel);
	BFont small(be_plain_font);
	small.SetSize(10);
	// The frame is in the box's coordinates, but a text view wants its text rectangle in its own.
	// Moving the copy to the origin turns (65, 15, 315, 39) into (0, 0, 250, 24).
	BRect textFrame(65, 15, 315, 39);
	fFilterDescription =
	    new BTextView(textFrame, "AboutBoxDescription", textFrame.OffsetToCopy(0, 0), &small,
	                  nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	fFilterDescription->SetWordWrap(true);
	// Neither selectable nor editable, the text view acts as a label that can wrap its text over
	// several lines.
	fFilterDescription->MakeSelectable(false);
	fFilterDescription->MakeEditable(false);
	fFilterDescription->SetText("none");
	fFilterInfoBox->AddChild(fFilterDescription);

	// The version line's frames reach into the author line's; added first, they lie below it,
	// so that both texts show.
	fVersionLabel = SmallLabel(BRect(5, 45, 45, 70), "AboutBoxLabel2", "Version:");
	fFilterInfoBox->AddChild(fVersionLabel);
	fFilterVersion = SmallLabel(BRect(45, 45, 190, 70), "fFilterAboutBoxVersion", "none");
	fFilterInfoBox->AddChild(fFilterVersion);
	fAuthorLabel = SmallLabel(BRect(5, 40, 60, 55), "AboutBoxLabel1", "Author:");
	fFilterInfoBox->AddChild(fAuthorLabel);
	fFilterAuthor = SmallLabel(BRect(45, 40, 190, 55), "AboutBoxAuthorName", "none");
	fFilterInfoBox->AddChild(fFilterAuthor);

	fConfigureButton = new BButton(BRect(245, 45, 315, 70), "FilterConfigureButton", "Configure",
	                               new BMessage(kConfigureFilter));
	fFilterInfoBox->AddChild(fConfigureButton);
}

// Shows the output settings as they stand, so it needs gPrefs and fSettings to be filled already.
void View::BuildFileOptionsBox()
{
	fFileOptionsBox = new BBox(BRect(380, 280, 720, 370), "FileOptionsBox");
	fFileOptionsBox->SetLabel("File options");
	AddChild(fFileOptionsBox);

	fOutputFolderLabel = SmallLabel(BRect(11, 15, 100, 30), "OutDirectory", "Output Directory");
	fFileOptionsBox->AddChild(fOutputFolderLabel);

	fSaveInOriginalFolder = new BCheckBox(BRect(150, 12, 330, 27), "SaveInOriginalFolder",
	                                      gPrefs->SaveInOriginalFolder.label,
	                                      new BMessage(kSaveInOriginalFolderChanged));
	fSaveInOriginalFolder->SetValue(gPrefs->SaveInOriginalFolder.value ? B_CONTROL_ON
	                                                                   : B_CONTROL_OFF);
	fSaveInOriginalFolder->ResizeToPreferred();
	fFileOptionsBox->AddChild(fSaveInOriginalFolder);

	fOutputPathDisplay =
	    new BTextControl(BRect(8, 30, 305, 45), "OutputPathDisplay", nullptr, "", nullptr);
	// There is no label, so the divider at 0 gives the whole width to the text.
	fOutputPathDisplay->SetDivider(0);
	// For display only: the path changes through the folder panel and OutputFolderChosen(), never
	// by typing.
	fOutputPathDisplay->SetEnabled(false);
	fOutputPathDisplay->TextView()->SetMaxBytes(1024);
	// The field stays blank while results go to the original folder, just as
	// SaveInOriginalFolderChanged() leaves it; the path itself remains in fSettings.
	if (!gPrefs->SaveInOriginalFolder.value)
		fOutputPathDisplay->SetText(fSettings.OutputDirectoryPath);
	fFileOptionsBox->AddChild(fOutputPathDisplay);

	fChooseFolderButton = new BButton(BRect(310, 28, 335, 43), "ButtonToChooseOutputDirectory",
	                                  "...", new BMessage(kChooseOutputDirectory));
	fChooseFolderButton->SetFontSize(14);
	fFileOptionsBox->AddChild(fChooseFolderButton);
}

// Builds the pop-up menu from the formats the translators offer and marks the one the settings
// name. Items are added in the order of formats, so an index into that vector is also a menu
// index.
void View::BuildFormatMenu()
{
	std::vector<OutputFormat> formats = MenuFormats(fRoster);
	// The first format's name is the title until an item is marked; with no formats at all the
	// title is empty.
	BPopUpMenu* menu = new BPopUpMenu(formats.empty() ? "" : formats.front().name.c_str());
	for (const OutputFormat& format : formats)
		menu->AddItem(new BMenuItem(format.name.c_str(), new BMessage(kOutputFormatChosen)));
	menu->SetLabelFromMarked(true);
	int32 marked = MarkedFormat(formats, fSettings.OutputGraphicType);
	// A negative index means that no format is to be marked, and ItemAt() gives null for an index
	// past the end, as in an empty menu.
	if (marked >= 0 && menu->ItemAt(marked) != nullptr)
		menu->ItemAt(marked)->SetMarked(true);

	fFormatField = new BMenuField(BRect(10, 62, 230, 80), "MenuField", "Output format", menu);
	fFormatField->SetFontSize(10);
	// Of the field's width of 220, 74 goes to the label and the rest to the pop-up menu.
	fFormatField->SetDivider(74);
	fFormatField->SetHighColor(0, 0, 222);
	fFileOptionsBox->AddChild(fFormatField);

	fFormatSettingsButton = new BButton(BRect(240, 61, 320, 76), "ButtonToInvokeTranslatorSettings",
	                                    "Format Settings", new BMessage(kTranslatorSettings));
	fFormatSettingsButton->SetFontSize(10);
	fFormatSettingsButton->ResizeToPreferred();
	fFileOptionsBox->AddChild(fFormatSettingsButton);
}

void View::BuildStatistics()
{
	// The count of 6 is also the size of fStatistics and the bound in StatisticsLabel(), so all
	// three have to change together.
	const char* names[6] = {"Filesize", "Created", "Modified", "kind", "Imagesize", "space"};
	for (int32 i = 0; i < 6; i++) {
		// Rows are 14 apart and 10 high: the first runs from 279 to 289 and the last, with i = 5,
		// from 349 to 359, above the status bar at 372. They start at x = 107, just right of the
		// thumbnail area, which ends at 100.
		float top = 279 + 14 * i;
		fStatistics[i] = SmallLabel(BRect(107, top, 370, top + 10), names[i], "");
		fStatistics[i]->SetHighColor(0, 0, 0);
		AddChild(fStatistics[i]);
	}
}

// Gives null for an index outside 0 to 5.
BStringView* View::StatisticsLabel(int32 index) const
{
	return index >= 0 && index < 6 ? fStatistics[index] : nullptr;
}

void View::Draw(BRect update)
{
	if (fThumbnail != nullptr) {
		// This call returns before the picture is on screen. Sync() then waits for the drawing to
		// finish, so that the bitmap is no longer in use when other code deletes or replaces it.
		DrawBitmapAsync(fThumbnail, fThumbnailBounds, fThumbnailDestination);
		if (Window() != nullptr)
			Window()->Sync();
	}
	BView::Draw(update);
}

// Can run only after BuildFilterBox(), because each loaded filter's name goes into fAvailableList.
void View::LoadAllFilters()
{
	// Group 10 takes every colour from the settings, so the colour passed here has no effect.
	SetAppColors(10, fSettings.MainBackgroundViewColor);
	LoadFilters(FilterFolder().c_str(), [this](const char* name) {
		// A window lock nests, so this also works when the calling thread already holds it.
		// Without a window there is nothing to lock, and the name is added directly.
		if (Window() != nullptr && Window()->Lock()) {
			fAvailableList->AddEntry(name);
			Window()->Unlock();
		} else {
			fAvailableList->AddEntry(name);
		}
	});
}

// True while a batch runs or a reader adds images. MessageReceived() asks it before commands that
// delete, reverse or convert the image list.
bool View::Busy() const
{
	return gConversionInProgress || gDirDropInProgress;
}
