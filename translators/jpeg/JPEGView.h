// The JPEG translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class JPEGView : public TranslatorSettingsView {
public:
	explicit JPEGView(BRect frame);
};
