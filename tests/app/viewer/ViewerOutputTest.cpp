// What leaves the viewer: the save panel's format menu and the files it writes, the clipping a
// drag cuts out, and the answers to a drop target's requests for it.
#include "ViewerHarness.h"

#include "../../support/TestPictures.h"

#include "TranslatorMenuItem.h"
#include "TranslatorSavePanel.h"

#include <BitmapStream.h>
#include <DataIO.h>
#include <Menu.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <TextControl.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include <Mime.h>

using namespace harness;

namespace {

// A picture whose pixel (x, y) has red x and green y.
void WriteCoordinates(const std::string& path, int width, int height)
{
	// With the coordinates in the colours, one pixel of a crop tells where it was cut from: red
	// 11, green 21 came from (11, 21). Both sides must stay within 256 for the values to fit in a
	// byte.
	WriteFile(path, CoordinatesPicture(width, height));
}

std::string TypeOf(const std::string& path)
{
	BNode node(path.c_str());
	BNodeInfo info(&node);
	// The buffer starts zeroed, so a file without a type gives an empty string when GetType fails.
	char type[B_MIME_TYPE_LENGTH] = {};
	info.GetType(type);
	return type;
}

bool Exists(const std::string& path)
{
	struct stat st;
	// lstat does not follow links, so even a dangling link counts as something left behind.
	return lstat(path.c_str(), &st) == 0;
}

} // namespace

// The save panel has a window of its own, with its own thread and lock beside the viewer's. The
// helpers therefore lock whichever window they touch, and saving waits for both.
class OutputTest : public ViewerTest {
protected:
	TranslatorSavePanel* Panel()
	{
		TranslatorSavePanel* panel = nullptr;
		// The panel is there before any save is asked for. It is fetched from the view each time,
		// so a reopened viewer gives its own panel.
		InViewer([&](ViewerWindow*, ViewerView* view) { panel = view->SavePanel(); });
		return panel;
	}

	// Chooses the format labelled label and saves under name in folder, as a user does.
	void SaveThroughPanel(const char* label, const std::string& folder, const char* name)
	{
		PostToViewer(kViewerSaveImage);
		TranslatorSavePanel* panel = Panel();
		BWindow* window = panel->Window();
		ASSERT_TRUE(WaitUntil([&] { return panel->IsShowing(); }));
		ASSERT_TRUE(window->Lock());
		BMenuItem* item = panel->FormatMenu()->FindItem(label);
		ASSERT_NE(item, nullptr) << label;
		item->SetMarked(true);
		// Marking moves the check mark; Invoke also sends the item's message, as picking it from
		// the menu does.
		item->Invoke();
		panel->SetPanelDirectory(folder.c_str());
		// "text view" and "default button" are the names the system's file panel gives its name
		// field and its Save button.
		auto* text = dynamic_cast<BTextControl*>(window->FindView("text view"));
		ASSERT_NE(text, nullptr);
		text->SetText(name);
		auto* save = dynamic_cast<BButton*>(window->FindView("default button"));
		ASSERT_NE(save, nullptr);
		// The panel's thread cannot work while the lock is held. It is released here, and the wait
		// lets the folder, format and name take effect before Save is pressed.
		window->Unlock();
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
		ASSERT_TRUE(window->Lock());
		save->Invoke();
		window->Unlock();
		// The panel is waited for first because it passes the confirmation on to the viewer, which
		// writes the file. If the name is already taken, the panel asks first and nothing has been
		// written on return; the caller answers the alert.
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
	}

	// The viewer's clipping for its current selection, as the drag and the requests make it.
	BBitmap* Clip()
	{
		BBitmap* bitmap = nullptr;
		InViewer([&](ViewerWindow*, ViewerView* view) {
			// CropForDrag takes the address of the pointer, so the result is read only after it
			// returns. The caller owns the bitmap.
			bitmap = view->NewDragBitmap();
			view->CropForDrag(&bitmap);
		});
		return bitmap;
	}

	void Select(BRect selection)
	{
		// The rectangle is in the view's coordinates with both edges included: (10, 20, 39, 29)
		// covers 30 by 10 pixels.
		InViewer([&](ViewerWindow*, ViewerView* view) { view->SetSelection(selection); });
	}
};

