// The scroll view around the feedback message: it paints the corner where its two scroll bars
// meet in the window's grey.
#pragma once

#include <ScrollView.h>

class MessageScrollView : public BScrollView {
public:
	MessageScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	                  bool horizontal, bool vertical, border_style border);

	void Draw(BRect update) override;
};
