/*
 * Go(nullptr) returns at once; the alert deletes itself when it is closed.
 */
#include "InfoAlert.h"

#include <Alert.h>

void ShowInfoAlert(const char* text)
{
	BAlert* alert =
	    new BAlert(nullptr, text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	alert->Go(nullptr);
}
