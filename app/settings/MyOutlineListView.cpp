#include "MyOutlineListView.h"

#include "PrefsCodes.h"

#include <Message.h>
#include <Messenger.h>

MyOutlineListView::MyOutlineListView(BRect frame, const char* name, list_view_type type,
                                     uint32 resizingMode, uint32 flags)
    : BOutlineListView(frame, name, type, resizingMode, flags)
{
}

// The notice is queued, so the click below has changed the selection when it is handled.
void MyOutlineListView::MouseDown(BPoint where)
{
	BMessage clicked(kPrefsCategoryClicked);
	clicked.AddPoint("where", where);
	BMessenger(Parent()).SendMessage(&clicked);
	BOutlineListView::MouseDown(where);
}
