// Dragging the selection out of the viewer: the press inside a finished selection that moves
// before the button goes up starts a drag whose message offers every picture format the
// translators write; the drag's picture is the selected part of the image, half transparent.
#include "ViewerView.h"

#include "ViewerGeometry.h"
#include "ViewerGlobals.h"

#include <OutputFormat.h>

#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>
#include <Mime.h>
#include <TranslatorRoster.h>
#include <Window.h>

#include <cstring>
#include <string>

namespace {

const bigtime_t kDragPollDelay = 40000;
const size_t kClipNameLength = 255;
const uint8 kClipAlpha = 0x80;

} // namespace

bool ViewerView::StartedDrag(BPoint where)
{
	for (;;) {
		BPoint p;
		uint32 buttons = 0;
		GetMouse(&p, &buttons, true);
		if (buttons == 0)
			return false;
		if (p != where)
			break;
		snooze(kDragPollDelay);
	}
	BMessage drag = DragMessageFor(where);
	BBitmap* bitmap = NewDragBitmap();
	CropForDrag(&bitmap);
	DragMessage(&drag, bitmap, B_OP_ALPHA, where - fSelection.LeftTop(), Window());
	return true;
}

BMessage ViewerView::DragMessageFor(BPoint where)
{
	BMessage drag(B_SIMPLE_DATA);
	drag.AddRect("be:_frame", fSelection);
	drag.AddPoint("be:_source_point", where);
	for (const OutputFormat& format : MenuFormats(BTranslatorRoster::Default())) {
		drag.AddString("be:types", B_FILE_MIME_TYPE);
		drag.AddString("be:types", format.mime.c_str());
		drag.AddString("be:filetypes", format.mime.c_str());
		drag.AddString("be:type_descriptions", format.name.c_str());
	}
	drag.AddInt32("be:actions", B_COPY_TARGET);
	std::string clip = std::string(gWindowTitle) + " Clip";
	drag.AddString("be:clip_name", clip.substr(0, kClipNameLength).c_str());
	return drag;
}

BBitmap* ViewerView::NewDragBitmap() const
{
	// The selection's size; its pixels are addressed from the top left corner.
	return new BBitmap(fSelection.OffsetToCopy(0, 0), B_BITMAP_ACCEPTS_VIEWS, B_RGB32);
}

void ViewerView::CropForDrag(BBitmap** bitmap)
{
	BBitmap* target = bitmap != nullptr ? *bitmap : nullptr;
	if (target == nullptr || target->InitCheck() != B_OK || fBitmap == nullptr)
		return;
	CropArea area = DragCropArea(fImageRect, fSelection, Frame());
	if (area.width <= 0 || area.height <= 0)
		return;
	// Same bytes as B_RGB32, but the renderer then carries the fourth byte into the target.
	BBitmap crop(BRect(0, 0, area.width - 1, area.height - 1), B_RGBA32);
	if (crop.InitCheck() != B_OK)
		return;
	// What the image does not cover stays transparent.
	memset(crop.Bits(), 0, crop.BitsLength());
	int32 imageWidth = fBitmap->Bounds().IntegerWidth() + 1;
	int32 imageHeight = fBitmap->Bounds().IntegerHeight() + 1;
	int32 sourceRow = fBitmap->BytesPerRow() / 4 * 4;
	const uint8* source = (const uint8*)fBitmap->Bits();
	uint8* pixels = (uint8*)crop.Bits();
	for (int32 y = 0; y < area.height; y++) {
		int32 sy = area.y0 + y;
		if (sy < 0 || sy >= imageHeight)
			continue;
		for (int32 x = 0; x < area.width; x++) {
			int32 sx = area.x0 + x;
			if (sx < 0 || sx >= imageWidth)
				continue;
			const uint8* from = source + (size_t)sy * sourceRow + (size_t)sx * 4;
			uint8* to = pixels + (size_t)y * crop.BytesPerRow() + (size_t)x * 4;
			to[0] = from[0];
			to[1] = from[1];
			to[2] = from[2];
			to[3] = kClipAlpha;
		}
	}
	if (!target->Lock())
		return;
	BRect bounds = target->Bounds();
	BView* view = new BView(BRect(0, 0, area.width - 1 - bounds.left, area.height - 1 - bounds.top),
	                        "_bmv", B_FOLLOW_NONE, B_WILL_DRAW);
	target->AddChild(view);
	view->DrawBitmapAsync(&crop, crop.Bounds(), BRect(0, 0, area.width - 1, area.height - 1));
	view->Sync();
	target->Unlock();
}
