// Names that other programs or the user hand the viewer for a file in a folder.
#pragma once

// True for one plain name inside a folder: not empty, no "/", not "." or "..", and short enough
// for the file system. Such a name can never lead outside the folder it is joined to.
bool IsPlainFileName(const char* name);
