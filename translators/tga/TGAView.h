// The TGA translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class TGAView : public TranslatorSettingsView {
public:
	explicit TGAView(BRect frame);
};
