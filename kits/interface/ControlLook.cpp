/*
 * Supplies the shared look of the controls: faces, frames, marks, arrows and focus lines, plus two
 * helpers that place and shorten text. Nothing is remembered between calls; each drawing function
 * paints straight into the view it is given. They leave the view's high colour changed, so a
 * caller must set its own colour before drawing more, as the button does for its label. Frames are
 * drawn inside the rectangle passed in, and callers inset their contents by the frame's thickness.
 */
#include "ControlLook.h"

#include <Font.h>
#include <View.h>

#include <algorithm>
#include <cmath>

rgb_color ControlLook::Tint(rgb_color base, int amount)
{
	auto shift = [amount](uint8 c) {
		// The amount is a percentage, towards white when positive and towards black when negative.
		// A channel of 200 becomes 200 + 55 * 40 / 100 = 222 at 40, and 170 at -15. The clamp
		// covers amounts beyond 100 either way.
		int v = amount > 0 ? c + (255 - c) * amount / 100 : c + c * amount / 100;
		return (uint8)std::clamp(v, 0, 255);
	};
	return rgb_color{shift(base.red), shift(base.green), shift(base.blue), base.alpha};
}

void ControlLook::DrawButton(BView* view, BRect frame, rgb_color base, bool pressed, bool enabled)
{
	rgb_color face = pressed ? kPressedFace : Tint(base, 40);
	rgb_color outline = enabled ? kDarkShadow : kShadow;
	// The fill comes first because the outline uses the same rectangle and would be painted over.
	view->SetHighColor(face);
	view->FillRoundRect(frame, 3, 3);
	view->SetHighColor(outline);
	view->StrokeRoundRect(frame, 3, 3);
	// Inner bevel, one pixel inside the outline and clear of its rounded corners.
	BRect inner = frame.InsetByCopy(1, 1);
	// Light above and dark below look raised; swapping them makes the pressed button look sunken.
	view->SetHighColor(pressed ? kShadow : kLight);
	view->StrokeLine(BPoint(inner.left + 1, inner.top), BPoint(inner.right - 1, inner.top));
	view->StrokeLine(BPoint(inner.left, inner.top + 1), BPoint(inner.left, inner.bottom - 1));
	view->SetHighColor(pressed ? kLight : Tint(base, -15));
	view->StrokeLine(BPoint(inner.left + 1, inner.bottom), BPoint(inner.right - 1, inner.bottom));
	view->StrokeLine(BPoint(inner.right, inner.top + 1), BPoint(inner.right, inner.bottom - 1));
}

void ControlLook::DrawDefaultFrame(BView* view, BRect frame)
{
	view->SetHighColor(kDarkShadow);
	view->StrokeRoundRect(frame, 4, 4);
	view->SetHighColor(kShadow);
	// The two rings take the outer two pixels. With a button inset of 3, one pixel of background
	// remains between them and the face.
	view->StrokeRoundRect(frame.InsetByCopy(1, 1), 3, 3);
}

void ControlLook::DrawBevel(BView* view, BRect frame, bool raised)
{
	view->SetHighColor(raised ? kLight : kShadow);
	view->StrokeLine(frame.LeftBottom(), frame.LeftTop());
	view->StrokeLine(frame.LeftTop(), frame.RightTop());
	view->SetHighColor(raised ? kShadow : kLight);
	// The second pair of lines starts one pixel in, so the top right and bottom left corners keep
	// the first colour.
	view->StrokeLine(BPoint(frame.right, frame.top + 1), frame.RightBottom());
	view->StrokeLine(frame.RightBottom(), BPoint(frame.left + 1, frame.bottom));
}

void ControlLook::DrawSunkenFrame(BView* view, BRect frame)
{
	// Together the two bevels take two pixels on each side, which is why DrawCheckBox insets its
	// fill by 2.
	DrawBevel(view, frame, false);
	BRect inner = frame.InsetByCopy(1, 1);
	view->SetHighColor(kDarkShadow);
	view->StrokeLine(inner.LeftBottom(), inner.LeftTop());
	view->StrokeLine(inner.LeftTop(), inner.RightTop());
	view->SetHighColor(kPanel);
	view->StrokeLine(BPoint(inner.right, inner.top + 1), inner.RightBottom());
	view->StrokeLine(inner.RightBottom(), BPoint(inner.left + 1, inner.bottom));
}

void ControlLook::DrawEtchedFrame(BView* view, BRect frame)
{
	// A groove: shadow outline, light outline one pixel to the right and below.
	view->SetHighColor(kShadow);
	view->StrokeRect(BRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
	view->SetHighColor(kLight);
	// The inner light lines stop at right - 2 and bottom - 2 so as not to cover the dark outline
	// at - 1. The groove is two pixels thick, the width BBox allows for a fancy border.
	view->StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.right - 2, frame.top + 1));
	view->StrokeLine(BPoint(frame.left + 1, frame.top + 1),
	                 BPoint(frame.left + 1, frame.bottom - 2));
	view->StrokeLine(BPoint(frame.left, frame.bottom), frame.RightBottom());
	view->StrokeLine(BPoint(frame.right, frame.top), frame.RightBottom());
}

void ControlLook::DrawPlainFrame(BView* view, BRect frame)
{
	view->SetHighColor(kShadow);
	view->StrokeRect(frame);
}

