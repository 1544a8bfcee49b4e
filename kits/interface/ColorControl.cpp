/*
 * Lets the user pick a colour on four ramps or by typing channel numbers. The packed control value
 * is the single record of the colour; the ramps are painted from it and the fields are rewritten
 * whenever SetValue runs. A click or drag becomes a channel and a level, while a field edit
 * arrives as a message to the control itself. Both routes compare the result with the current
 * value and invoke only on a real change. Geometry all derives from the ramp frame, so painting
 * and hit testing agree.
 */
#include "ColorControl.h"

#include <ControlLook.h>
#include <Message.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr uint32 kFieldChanged = 'ccfc';
constexpr float kFieldWidth = 84;
constexpr float kFieldGap = 6;

int32 Pack(rgb_color c)
{
	// Widened to unsigned before shifting, since a red of 128 or more would overflow a signed int.
	// Red 255, green 128, blue 0 and alpha 255 pack to 0xFF8000FF, which is negative as an int32.
	return (int32)(((uint32)c.red << 24) | ((uint32)c.green << 16) | ((uint32)c.blue << 8) |
	               c.alpha);
}

// Ramp 0 is grey (all three channels at once), ramps 1 to 3 are red, green and blue.
void SetRampLevel(rgb_color* c, int32 ramp, uint8 level)
{
	if (ramp == 0)
		c->red = c->green = c->blue = level;
	else if (ramp == 1)
		c->red = level;
	else if (ramp == 2)
		c->green = level;
	else
		c->blue = level;
}
} // namespace

BColorControl::BColorControl(BPoint leftTop, color_control_layout layout, float cellSize,
                             const char* name, BMessage* message, bool)
    : BControl(BRect(leftTop, leftTop), name, nullptr, message, B_FOLLOW_LEFT | B_FOLLOW_TOP,
               B_WILL_DRAW | B_NAVIGABLE),
      fLayout(layout), fCellSize(std::max(1.0f, cellSize))
{
	static const char* labels[3] = {"Red:", "Green:", "Blue:"};
	for (int i = 0; i < 3; i++) {
		BMessage* changed = new BMessage(kFieldChanged);
		fField[i] = new BTextControl(BRect(0, 0, kFieldWidth, 10), "_channel", labels[i], "0",
		                             changed, B_FOLLOW_LEFT | B_FOLLOW_TOP);
		fField[i]->SetDivider(46);
		// Three characters still allow numbers up to 999; MessageReceived clamps them.
		fField[i]->TextView()->SetMaxBytes(3);
		// Blocks printable characters other than digits. Codes below the space stay allowed, so
		// Backspace keeps working.
		for (char c = 0; c < 127; c++)
			if (c >= ' ' && (c < '0' || c > '9'))
				fField[i]->TextView()->DisallowChar(c);
		AddChild(fField[i]);
	}
	SetValueNoUpdate(Pack(make_color(0, 0, 0)));
	// Needs the fields to exist, as it reads the height of the first one. It also gives the view
	// its real size, which starts out empty.
	LayOut();
	UpdateFields();
}

BColorControl::~BColorControl() = default;

BRect BColorControl::RampFrame() const
{
	// The layout's number is its column count, and the rows make up 256 cells. With 32 columns and
	// a cell size of 4 there are 8 rows, so the frame is (0, 0, 129, 33): 128 by 32 pixels of
	// colour inside a one pixel border.
	float columns = (float)fLayout;
	float rows = 256.0f / columns;
	return BRect(0, 0, columns * fCellSize + 1, rows * fCellSize + 1);
}

void BColorControl::LayOut()
{
	BRect ramps = RampFrame();
	float fieldHeight = fField[0]->Bounds().Height();
	float x = ramps.right + kFieldGap;
	// The taller of the ramps and the three stacked fields decides the height. Ramps of 33 and
	// fields of 20 give max(33, 62) = 62 and a spacing of 1, placing the fields at 0, 21 and 42.
	// GetPreferredSize repeats this sum, so change both together.
	float totalHeight = std::max(ramps.Height(), 3 * (fieldHeight + 1) - 1);
	float spacing = std::floor((totalHeight - 3 * fieldHeight) / 2);
	for (int i = 0; i < 3; i++)
		fField[i]->MoveTo(x, i * (fieldHeight + spacing));
	ResizeTo(x + kFieldWidth, totalHeight);
}

