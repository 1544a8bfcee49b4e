// The folders where the file panels last opened and last saved files. They are kept in the
// settings file, so that the panels open there in the next run too; any window's thread may
// read or change them.
#pragma once

#include <mutex>
#include <string>

class PanelFolders {
public:
	enum Kind {
		kOpenFolder, // where files were last opened
		kSaveFolder, // where the viewer last saved a picture
	};

	// The folder as remembered; empty: none yet.
	std::string Get(Kind kind) const;
	void Set(Kind kind, const std::string& folder);
	// Where a panel of this kind opens: the remembered folder or, when it has gone, its nearest
	// parent that still exists; empty when nothing is remembered or nothing of it is left.
	std::string Existing(Kind kind) const;

private:
	mutable std::mutex fLock;
	std::string fFolders[2];
};

// folder itself when it is a folder that exists, else its nearest parent that is; empty when
// folder is empty or not absolute.
std::string NearestExistingFolder(const std::string& folder);
