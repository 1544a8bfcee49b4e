// One row of a file panel's list: an entry of the folder with its name, size and date.
#pragma once

#include "PanelEntry.h"

#include <ListItem.h>

#include <string>

namespace BPrivate {

class PoseItem : public BListItem {
public:
	explicit PoseItem(const PanelEntry& entry);

	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	void Update(BView* owner, const BFont* font) override;

	const PanelEntry& Entry() const { return fEntry; }

	// The texts of the size and date columns.
	static std::string SizeText(const PanelEntry& entry);
	static std::string DateText(time_t when);

private:
	void DrawGlyph(BView* owner, BRect frame) const;

	PanelEntry fEntry;
	float fBaseline = 12;
};

} // namespace BPrivate
