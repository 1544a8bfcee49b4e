// The program's way of telling the user something went wrong: an information alert with one
// "OK" button that does not hold up the caller.
#pragma once

void ShowInfoAlert(const char* text);
