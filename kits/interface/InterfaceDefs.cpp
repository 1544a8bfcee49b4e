/*
 * Answers questions about the desktop's look and input state with mostly fixed values. Colours
 * come from a constant table, and tint_color derives shades from any colour while keeping its
 * alpha. The modifier keys and the beep go through the default DisplayBackend, while click speed
 * and workspaces are constants.
 */
#include <InterfaceDefs.h>

#include <backend/DisplayBackend.h>

#include <cstring>

using BPrivate::DisplayBackend;

rgb_color ui_color(color_which which)
{
	switch (which) {
	case B_PANEL_BACKGROUND_COLOR:
	case B_MENU_BACKGROUND_COLOR:
		return make_color(216, 216, 216);
	case B_PANEL_TEXT_COLOR:
	case B_DOCUMENT_TEXT_COLOR:
	case B_CONTROL_TEXT_COLOR:
	case B_MENU_ITEM_TEXT_COLOR:
	case B_TOOLTIP_TEXT_COLOR:
	case B_WINDOW_TEXT_COLOR:
	case B_SHADOW_COLOR:
		return make_color(0, 0, 0);
	case B_DOCUMENT_BACKGROUND_COLOR:
	case B_SHINE_COLOR:
	case B_MENU_SELECTED_ITEM_TEXT_COLOR:
		return make_color(255, 255, 255);
	case B_CONTROL_BACKGROUND_COLOR:
		return make_color(245, 245, 245);
	case B_CONTROL_BORDER_COLOR:
		return make_color(96, 96, 96);
	case B_CONTROL_HIGHLIGHT_COLOR:
		return make_color(102, 152, 203);
	case B_NAVIGATION_BASE_COLOR:
		return make_color(0, 0, 229);
	case B_NAVIGATION_PULSE_COLOR:
		return make_color(0, 0, 0);
	case B_MENU_SELECTED_BACKGROUND_COLOR:
		return make_color(115, 120, 184);
	case B_MENU_SELECTED_BORDER_COLOR:
		return make_color(64, 64, 64);
	case B_TOOLTIP_BACKGROUND_COLOR:
		return make_color(255, 255, 200);
	case B_SUCCESS_COLOR:
		return make_color(0, 255, 0);
	case B_FAILURE_COLOR:
		return make_color(255, 0, 0);
	case B_WINDOW_TAB_COLOR:
		return make_color(255, 203, 0);
	case B_WINDOW_INACTIVE_TAB_COLOR:
		return make_color(232, 232, 232);
	case B_WINDOW_INACTIVE_TEXT_COLOR:
		return make_color(80, 80, 80);
	case B_DESKTOP_COLOR:
		return make_color(51, 102, 152);
	case B_NO_COLOR:
	// An unknown constant gets the same black as B_NO_COLOR, so callers cannot tell the two apart.
	default:
		return make_color(0, 0, 0);
	}
}

// Below 1 the colour moves towards white, above 1 towards black (2 is black).
rgb_color tint_color(rgb_color color, float tint)
{
	// Scales the distance to white: 100 with tint 0.5 becomes 255 - 155 * 0.5 = 177.5, cut to 177.
	auto lighten = [tint](uint8 c) { return (uint8)(255.0f - (255.0f - c) * tint); };
	auto darken = [tint](uint8 c) {
		// Scales the value itself: 100 with tint 1.5 becomes 50, and tint 1 changes nothing. Above
		// 2 the factor turns negative, hence the floor at 0.
		float v = c * (2.0f - tint);
		return (uint8)(v < 0 ? 0 : v);
	};
	if (tint < 1.0f) {
		if (tint < 0)
			tint = 0;
		return make_color(lighten(color.red), lighten(color.green), lighten(color.blue),
		                  color.alpha);
	}
	if (tint > 2.0f)
		tint = 2.0f;
	return make_color(darken(color.red), darken(color.green), darken(color.blue), color.alpha);
}

// Reads the state at the time of the call, which may be later than the event being handled.
uint32 modifiers()
{
	return DisplayBackend::Default()->Pointer().modifiers;
}

status_t get_key_info(key_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	// Only the modifiers are filled in; the rest of the structure reads as zero.
	memset(info, 0, sizeof(*info));
	info->modifiers = modifiers();
	return B_OK;
}

// The time is in microseconds, so this is half a second.
status_t get_click_speed(bigtime_t* speed)
{
	if (speed == nullptr)
		return B_BAD_VALUE;
	*speed = 500000;
	return B_OK;
}

status_t beep()
{
	DisplayBackend::Default()->Beep();
	return B_OK;
}

int32 count_workspaces()
{
	return 1;
}

// An index counted from 0, which matches the single workspace reported above.
int32 current_workspace()
{
	return 0;
}
