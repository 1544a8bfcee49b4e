// Where the program lives: its folder (ending with "/") and its file name, set once by the
// application object; the add-on folder, the documentation and the resources are found from them.
#pragma once

extern char* gAppPath;
extern char* gAppLeaf;
