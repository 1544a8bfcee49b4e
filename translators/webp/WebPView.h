// The WebP translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class WebPView : public TranslatorSettingsView {
public:
	explicit WebPView(BRect frame);
};
