// The one look every control shares: panel grey, bevelled edges, black 12 px text and the
// keyboard-navigation blue. Controls draw their frames through these helpers so that a change of
// shade is made once.
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>

#include <string>

class BFont;
class BView;

class ControlLook {
public:
	static constexpr rgb_color kPanel{216, 216, 216, 255};
	static constexpr rgb_color kLight{255, 255, 255, 255};
	static constexpr rgb_color kShadow{152, 152, 152, 255};
	static constexpr rgb_color kDarkShadow{108, 108, 108, 255};
	static constexpr rgb_color kButtonFace{232, 232, 232, 255};
	static constexpr rgb_color kPressedFace{184, 184, 184, 255};
	static constexpr rgb_color kText{0, 0, 0, 255};
	static constexpr rgb_color kDisabledText{144, 144, 144, 255};
	static constexpr rgb_color kFocus{0, 0, 229, 255};
	static constexpr rgb_color kDocument{255, 255, 255, 255};
	static constexpr rgb_color kSelection{176, 176, 176, 255};
	static constexpr rgb_color kMenuSelection{152, 152, 200, 255};
	static constexpr rgb_color kBar{50, 150, 255, 255};
	static constexpr rgb_color kMark{0, 0, 0, 255};

	// A colour lighter (amount > 0) or darker (amount < 0) than base, alpha kept.
	static rgb_color Tint(rgb_color base, int amount);

	// A rounded, raised button face; pressed draws it pushed in.
	static void DrawButton(BView* view, BRect frame, rgb_color base, bool pressed, bool enabled);
	// The heavier outline of the default button around its face.
	static void DrawDefaultFrame(BView* view, BRect frame);
	// One-pixel raised or sunken bevel (light top-left, shadow bottom-right, or the reverse).
	static void DrawBevel(BView* view, BRect frame, bool raised);
	// The two-pixel sunken frame of text fields, lists and scroll views.
	static void DrawSunkenFrame(BView* view, BRect frame);
	// Fancy (etched) or plain box outline.
	static void DrawEtchedFrame(BView* view, BRect frame);
	static void DrawPlainFrame(BView* view, BRect frame);

	static void DrawCheckBox(BView* view, BRect box, bool on, bool enabled, bool pressed);
	static void DrawRadioButton(BView* view, BRect box, bool on, bool enabled, bool pressed);
	// A small filled arrow pointing in direction 0 left, 1 right, 2 up, 3 down.
	static void DrawArrow(BView* view, BRect frame, int direction, bool enabled);
	// The blue focus underline below a label, light line under it.
	static void DrawFocusLine(BView* view, float left, float right, float y);

	// Baseline that centres a font's text vertically in frame.
	static float CenteredBaseline(const BFont& font, BRect frame);
	// text shortened with an ellipsis at its end so that it fits width.
	static std::string TruncateEnd(const BFont& font, const char* text, float width);
};