void ControlLook::DrawCheckBox(BView* view, BRect box, bool on, bool enabled, bool pressed)
{
	// Pressed comes before enabled: a held box takes the panel colour whatever its state.
	view->SetHighColor(pressed ? kPanel : (enabled ? kDocument : Tint(kPanel, 40)));
	view->FillRect(box.InsetByCopy(2, 2));
	DrawSunkenFrame(view, box);
	if (!on)
		return;
	// A cross, two pixels thick, inside the white square.
	BRect m = box.InsetByCopy(3, 3);
	view->SetHighColor(enabled ? kMark : kShadow);
	view->SetPenSize(2);
	view->StrokeLine(m.LeftTop(), m.RightBottom());
	view->StrokeLine(m.LeftBottom(), m.RightTop());
	// Pen size belongs to the view, so it must go back to 1 or later lines would come out thick.
	view->SetPenSize(1);
}

void ControlLook::DrawRadioButton(BView* view, BRect box, bool on, bool enabled, bool pressed)
{
	view->SetHighColor(pressed ? kPanel : (enabled ? kDocument : Tint(kPanel, 40)));
	view->FillEllipse(box);
	view->SetHighColor(kShadow);
	// Angles run counterclockwise from the right, so 45 to 225 is the upper left half. Shadow
	// there and light on the other half make the circle look sunken.
	view->StrokeArc(box, 45, 180);
	view->SetHighColor(kLight);
	view->StrokeArc(box, 225, 180);
	view->SetHighColor(enabled ? kDarkShadow : kShadow);
	view->StrokeArc(box.InsetByCopy(1, 1), 45, 180);
	if (!on)
		return;
	view->SetHighColor(enabled ? kMark : kShadow);
	view->FillEllipse(box.InsetByCopy(4, 4));
}

void ControlLook::DrawArrow(BView* view, BRect frame, int direction, bool enabled)
{
	float cx = std::floor((frame.left + frame.right) / 2);
	float cy = std::floor((frame.top + frame.bottom) / 2);
	// The size is a quarter of the shorter side but at least 2, so the arrow stays visible in a
	// tiny frame.
	float s = std::max(2.0f, std::floor(std::min(frame.Width(), frame.Height()) / 4));
	BPoint a, b, c;
	// 0 points left, 1 right, 2 up and any other value down. In a frame from 0 to 16, s is 4 and
	// the centre 8, so the left arrow has its tip at x = 6 and its base at x = 10, from y = 4 to
	// 12.
	switch (direction) {
	case 0:
		a = BPoint(cx - s / 2, cy), b = BPoint(cx + s / 2, cy - s), c = BPoint(cx + s / 2, cy + s);
		break;
	case 1:
		a = BPoint(cx + s / 2, cy), b = BPoint(cx - s / 2, cy - s), c = BPoint(cx - s / 2, cy + s);
		break;
	case 2:
		a = BPoint(cx, cy - s / 2), b = BPoint(cx - s, cy + s / 2), c = BPoint(cx + s, cy + s / 2);
		break;
	default:
		a = BPoint(cx, cy + s / 2), b = BPoint(cx - s, cy - s / 2), c = BPoint(cx + s, cy - s / 2);
		break;
	}
	view->SetHighColor(enabled ? kText : kShadow);
	view->FillTriangle(a, b, c);
}

void ControlLook::DrawFocusLine(BView* view, float left, float right, float y)
{
	view->SetHighColor(kFocus);
	view->StrokeLine(BPoint(left, y), BPoint(right, y));
	view->SetHighColor(kLight);
	// The light line takes the row below y, so callers must leave room for two rows.
	view->StrokeLine(BPoint(left, y + 1), BPoint(right, y + 1));
}

float ControlLook::CenteredBaseline(const BFont& font, BRect frame)
{
	font_height fh;
	font.GetHeight(&fh);
	// Ascent and descent are rounded up separately so the baseline falls on a whole pixel. In a
	// frame with top 0 and height 24, an ascent of 11.2 and a descent of 3 give 15 rows of text
	// and a baseline of 5 + 12 = 17.
	float textHeight = std::ceil(fh.ascent) + std::ceil(fh.descent);
	return std::floor(frame.top + (frame.Height() + 1 - textHeight) / 2 + std::ceil(fh.ascent));
}

std::string ControlLook::TruncateEnd(const BFont& font, const char* text, float width)
{
	std::string s = text != nullptr ? text : "";
	if (font.StringWidth(s.c_str()) <= width)
		return s;
	const char* ellipsis = "…";
	float ellipsisWidth = font.StringWidth(ellipsis);
	// Drops characters from the end until the rest fits together with the ellipsis. If nothing
	// fits, the string runs empty and the ellipsis is returned alone, even when it is wider than
	// the limit.
	while (!s.empty()) {
		// Drop one whole UTF-8 character.
		size_t cut = s.size() - 1;
		// Bytes of the form 10xxxxxx continue a character, so the cut steps back to its first
		// byte. For a final "é" (C3 A9) it moves from A9 to C3 and both bytes go.
		while (cut > 0 && (s[cut] & 0xC0) == 0x80)
			cut--;
		s.erase(cut);
		if (font.StringWidth(s.c_str()) + ellipsisWidth <= width)
			break;
	}
	return s + ellipsis;
}
