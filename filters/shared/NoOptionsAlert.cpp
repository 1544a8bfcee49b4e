#include "FilterSupport.h"

#include <Alert.h>

// Modal: Go returns when the user dismisses the alert, and deletes it.
void ShowNoOptionsAlert(const char* title)
{
	BAlert* alert = new BAlert(title, "This filter does not have any options.", "Ok", nullptr,
	                           nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	alert->Go();
}
