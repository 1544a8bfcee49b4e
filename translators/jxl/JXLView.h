// The JPEG XL translator's configuration view: its settings, saved as they change.
#pragma once

#include <TranslatorSettingsView.h>

class JXLView : public TranslatorSettingsView {
public:
	explicit JXLView(BRect frame);
};
