// The view of the resize window: the width and height of the box pictures are fitted in, and
// whether smaller pictures grow to fit it.
#pragma once

#include <View.h>

class BCheckBox;
class BTextControl;

class FCView : public BView {
public:
	FCView(BRect frame, const char* name);

	BTextControl* WidthControl() const { return fWidth; }
	BTextControl* HeightControl() const { return fHeight; }
	BCheckBox* EnlargeBox() const { return fEnlarge; }

private:
	BTextControl* MakeSide(BRect frame, const char* name, const char* label, int32 value);

	BTextControl* fWidth = nullptr;
	BTextControl* fHeight = nullptr;
	BCheckBox* fEnlarge = nullptr;
};
