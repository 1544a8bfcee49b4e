#include <Screen.h>

#include <backend/DisplayBackend.h>

const screen_id B_MAIN_SCREEN_ID = {0};

BScreen::BScreen(screen_id id) : fValid(id.id == B_MAIN_SCREEN_ID.id) {}

BScreen::BScreen(BWindow*) : fValid(true) {}

bool BScreen::IsValid()
{
	// No screen when the display that was asked for could not be reached.
	return fValid && !BPrivate::DisplayBackend::Failed();
}

status_t BScreen::SetToNext()
{
	return B_ERROR; // there is only the main screen
}

BRect BScreen::Frame()
{
	if (!fValid)
		return BRect();
	return BPrivate::DisplayBackend::Default()->ScreenFrame();
}

color_space BScreen::ColorSpace()
{
	return fValid ? B_RGB32 : B_NO_COLOR_SPACE;
}

screen_id BScreen::ID()
{
	return fValid ? B_MAIN_SCREEN_ID : screen_id{-1};
}

status_t BScreen::WaitForRetrace()
{
	return B_ERROR;
}
