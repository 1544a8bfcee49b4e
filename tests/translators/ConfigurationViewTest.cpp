// The translators' configuration views: offered through the roster, sized from the proposed
// extent, and their changes used by the next translation.

#include "TranslatorTestSupport.h"

#include <Control.h>
#include <Message.h>
#include <TranslatorRoster.h>
#include <View.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

translator_id TranslatorNamed(const char* wanted)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* ids = nullptr;
	int32 count = 0;
	roster->GetAllTranslators(&ids, &count);
	translator_id found = 0;
	for (int32 i = 0; i < count; i++) {
		const char* name;
		const char* info;
		int32 version;
		if (roster->GetTranslatorInfo(ids[i], &name, &info, &version) == B_OK &&
		    strcmp(name, wanted) == 0)
			found = ids[i];
	}
	delete[] ids;
	return found;
}

// What the control does when the user changes it: set the value, deliver its message.
void Change(BView* view, const char* name, int32 value)
{
	BControl* control = dynamic_cast<BControl*>(view->FindView(name));
	ASSERT_NE(control, nullptr) << name;
	control->SetValue(value);
	BMessage message(*control->Message());
	view->MessageReceived(&message);
}

} // namespace

TEST(ConfigurationViewTest, EveryTranslatorOffersAViewOfTheProposedWidth)
{
	for (const char* name :
	     {"BMP images", "JPEG images", "PNG images", "PPM images", "TGA images"}) {
		translator_id id = TranslatorNamed(name);
		ASSERT_NE(id, 0) << name;
		BView* view = nullptr;
		BRect extent(0, 0, 239, 239);
		ASSERT_EQ(BTranslatorRoster::Default()->MakeConfigurationView(id, nullptr, &view, &extent),
		          B_OK)
		    << name;
		ASSERT_NE(view, nullptr);
		EXPECT_EQ(extent.Width(), 239) << name;
		EXPECT_GE(extent.Height(), 60) << name;
		EXPECT_EQ(view->Bounds(), extent) << name;
		delete view;
	}
}

TEST(ConfigurationViewTest, ChangesAreUsedByTheNextTranslation)
{
	translator_id jpeg = TranslatorNamed("JPEG images");
	ASSERT_NE(jpeg, 0);
	BView* view = nullptr;
	BRect extent(0, 0, 239, 239);
	ASSERT_EQ(BTranslatorRoster::Default()->MakeConfigurationView(jpeg, nullptr, &view, &extent),
	          B_OK);
	std::unique_ptr<BView> owner(view);

	auto picture = MakePicture(160, 120, B_RGB32);
	size_t before = Encode(*picture, B_JPEG_FORMAT).size();
	Change(view, "quality", 10);
	EXPECT_LT(Encode(*picture, B_JPEG_FORMAT).size() * 3, before * 2);
	Change(view, "Full (4:4:4)", B_CONTROL_ON);
	Bytes after = Encode(*picture, B_JPEG_FORMAT);
	// The first component's sampling factors, in the baseline frame header after the tables.
	bool found = false;
	for (size_t i = 2; i + 12 < after.size(); i++) {
		if (after[i] == 0xff && after[i + 1] == 0xc0) {
			EXPECT_EQ(after[i + 11], 0x11) << "4:4:4";
			found = true;
			break;
		}
	}
	EXPECT_TRUE(found);

	// A new view shows the saved values; put them back for the other tests.
	BView* second = nullptr;
	ASSERT_EQ(BTranslatorRoster::Default()->MakeConfigurationView(jpeg, nullptr, &second, &extent),
	          B_OK);
	std::unique_ptr<BView> secondOwner(second);
	BControl* quality = dynamic_cast<BControl*>(second->FindView("quality"));
	ASSERT_NE(quality, nullptr);
	EXPECT_EQ(quality->Value(), 10);
	Change(second, "quality", 90);
	Change(second, "Quarter (4:2:0)", B_CONTROL_ON);
	EXPECT_EQ(Encode(*picture, B_JPEG_FORMAT).size(), before);
	unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Quernix/translators/JPEG").c_str());
}