void BColorControl::UpdateFields()
{
	rgb_color c = ValueAsColor();
	uint8 channel[3] = {c.red, c.green, c.blue};
	for (int i = 0; i < 3; i++) {
		char text[8];
		snprintf(text, sizeof(text), "%d", channel[i]);
		// A field that already shows the number is left untouched; "007" differs from "7" and is
		// rewritten.
		if (std::string(fField[i]->Text()) != text)
			fField[i]->SetText(text);
	}
}

void BColorControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	for (auto* field : fField) {
		// Without a target of their own the fields would fall back to the window, and their edits
		// would not reach MessageReceived here. The base call comes first so that ViewColor is
		// already the parent's.
		field->SetTarget(this);
		field->SetViewColor(ViewColor());
		field->SetLowColor(ViewColor());
	}
}

bool BColorControl::ChannelAt(BPoint where, int32* channel, uint8* level) const
{
	BRect inside = RampFrame().InsetByCopy(1, 1);
	if (where.y < inside.top || where.y > inside.bottom + 0.5f)
		return false;
	// Each ramp takes a quarter of the height. With 32 rows of pixels starting at 1 the band is 8,
	// so y = 17 gives (17 - 1) / 8 = 2, green. Only y can reject a point; x beyond either end
	// becomes level 0 or 255.
	float band = (inside.Height() + 1) / 4;
	*channel = std::clamp((int32)((where.y - inside.top) / band), (int32)0, (int32)3);
	float fraction =
	    std::clamp((where.x - inside.left) / std::max(1.0f, inside.Width()), 0.0f, 1.0f);
	*level = (uint8)std::lround(fraction * 255);
	return true;
}

void BColorControl::Draw(BRect)
{
	BRect ramps = RampFrame();
	BRect inside = ramps.InsetByCopy(1, 1);
	float band = (inside.Height() + 1) / 4;
	int32 cells = (int32)fLayout;
	rgb_color current = ValueAsColor();
	for (int32 channel = 0; channel < 4; channel++) {
		// Both edges are floored from the same formula, so neighbouring ramps meet without a gap
		// or overlap even when the band is not a whole number.
		float top = std::floor(inside.top + channel * band);
		float bottom = std::floor(inside.top + (channel + 1) * band) - 1;
		for (int32 cell = 0; cell < cells; cell++) {
			// Spreads the levels so that the first cell is 0 and the last exactly 255; of 32
			// cells, number 16 gets 16 * 255 / 31 = 131.
			uint8 level = (uint8)(cells > 1 ? cell * 255 / (cells - 1) : 255);
			rgb_color c = {0, 0, 0, 255};
			SetRampLevel(&c, channel, level);
			if (!IsEnabled())
				c = ControlLook::Tint(c, 60);
			SetHighColor(c);
			float left = inside.left + cell * fCellSize;
			FillRect(BRect(left, top, left + fCellSize - 1, bottom));
		}
		// The current level of the channel, marked on its ramp.
		uint8 value = channel == 0   ? (uint8)((current.red + current.green + current.blue) / 3)
		              : channel == 1 ? current.red
		              : channel == 2 ? current.green
		                             : current.blue;
		// The grey ramp has a mark only when the three channels are equal, as no grey level
		// matches other colours.
		if (channel == 0 && !(current.red == current.green && current.green == current.blue))
			continue;
		float x = std::floor(inside.left + value * (inside.Width()) / 255.0f);
		// Dark on bright levels and light on dark ones, so the mark stands out.
		SetHighColor(value > 140 ? ControlLook::kText : ControlLook::kLight);
		StrokeLine(BPoint(x, top), BPoint(x, bottom));
	}
	ControlLook::DrawBevel(this, ramps, false);
	if (IsFocus() && Window() != nullptr && Window()->IsActive()) {
		SetHighColor(ControlLook::kFocus);
		StrokeRect(ramps);
	}
}

