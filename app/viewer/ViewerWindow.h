// The image viewer's window: at most one, holding one ViewerView. The main view creates it with
// a path and hands it new paths afterwards; it tells the application when it closes.
#pragma once

#include <Window.h>

class FilterListView;
class ViewerView;

class ViewerWindow : public BWindow {
public:
	// Builds and shows the viewer for the active filter list and the file at path.
	ViewerWindow(FilterListView* activeList, char* path);
	~ViewerWindow() override;

	void MessageReceived(BMessage* message) override;
	void Quit() override;

	// Shows another file; the file already shown is not reloaded, and the window then stays
	// hidden for the caller to show again. Locks the window.
	void UpdateImage(char* path);
	// Sizes, titles and places the window for the current image.
	void ResizeImage();
	// Answers a drop target's request for the dragged clipping.
	void ActionCopy(BMessage* request);

	ViewerView* Viewer() const { return fView; }

private:
	ViewerView* fView;
};
