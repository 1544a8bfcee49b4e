// The view of the circle cut-out window: the "Background Color" label, the colour control and
// the swatch of the chosen colour.
#pragma once

#include <View.h>

class BColorControl;
class BStringView;

class FCView : public BView {
public:
	FCView(BRect frame, const char* name);

	void Draw(BRect update) override;

	BColorControl* ColorSelector() const { return fColorSelector; }
	static BRect SwatchFrame() { return BRect(5, 80, 30, 105); }

private:
	BStringView* fLabel = nullptr;
	BColorControl* fColorSelector = nullptr;
};
