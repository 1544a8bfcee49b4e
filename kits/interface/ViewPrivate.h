// A view's drawing state: what the renderer needs for each call, the saved states of PushState,
// and the clipping worked out from the view tree, kept until the tree or the update changes.
#pragma once

#include <Region.h>
#include <View.h>
#include <render/Painter.h>

#include <memory>
#include <vector>

namespace BPrivate {

class ViewDrawState {
public:
	struct Saved {
		DrawState draw;
		BPoint origin;
		BPoint pen;
		std::unique_ptr<BRegion> clip;
	};

	DrawState draw;                // origin and clip are filled in for each call
	BPoint origin;                 // SetOrigin, in the view's coordinates
	BPoint pen;                    // the pen location, view coordinates
	std::unique_ptr<BRegion> clip; // ConstrainClippingRegion, view coordinates
	std::vector<Saved> stack;

	// The clipping of the last call and what it was computed from.
	BRegion clipping;
	bool clippingValid = false;
	uint32 clippingTree = 0;   // the window's tree generation it was computed for
	uint32 clippingUpdate = 0; // the window's update serial
	uint32 clippingUser = 0;   // clipSerial
	uint32 clipSerial = 1;     // bumped by ConstrainClippingRegion and PopState
};

struct ViewLineArray {
	struct Line {
		BPoint start;
		BPoint end;
		rgb_color color;
	};
	std::vector<Line> lines;
	int32 capacity = 0;
};

// Takes view into or out of keyboard navigation; taken out, it gives up the focus.
void SetNavigable(BView* view, bool navigable);

} // namespace BPrivate
