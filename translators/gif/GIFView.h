// The GIF translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class GIFView : public TranslatorSettingsView {
public:
	explicit GIFView(BRect frame);
};