TEST_F(OutputTest, TheFormatMenuHasOneItemPerWritingTranslatorWithTheFirstMarked)
{
	WriteCoordinates(Path("c.ppm"), 40, 30);
	ShowInViewer({Path("c.ppm")});
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* translators = nullptr;
	int32 count = 0;
	ASSERT_EQ(roster->GetAllTranslators(&translators, &count), B_OK);
	std::vector<std::string> expected;
	for (int32 i = 0; i < count; i++) {
		const translation_format* formats = nullptr;
		// Starting at 0 means a translator whose formats cannot be read adds no entry.
		int32 n = 0;
		roster->GetOutputFormats(translators[i], &formats, &n);
		for (int32 j = 0; j < n; j++) {
			// The first bitmap format other than the system's own raw bitmap names the item. The
			// break keeps it to one item per translator, and a translator without such a format
			// gets none.
			if (formats[j].group == B_TRANSLATOR_BITMAP && formats[j].type != B_TRANSLATOR_BITMAP) {
				expected.push_back(formats[j].name);
				break;
			}
		}
	}
	// GetAllTranslators hands its array over to the caller; the format lists stay with the roster.
	delete[] translators;
	// Keeps the comparison from passing on two nearly empty lists.
	ASSERT_GE(expected.size(), 3u);
	TranslatorSavePanel* panel = Panel();
	ASSERT_TRUE(panel->Window()->Lock());
	BMenu* menu = panel->FormatMenu();
	// The counts must agree before the loop, which uses the menu's indexes on the expected names.
	ASSERT_EQ(menu->CountItems(), (int32)expected.size());
	for (int32 i = 0; i < menu->CountItems(); i++)
		EXPECT_STREQ(menu->ItemAt(i)->Label(), expected[i].c_str());
	EXPECT_EQ(menu->FindMarked(), menu->ItemAt(0));
	EXPECT_STREQ(panel->Window()->Title(), "Quernix: Save Image");
	EXPECT_NE(panel->Window()->FindView("Settings"), nullptr);
	EXPECT_NE(panel->Window()->FindView("FormatMenuField"), nullptr);
	panel->Window()->Unlock();
}

TEST_F(OutputTest, SavingWritesTheFilteredImageInTheChosenFormatAndReplacesAFile)
{
	WriteHalves(Path("halves.ppm"), 40, 20);
	ShowInViewer({Path("halves.ppm")});
	SetChain({"mirror"});
	PostToViewer(kViewerPreview);
	// The filter run has to be over before saving, so that the mirrored image is the one written.
	WaitPreviewDone();
	WriteFile(Path("out.png"), "old contents");
	SaveThroughPanel("PNG image", fFolder, "out.png");
	// The panel asks before replacing.
	BAlert* ask = nullptr;
	ASSERT_TRUE(WaitUntil([&] {
		for (int32 i = 0; i < BWindow::CountWindows() && ask == nullptr; i++)
			ask = dynamic_cast<BAlert*>(BWindow::WindowAt(i));
		return ask != nullptr;
	}));
	ASSERT_TRUE(ask->Lock());
	// Button 1 is the one that replaces the file.
	ask->ButtonAt(1)->Invoke();
	ask->Unlock();
	ASSERT_TRUE(WaitUntil([&] { return ReadFile(Path("out.png")) != "old contents"; }));
	// The contents differ as soon as writing starts, so the viewer must be idle before the file is
	// read as a whole.
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
	std::string bytes = ReadFile(Path("out.png"));
	ASSERT_GE(bytes.size(), 8u);
	// A PNG file starts with an 8-byte signature whose second to fourth bytes spell the format's
	// name.
	EXPECT_EQ(bytes.substr(1, 3), "PNG");
	EXPECT_EQ(TypeOf(Path("out.png")), "image/png");
	std::unique_ptr<BBitmap> saved(BTranslationUtils::GetBitmapFile(Path("out.png").c_str()));
	ASSERT_NE(saved, nullptr);
	// The source is red on the left and blue on the right, so a blue pixel at the left edge proves
	// the mirror was applied.
	EXPECT_EQ(BitmapPixel(saved.get(), 0, 0).blue, 255) << "the mirrored image";
	EXPECT_EQ(BitmapPixel(saved.get(), 0, 0).red, 0);
}

TEST_F(OutputTest, APhotoIsShownInSRGBAndSavedWithItsMetadata)
{
	// An Adobe RGB brick red, (192, 64, 32) in the file: sRGB (222, 62, 23) says the same colour.
	std::string photo = Path("photo.png");
	// exiftool attaches the profile without touching the pixels, which stay (192, 64, 32). The
	// viewer can therefore show (222, 62, 23) only by converting them.
	std::string make = "convert -size 8x6 xc:'#c04020' '" + photo +
	                   "' && exiftool -q -q -overwrite_original -EXIF:Make=Apple "
	                   "'-ICC_Profile<=/usr/share/color/icc/compatibleWithAdobeRGB1998.icc' '" +
	                   photo + "'";
	ASSERT_EQ(system(make.c_str()), 0);
	ShowInViewer({photo});
	rgb_color shown = {};
	InViewer([&](ViewerWindow*, ViewerView* view) { shown = BitmapPixel(view->Bitmap(), 2, 2); });
	EXPECT_NEAR(shown.red, 222, 2) << "converted, not the file's numbers";
	EXPECT_NEAR(shown.green, 62, 2);
	EXPECT_NEAR(shown.blue, 23, 2);

	SaveThroughPanel("PNG image", fFolder, "saved.png");
	ASSERT_TRUE(WaitUntil([&] { return Exists(Path("saved.png")); }));
	// With -s3 just the values are printed and a missing tag prints nothing, so the single line
	// "Apple" also proves that no profile description is there.
	std::string read = "exiftool -s3 -Make -ProfileDescription '" + Path("saved.png") + "' >'" +
	                   Path("tags") + "'";
	ASSERT_EQ(system(read.c_str()), 0);
	EXPECT_EQ(ReadFile(Path("tags")), "Apple\n") << "the camera kept, no profile for sRGB";
}

