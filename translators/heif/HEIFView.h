// The HEIF translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class HEIFView : public TranslatorSettingsView {
public:
	explicit HEIFView(BRect frame);
};
