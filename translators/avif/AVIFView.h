// The AVIF translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class AVIFView : public TranslatorSettingsView {
public:
	explicit AVIFView(BRect frame);
};
