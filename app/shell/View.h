// The main view: it fills the main window, owns every control of it, dispatches the window's
// commands, shows the conversion status and drives the conversion engine, the image list readers
// and the filter lists.
#pragma once

#include <SettingsFile.h>

#include <Messenger.h>
#include <MimeType.h>
#include <View.h>

#include <memory>
#include <string>
#include <vector>

class BatchConverter;
class BBitmap;
class BBox;
class BButton;
class BCheckBox;
class BFilePanel;
class BMenuBar;
class BMenuField;
class BMessage;
class BStatusBar;
class BStringView;
class BTextControl;
class BTextView;
class BTranslatorRoster;
class BWindow;
class ConversionObserver;
class Filter;
class FilterListView;
class ImageListScrollView;
class ImageListView;
class PrefsWindow;

class View;

// What a reader thread is given: the view and its own copy of the request.
struct ReaderRequest {
	View* view;
	BMessage* message;
};

class View : public BView {
public:
	explicit View(BRect frame);
	~View() override;

	void MessageReceived(BMessage* message) override;
	void Draw(BRect update) override;
	void Pulse() override;

	// Settings: read at construction, written at quit.
	bool LoadPrefs();
	void SavePrefs();
	// Paints colour group 1-5 with color, or with 10 every group with its stored colour.
	void SetAppColors(int group, rgb_color color);
	// Applies the colours, then loads the filter add-ons into the available list.
	void LoadAllFilters();

	// The conversion engine.
	void DoConversion();
	void CancelConversion();
	void TranslatorSettings();
	// Closes the file panels, whose windows must go before the application quits its windows.
	void DeletePanels();

	// Adding inputs, in the reader threads; each reads the request copy its thread was given.
	void GetFileDrops(BMessage* request, bool forceAdd);
	void GetImageListOpen(BMessage* request);
	void GetFilterListOpen(BMessage* request);
	void GenerateThumbNailPreview();
	// No picture and no facts: their item was deleted, or its file is gone.
	void ClearThumbnail();
	// Clears the thumbnail when its item has left the list.
	void ForgetDeletedThumbnail();

	// The filter lists.
	void FilterInfo(FilterListView** list, long index);
	void FilterSettings(FilterListView** list, long index);
	// The loaded filter named by entry index of list (null when none), its name in *name.
	Filter* LoadedFilterAt(FilterListView* list, long index, std::string* name);

	// The reader threads; their argument is a ReaderRequest, which they take over.
	static status_t DropThread(void* view);
	static status_t OpenThread(void* view);
	static status_t OpenImageListThread(void* view);
	static status_t OpenFilterListThread(void* view);

	// For the status display, the tests and the colour groups.
	ImageListView* ImageList() const { return fImageList; }
	ImageListScrollView* ImageListScroll() const { return fImageListScroll; }
	FilterListView* AvailableList() const { return fAvailableList; }
	FilterListView* ActiveList() const { return fActiveList; }
	BStatusBar* StatusBar() const { return fStatusBar; }
	BButton* ConvertButton() const { return fConvertButton; }
	BButton* ConfigureButton() const { return fConfigureButton; }
	BButton* ChooseFolderButton() const { return fChooseFolderButton; }
	BCheckBox* SaveInOriginalFolderBox() const { return fSaveInOriginalFolder; }
	BTextControl* OutputPathDisplay() const { return fOutputPathDisplay; }
	BMenuField* FormatField() const { return fFormatField; }
	BBox* ImageBox() const { return fImageBox; }
	BBox* FilterBox() const { return fFilterBox; }
	BBox* FileOptionsBox() const { return fFileOptionsBox; }
	BBox* FilterInfoBox() const { return fFilterInfoBox; }
	BTextView* FilterDescription() const { return fFilterDescription; }
	BStringView* FilterAuthor() const { return fFilterAuthor; }
	BStringView* FilterVersion() const { return fFilterVersion; }
	BStringView* StatisticsLabel(int32 index) const;
	const BBitmap* Thumbnail() const { return fThumbnail; }
	BRect ThumbnailDestination() const { return fThumbnailDestination; }
	ViewSettings& Settings() { return fSettings; }
	BatchConverter* Converter() const { return fConverter.get(); }
	PrefsWindow* PreferencesWindow() const { return fPrefsWindow; }

	// The thumbnail area of the main view.
	static BRect ThumbnailFrame() { return BRect(10, 277, 100, 367); }

private:
	friend class ConversionObserver;

