// The BMP translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class BMPView : public TranslatorSettingsView {
public:
	explicit BMPView(BRect frame);
};
