// The preferences window's category list: an outline list that tells its parent of every click
// before it handles the click itself.
#pragma once

#include <OutlineListView.h>

class MyOutlineListView : public BOutlineListView {
public:
	MyOutlineListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
	                  uint32 flags);

	void MouseDown(BPoint where) override;
};
