// The TIFF translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class TIFFView : public TranslatorSettingsView {
public:
	explicit TIFFView(BRect frame);
};
