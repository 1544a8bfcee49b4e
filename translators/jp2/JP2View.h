// The JPEG 2000 translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class JP2View : public TranslatorSettingsView {
public:
	explicit JP2View(BRect frame);
};
