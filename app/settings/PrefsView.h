// The preferences window's view: the category list on the left and, on the right, the box with
// the controls of one panel, each built from its entry of the settings record.
#pragma once

#include <View.h>

class BBox;
class BCheckBox;
class BStringItem;
class BTextControl;
class MyOutlineListView;
struct PrefsControl;

class PrefsView : public BView {
public:
	explicit PrefsView(BRect frame);
	~PrefsView() override;

	void MessageReceived(BMessage* message) override;

	// Each stores the panel shown so far and builds its own.
	void LoadFileInputPanel();
	void LoadFileOutputPanel();
	void LoadWindowPanel();
	// Each stores its panel's controls into the settings record.
	void SaveFileInputPanel();
	void SaveFileOutputPanel();
	void SaveWindowPanel();
	// Stores the panel that LastPrefsPanel names.
	void SaveInfo();
	// SaveInfo, then removes and deletes every control of the panel box.
	void SaveInfoAndClearWidgets();

	MyOutlineListView* CategoryList() const { return fCategoryList; }
	BBox* PanelBox() const { return fPanelBox; }

private:
	void LoadPanel(int32 panel);
	void SavePanel(int32 panel);
	void CheckBoxToggled(int32 number);
	void CategoryClicked();
	BCheckBox*& CheckBox(int32 number) { return fCheckBox[number - 1]; }
	BTextControl*& TextControl(int32 number) { return fTextControl[number - 1]; }

	MyOutlineListView* fCategoryList = nullptr;
	BStringItem* fRootItem = nullptr;
	BBox* fCategoryBox = nullptr;
	BBox* fPanelBox = nullptr;
	// CheckBox1 ... CheckBox6 and TextControl1, 2 of the shown panel; null where it has none.
	BCheckBox* fCheckBox[6] = {};
	BTextControl* fTextControl[2] = {};
};
