// The PNG translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class PNGView : public TranslatorSettingsView {
public:
	explicit PNGView(BRect frame);
};
