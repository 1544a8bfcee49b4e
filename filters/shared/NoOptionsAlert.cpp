#include "FilterSupport.h"

// The alert ("This filter does not have any options.", one "Ok" button, information icon) needs
// the interface kit's BAlert; until that lands the call shows nothing.
void ShowNoOptionsAlert(const char* title)
{
	(void)title;
}
