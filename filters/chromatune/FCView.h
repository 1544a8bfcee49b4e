// The view of the colour levels window: one slider for each channel, from "Less" to "More",
// and the "No change" button that puts all three back to neutral.
#pragma once

#include <View.h>

class BButton;
class BSlider;

class FCView : public BView {
public:
	FCView(BRect frame, const char* name);

	BSlider* Red() const { return fRed; }
	BSlider* Green() const { return fGreen; }
	BSlider* Blue() const { return fBlue; }

private:
	BSlider* MakeSlider(BRect frame, const char* name, const char* label, float factor,
	                    rgb_color fill);

	BSlider* fRed = nullptr;
	BSlider* fGreen = nullptr;
	BSlider* fBlue = nullptr;
	BButton* fNoChange = nullptr;
};
