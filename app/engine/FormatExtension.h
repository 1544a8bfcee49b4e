// The file name extensions of picture formats. The Linux desktop tells a file's type by its
// extension, so an output written in another format than its input's takes its format's usual
// extension in place of the input's.
#pragma once

#include <string>

// The usual extension of the format with this MIME type ("jpg" for image/jpeg), from the
// program's own table, else the first extension the MIME database knows; "" when none.
std::string UsualExtension(const std::string& mime);

// The extension an output in outputMime gets in place of its input's: "" when the input is in
// the same format (or the output's format has no known extension), so the name stays as it is.
std::string ChangedExtension(const std::string& inputMime, const std::string& outputMime);