TEST_F(OutputTest, SavingReportsWhatGoesWrongAndLeavesNothingBehind)
{
	WriteHalves(Path("halves.ppm"), 40, 20);
	WriteFile(Path("notes.txt"), "text");
	// The first path, a text file, is selected, so the viewer opens with no image to save.
	ShowInViewer({Path("notes.txt"), Path("halves.ppm")});
	PostToViewer(kViewerSaveImage);
	EXPECT_TRUE(WaitUntil([&] {
		std::vector<std::string> texts = AlertTexts();
		return texts.size() == 1 && texts[0] == "No image to save.";
	}));
	EXPECT_FALSE(Panel()->IsShowing());
	// Each wait expects exactly one alert, so every alert is closed before the next step.
	CloseAlerts();
	CloseViewer();

	ShowInViewer({Path("notes.txt"), Path("halves.ppm")}, 1);
	std::string inner = fFolder + "/inner";
	ASSERT_EQ(mkdir(inner.c_str(), 0755), 0);
	entry_ref innerRef;
	ASSERT_EQ(get_ref_for_path(inner.c_str(), &innerRef), B_OK);
	TranslatorMenuItem* png = nullptr;
	Panel()->Window()->Lock();
	png = dynamic_cast<TranslatorMenuItem*>(Panel()->FormatMenu()->FindItem("PNG image"));
	Panel()->Window()->Unlock();
	ASSERT_NE(png, nullptr);
	struct Case {
		const char* name;
		const char* alert;
	} cases[] = {
	    {"../escaped.png", "Could not create file."}, // a name never leaves its folder
	    {"sub/x.png", "Could not create file."},
	};
	for (const Case& c : cases) {
		// The message takes the place of the panel's confirmation and goes straight to the viewer,
		// so the names arrive exactly as given.
		BMessage save(kViewerSavePanelConfirmed);
		translator_id id = png->Translator();
		save.AddData("translator_id", B_RAW_TYPE, &id, sizeof(id), true);
		save.AddInt32("translator_format", (int32)png->Format());
		save.AddString("translator_mime", png->Mime());
		save.AddRef("directory", &innerRef);
		save.AddString("name", c.name);
		ASSERT_EQ(BMessenger(fViewer).SendMessage(&save), B_OK);
		EXPECT_TRUE(WaitUntil([&] {
			std::vector<std::string> texts = AlertTexts();
			return texts.size() == 1 && texts[0] == c.alert;
		})) << c.name;
		CloseAlerts();
	}
	// From the folder inner, "../escaped.png" would land here.
	EXPECT_FALSE(Exists(fFolder + "/escaped.png"));
	// A folder that cannot be written to.
	chmod(inner.c_str(), 0555);
	// Root may write whatever the mode says, so the case runs only where the folder really
	// refuses.
	if (access(inner.c_str(), W_OK) != 0) {
		SaveThroughPanel("PNG image", inner, "x.png");
		EXPECT_TRUE(WaitUntil([&] {
			std::vector<std::string> texts = AlertTexts();
			return texts.size() == 1 && texts[0] == "Could not create file.";
		}));
		CloseAlerts();
	}
	// Write permission is given back so that TearDown can clear whatever the folder holds.
	chmod(inner.c_str(), 0755);
	// ls -A lists hidden files too, and grep succeeds on any line of output, so a failing command
	// means an empty folder.
	EXPECT_EQ(system(("ls -A '" + inner + "' | grep -q .").c_str()) == 0, false)
	    << "nothing partial in the folder";
}