	void InstallListTypes();
	void BuildMenus();
	void BuildImageBox();
	void BuildFilterBox();
	void BuildFileOptionsBox();
	void BuildFormatMenu();
	void BuildStatistics();

	bool Busy() const;
	void OpenOrBringForward(BWindow* window);
	void ShowPreferences();
	// Lets an open preferences window store its shown panel into the settings record.
	void SaveShownPrefsPanel();
	void ShowInViewer(int32 index);
	void DeleteAllImages();
	void ReverseImageList();
	void StartReader(BMessage* message);
	void SaveList(BMessage* message, bool imageList);
	void OutputFolderChosen(BMessage* message);
	void SaveInOriginalFolderChanged();
	void ColourDropped(BMessage* message);
	void FilterCommand(BMessage* message);
	void SelectionChanged();
	void ShowStatistics(bool show);
	void ShowDocumentation();
	void ShowPanel(uint32 command);
	BFilePanel* MakePanel(uint32 command);
	std::string PanelStartFolder(uint32 command) const;
	// Notes the folder of a choice in an open panel, where the next open panel opens.
	void RememberPanelFolder(BMessage* message);

	ViewSettings fSettings;

	BBitmap* fThumbnail = nullptr;
	std::string fThumbnailPath; // the file the thumbnail and the facts show
	BRect fThumbnailBounds;
	BRect fThumbnailDestination = ThumbnailFrame();

	BTranslatorRoster* fRoster = nullptr;
	std::string fOutputMime; // of the format the last batch resolved
	std::unique_ptr<BatchConverter> fConverter;
	std::unique_ptr<ConversionObserver> fObserver;

	// What the status bar shows, kept from one conversion to the next: they only spare
	// rewriting an unchanged text.
	int32 fLastCompleted = -1;
	int32 fLastSeconds = -1;
	int32 fLastImageCount = -1;

	BStatusBar* fStatusBar = nullptr;
	BButton* fConvertButton = nullptr;

	BMenuBar* fMenuBar = nullptr;
	BBox* fImageBox = nullptr;
	BBox* fFileOptionsBox = nullptr;
	BBox* fFilterBox = nullptr;
	ImageListView* fImageList = nullptr;
	ImageListScrollView* fImageListScroll = nullptr;

	BWindow* fViewerWindow = nullptr;
	BMessenger fViewerMessenger; // whether fViewerWindow still lives when a request comes
	PrefsWindow* fPrefsWindow = nullptr;
	// Safe to use while the preferences window's closing notice is still on its way.
	BMessenger fPrefsMessenger;
	BWindow* fFeedbackWindow = nullptr;
	BWindow* fAboutWindow = nullptr;

	FilterListView* fAvailableList = nullptr;
	FilterListView* fActiveList = nullptr;
	BBox* fAvailableBox = nullptr;
	BBox* fActiveBox = nullptr;
	BButton* fMoveRightButton = nullptr;
	BButton* fMoveAllRightButton = nullptr;
	BButton* fMoveLeftButton = nullptr;
	BButton* fMoveAllLeftButton = nullptr;
	BBox* fFilterInfoBox = nullptr;
	BStringView* fDescriptionLabel = nullptr;
	BTextView* fFilterDescription = nullptr;
	BStringView* fAuthorLabel = nullptr;
	BStringView* fFilterAuthor = nullptr;
	BStringView* fVersionLabel = nullptr;
	BStringView* fFilterVersion = nullptr;
	BButton* fConfigureButton = nullptr;

	BStringView* fOutputFolderLabel = nullptr;
	BCheckBox* fSaveInOriginalFolder = nullptr;
	BMenuField* fFormatField = nullptr;
	BButton* fChooseFolderButton = nullptr;
	BButton* fFormatSettingsButton = nullptr;

	BStringView* fStatistics[6] = {};

	BFilePanel* fOpenImagesPanel = nullptr;
	BFilePanel* fOpenImageListPanel = nullptr;
	BFilePanel* fOpenFilterListPanel = nullptr;
	BFilePanel* fSaveImageListPanel = nullptr;
	BFilePanel* fSaveFilterListPanel = nullptr;
	BFilePanel* fOutputFolderPanel = nullptr;

	BTextControl* fOutputPathDisplay = nullptr;

	BMimeType fImageType;
	BMimeType fVideoType;
};
