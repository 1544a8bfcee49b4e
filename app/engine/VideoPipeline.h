// One video of a batch: decoded frame by frame, every frame through the filter chain, encoded
// into a new file in the input's container (or AVI), the first audio track along. With no
// filter the file is copied. The output appears only when complete, like a still picture's.
#pragma once

#include "ImagePipeline.h"

#include <functional>

// Frames done of the total while a video runs.
using VideoProgress = std::function<void(int64 frame, int64 total)>;

// Converts the video at input to name. *in holds the worker's placeholder, replaced by the
// frame bitmap; *out is null before and after. options.type and options.mime are not used: the
// output takes its container's type. B_OK with *placed the path written (the input itself when
// the output would replace it: nothing is done then); B_CANCELED when options.cancel was set
// first; another error when the video could not be read or written whole (nothing is placed).
status_t ProcessVideo(const std::string& input, const OutputName& name, BBitmap** in, BBitmap** out,
                      const std::vector<std::string>& chain, const WriteOptions& options,
                      std::string* placed, const VideoProgress& progress = VideoProgress());
// The name ProcessVideo gives the output of input with that chain: name itself, or with the
// extension of the container the video rules choose when it is not the input's own.
OutputName VideoOutputName(const std::string& input, const OutputName& name,
                           const std::vector<std::string>& chain);
