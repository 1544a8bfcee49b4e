// Where outputs go until the user chooses a folder: the desktop's pictures folder (as
// xdg-user-dir gives it, else ~/Pictures) and "Quernix/" in it. The program's own folder, where
// the original platform put them, is not writable once the program is installed.
#pragma once

#include <string>

// Ends in a slash; the folder is made at the first batch, not here.
std::string DefaultOutputFolder();
