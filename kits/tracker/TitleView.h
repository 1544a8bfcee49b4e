// The column titles above a file panel's list; a click on one sorts the list by it.
#pragma once

#include <View.h>

namespace BPrivate {

class PoseView;

class TitleView : public BView {
public:
	TitleView(BRect frame, PoseView* poseView);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

private:
	PoseView* fPoseView;
};

} // namespace BPrivate