void BColorControl::SetFromPoint(BPoint where)
{
	int32 channel;
	uint8 level;
	if (!ChannelAt(where, &channel, &level))
		return;
	// During a drag the ramp where it began wins over the one under the pointer. A value of -1
	// means no drag.
	if (fTrackChannel >= 0)
		channel = fTrackChannel;
	rgb_color c = ValueAsColor();
	SetRampLevel(&c, channel, level);
	// Avoids a message for each pointer move that stays on the same level.
	if (Pack(c) == Value())
		return;
	SetValue(c);
	Invoke();
}

void BColorControl::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	int32 channel;
	uint8 level;
	if (!ChannelAt(where, &channel, &level))
		return;
	// Cleared first so that the press uses the ramp under the pointer; the channel is then kept
	// for the moves that follow.
	fTrackChannel = -1;
	SetFromPoint(where);
	fTrackChannel = channel;
	SetTracking(true);
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS | B_NO_POINTER_HISTORY);
}

void BColorControl::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (IsTracking()) {
		// Keeps a drag alive above or below the ramps, where ChannelAt would return false.
		BRect inside = RampFrame().InsetByCopy(1, 1);
		where.y = std::clamp(where.y, inside.top, inside.bottom);
		SetFromPoint(where);
	}
	BControl::MouseMoved(where, transit, dragMessage);
}

void BColorControl::MouseUp(BPoint)
{
	SetTracking(false);
	fTrackChannel = -1;
}

void BColorControl::KeyDown(const char* bytes, int32 numBytes)
{
	// The value is a colour, not on or off: space and Enter do not toggle it.
	BView::KeyDown(bytes, numBytes);
}

void BColorControl::MessageReceived(BMessage* message)
{
	if (message->what != kFieldChanged) {
		BControl::MessageReceived(message);
		return;
	}
	rgb_color c = ValueAsColor();
	// The pointers lead into c, so the loop replaces the three channels in place and alpha
	// survives. An empty field counts as 0 and 300 becomes 255.
	uint8* channel[3] = {&c.red, &c.green, &c.blue};
	for (int i = 0; i < 3; i++)
		*channel[i] = (uint8)std::clamp(atoi(fField[i]->Text()), 0, 255);
	// When the colour is the same, the text may still need tidying, such as "300" typed while the
	// channel is already 255.
	if (Pack(c) != Value()) {
		SetValue(c);
		Invoke();
	} else
		UpdateFields();
}

void BColorControl::GetPreferredSize(float* width, float* height)
{
	BRect ramps = RampFrame();
	float fieldHeight = fField[0]->Bounds().Height();
	if (width != nullptr)
		*width = ramps.right + kFieldGap + kFieldWidth;
	if (height != nullptr)
		*height = std::max(ramps.Height(), 3 * (fieldHeight + 1) - 1);
}

void BColorControl::SetValue(int32 value)
{
	// The colour overload ends here too, which keeps the fields in step. SetValueNoUpdate bypasses
	// this, so the constructor calls UpdateFields itself.
	BControl::SetValue(value);
	UpdateFields();
}

void BColorControl::SetValue(rgb_color color)
{
	SetValue(Pack(color));
}

rgb_color BColorControl::ValueAsColor() const
{
	uint32 v = (uint32)Value();
	return rgb_color{(uint8)(v >> 24), (uint8)(v >> 16), (uint8)(v >> 8), (uint8)v};
}

void BColorControl::SetEnabled(bool enabled)
{
	BControl::SetEnabled(enabled);
	for (auto* field : fField)
		field->SetEnabled(enabled);
}

void BColorControl::SetCellSize(float size)
{
	// A cell is at least one pixel wide. LayOut then resizes the whole view to match.
	fCellSize = std::max(1.0f, size);
	LayOut();
	Invalidate();
}

void BColorControl::SetLayout(color_control_layout layout)
{
	fLayout = layout;
	LayOut();
	Invalidate();
}
