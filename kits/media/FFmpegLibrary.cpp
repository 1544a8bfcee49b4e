/*
 * Defines the function table from the list its class is declared with.
 */
#include "FFmpegLibrary.h"

#include <Errors.h>

namespace BPrivate {

QX_LIBRARY_TABLE_DEFINITION(FFmpegLibrary, QX_FFMPEG_FUNCTIONS)

} // namespace BPrivate
