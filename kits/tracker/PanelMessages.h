// The codes the file panel's own views send to its window.
#pragma once

#include <SupportDefs.h>

namespace BPrivate {

enum {
	kPanelDefaultButton = 'fpDf',
	kPanelCancelButton = 'fpCn',
	kPanelParentButton = 'fpPa',
	kPanelPoseInvoked = 'fpIv',
	kPanelSelectionChanged = 'fpSl',
	kPanelSortColumn = 'fpSo',    // "column": int32, a pose_column
	kPanelGoToFolder = 'fpGo',    // "refs": the folder
	kPanelReplaceAnswer = 'fpRp', // "which": the alert's button, "name": the file
	kPanelCheckFolder = 'fpCk'    // the list's pulse: has the folder changed?
};

} // namespace BPrivate
