// The colour scheme: five groups of controls, each painted with its colour, and the colour drops
// that recolour the group under the drop point.
#include "View.h"

#include "FilterListView.h"

#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <MenuField.h>
#include <Message.h>
#include <StatusBar.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <TypeConstants.h>
#include <Window.h>

#include <vector>

namespace {

// Boxes, labels and fields take the colour as their low colour too; buttons do not.
void Paint(BView* view, rgb_color color, bool low)
{
	// A control that does not exist yet is passed over, so a group can be painted at any stage of
	// construction.
	if (view == nullptr)
		return;
	view->SetViewColor(color);
	if (low)
		view->SetLowColor(color);
	// Setting a colour does not redraw anything by itself.
	view->Invalidate();
}

} // namespace

// Collects the controls of the group, then paints them in one loop. It leaves fSettings alone, so
// a caller that wants the colour kept must store it, as ColourDropped() does. An unknown group
// changes nothing.
void View::SetAppColors(int group, rgb_color color)
{
	struct Part {
		BView* view;
		bool low;
	};
	std::vector<Part> parts;
	switch (group) {
	case 1:
		parts = {{fImageBox, true}};
		break;
	case 2:
		parts = {{fStatusBar, true}};
		break;
	case 3:
		parts = {
		    {fFilterBox, true},          {fAvailableBox, true},        {fActiveBox, true},
		    {fMoveRightButton, false},   {fMoveAllRightButton, false}, {fMoveLeftButton, false},
		    {fMoveAllLeftButton, false}, {fFilterInfoBox, true},       {fDescriptionLabel, true},
		    {fFilterDescription, true},  {fAuthorLabel, true},         {fFilterAuthor, true},
		    {fVersionLabel, true},       {fFilterVersion, true},       {fConfigureButton, false}};
		break;
	case 4:
		parts = {{fFileOptionsBox, true},      {fSaveInOriginalFolder, true},
		         {fFormatField, true},         {fOutputPathDisplay, true},
		         {fChooseFolderButton, false}, {fFormatSettingsButton, false},
		         {fOutputFolderLabel, true}};
		break;
	case 5:
		for (BStringView* label : fStatistics)
			parts.push_back({label, true});
		parts.push_back({fConvertButton, false});
		break;
	case 10:
		// Calls itself once for each group and returns, since group 10 has no controls of its own.
		SetAppColors(1, fSettings.DragBoxColor);
		SetAppColors(2, fSettings.ConversionStatusColor);
		SetAppColors(3, fSettings.FilterBoxColor);
		SetAppColors(4, fSettings.FileOptionsBoxColor);
		SetAppColors(5, fSettings.MainBackgroundViewColor);
		return;
	default:
		return;
	}
	for (const Part& part : parts)
		Paint(part.view, color, part.low);
	// Group 5 is the background, so the main view itself is painted along with its labels and
	// button.
	if (group == 5) {
		SetViewColor(color);
		Invalidate();
	}
}

void View::ColourDropped(BMessage* message)
{
	const void* data = nullptr;
	ssize_t size = 0;
	// An rgb_color takes four bytes, so shorter data is not read.
	if (message->FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size) != B_OK || size < 4)
		return;
	rgb_color color = *static_cast<const rgb_color*>(data);
	BPoint where;
	// Without a drop point, (-1, -1) lies outside all four frames below and the colour goes to the
	// background. The converted point can be compared with those frames because this view fills
	// the window.
	if (message->FindPoint("_drop_point_", &where) != B_OK)
		where = BPoint(-1, -1);
	else
		where = Window()->ConvertFromScreen(where);
	int group = 5;
	if (fImageBox->Frame().Contains(where))
		group = 1;
	else if (fStatusBar->Frame().Contains(where))
		group = 2;
	else if (fFilterBox->Frame().Contains(where))
		group = 3;
	else if (fFileOptionsBox->Frame().Contains(where))
		group = 4;
	SetAppColors(group, color);
	// The order has to follow the group numbers: group 3 stores into index 2, the filter box
	// colour.
	rgb_color* stored[] = {&fSettings.DragBoxColor, &fSettings.ConversionStatusColor,
	                       &fSettings.FilterBoxColor, &fSettings.FileOptionsBoxColor,
	                       &fSettings.MainBackgroundViewColor};
	*stored[group - 1] = color;
}
