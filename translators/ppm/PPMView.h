// The PPM translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class PPMView : public TranslatorSettingsView {
public:
	explicit PPMView(BRect frame);
};
