// The columns of a file panel's list: where each one sits, shared by the list's rows and the
// titles above them.
#pragma once

namespace BPrivate {

enum pose_column { kNameColumn = 0, kSizeColumn = 1, kDateColumn = 2, kColumnCount = 3 };

struct PoseColumnGeometry {
	float left;
	float width;
};

// Left of each column inside a row; the name column leaves room for the kind glyph.
constexpr PoseColumnGeometry kPoseColumns[kColumnCount] = {{4, 230}, {238, 80}, {326, 130}};
constexpr float kPoseRowWidth = 460;

// The column at x (row coordinates), or -1 between and past the columns.
inline int ColumnAt(float x)
{
	for (int i = 0; i < kColumnCount; i++)
		if (x >= kPoseColumns[i].left && x < kPoseColumns[i].left + kPoseColumns[i].width + 4)
			return i;
	return -1;
}

} // namespace BPrivate