TEST_F(OutputTest, TheClipStartsOnePixelInsideTheSelectionHalfTransparent)
{
	WriteCoordinates(Path("c.ppm"), 100, 80);
	ShowInViewer({Path("c.ppm")}); // shown 1:1
	Select(BRect(10, 20, 39, 29));
	std::unique_ptr<BBitmap> clip(Clip());
	ASSERT_NE(clip, nullptr);
	EXPECT_EQ(clip->Bounds(), BRect(0, 0, 29, 9));
	rgb_color first = BitmapPixel(clip.get(), 0, 0);
	EXPECT_EQ(first.red, 11);
	EXPECT_EQ(first.green, 21);
	EXPECT_EQ(first.alpha, 0x80);
	// The size is the selection's, 30 by 10, but the cut starts at (11, 21). The last pixel is
	// thus (11 + 29, 21 + 9) = (40, 30), one beyond the selection's far corner.
	rgb_color last = BitmapPixel(clip.get(), 29, 9);
	EXPECT_EQ(last.red, 40);
	EXPECT_EQ(last.green, 30);

	// Shown at twice its size, the clip covers half the selection from its top left corner;
	// the rest stays transparent.
	InViewer([&](ViewerWindow* window, ViewerView*) { window->ResizeTo(199, 182); });
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
	clip.reset(Clip());
	EXPECT_EQ(BitmapPixel(clip.get(), 0, 0).red, 5);
	EXPECT_EQ(BitmapPixel(clip.get(), 0, 0).green, 10);
	// The cut is now 15 by 5 pixels from (5, 10), so its last column comes from 5 + 14 = 19.
	// Column 15 and row 5 are the first ones left unfilled.
	EXPECT_EQ(BitmapPixel(clip.get(), 14, 4).red, 19);
	EXPECT_EQ(BitmapPixel(clip.get(), 15, 0).alpha, 0);
	EXPECT_EQ(BitmapPixel(clip.get(), 0, 5).alpha, 0);
}

TEST_F(OutputTest, ARequestForDataGetsTargaAndARequestForAFileGetsItWritten)
{
	WriteCoordinates(Path("c.ppm"), 100, 80);
	ShowInViewer({Path("c.ppm")});
	Select(BRect(10, 20, 39, 29));

	BMessage data(B_COPY_TARGET);
	data.AddString("be:types", "image/png");
	BMessage reply;
	// This form waits for the answer, up to five seconds each for delivery and reply, as the times
	// are in microseconds.
	ASSERT_EQ(BMessenger(fViewer).SendMessage(&data, &reply, 5000000, 5000000), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_MIME_DATA);
	const void* bytes = nullptr;
	ssize_t size = 0;
	// PNG was asked for, yet the data comes under the Targa type.
	ASSERT_EQ(reply.FindData("image/x-targa", B_MIME_TYPE, &bytes, &size), B_OK);
	// BMemoryIO reads the bytes where they lie in the reply, so the reply must outlive the
	// decoding.
	BMemoryIO targa(bytes, size);
	std::unique_ptr<BBitmap> sent(BTranslationUtils::GetBitmap(&targa));
	ASSERT_NE(sent, nullptr);
	EXPECT_EQ(sent->Bounds(), BRect(0, 0, 29, 9));
	EXPECT_EQ(BitmapPixel(sent.get(), 0, 0).red, 11);

	entry_ref folder;
	ASSERT_EQ(get_ref_for_path(fFolder.c_str(), &folder), B_OK);
	struct Case {
		const char* name;
		const char* fileType;
		bool made;    // the drop target made the file beforehand
		bool written; // a picture is there afterwards
	} cases[] = {
	    {"c.ppm Clip", "image/png", true, true},
	    {"other Clip", "image/bmp", false, true},
	    {"odd Clip", "image/x-nobody-writes-this", true, false},
	    {"../outside Clip", "image/png", false, false},
	};
	for (const Case& c : cases) {
		std::string path = fFolder + "/" + c.name;
		if (c.made)
			WriteFile(path, "");
		// Naming the file type in "be:types" asks for a file instead of data. The format then
		// comes from "be:filetypes", and the place from "directory" and "name".
		BMessage file(B_COPY_TARGET);
		file.AddString("be:types", B_FILE_MIME_TYPE);
		file.AddString("be:filetypes", c.fileType);
		file.AddString("name", c.name);
		file.AddRef("directory", &folder);
		ASSERT_EQ(BMessenger(fViewer).SendMessage(&file), B_OK);
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
		if (c.written) {
			std::unique_ptr<BBitmap> got(BTranslationUtils::GetBitmapFile(path.c_str()));
			ASSERT_NE(got, nullptr) << c.name;
			EXPECT_EQ(got->Bounds(), BRect(0, 0, 29, 9)) << c.name;
			EXPECT_EQ(BitmapPixel(got.get(), 29, 9).green, 30) << c.name;
			EXPECT_EQ(TypeOf(path), c.fileType);
		} else if (c.made) {
			// No translator writes this type, so the file the drop target made stays empty but
			// still receives the requested type.
			EXPECT_EQ(ReadFile(path), "") << c.name;
			EXPECT_EQ(TypeOf(path), c.fileType) << c.name;
		}
	}
	// The last case would have put its file beside the test folder, not in it.
	EXPECT_FALSE(Exists(fFolder + "/../outside Clip"));
}
