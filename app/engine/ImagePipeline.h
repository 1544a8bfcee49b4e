// One still picture of a batch: the filter chain over the loaded bitmap, then the write through
// the translator roster into a file that appears only when complete, with its type and icons.
#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class BBitmap;
class BMessage;
class BTranslatorRoster;
class OutputFile;
struct OutputName;

// Runs the filters named in chain, in order, over *in. A filter that is not loaded or gives no
// output is skipped. Between steps a result replaces *in (the previous input is destroyed); at
// the end *out holds the last result, or *in itself when no step gave one, and then
// *inputOwned is cleared so that the bitmap is destroyed once.
void RunFilterChain(const std::vector<std::string>& chain, BBitmap** in, BBitmap** out,
                    bool* inputOwned);

// The box pictures are fitted inside, aspect kept, after the filter chain (quernix-batch's
// --resize); pictures inside it already keep their size. 0: no box.
struct FitSize {
	int32 width = 0;
	int32 height = 0;
};

// Replaces *picture by the picture fitted inside fit (Lanczos-3), when that changes its size and
// there is memory for it; the replaced bitmap is destroyed.
void FitPicture(const FitSize& fit, BBitmap** picture);

// Places a finished output at name (*placed: the path given), or refuses with B_CANCELED.
using OutputPlacer =
    std::function<status_t(OutputFile* file, const OutputName& name, std::string* placed)>;

struct WriteOptions {
	uint32 type = 0;                           // the output format's type code
	std::string mime;                          // the type the written file gets
	bool icons = false;                        // GenerateFileIcon
	bool overwrite = false;                    // OverWriteFiles: replace what is at the path
	BTranslatorRoster* roster = nullptr;       // null: the default roster
	const std::atomic<bool>* cancel = nullptr; // set: drop the output instead of placing it
	BMessage* extension = nullptr; // for the writer: the picture's metadata, setting overrides
	// A batch's own placing, which takes turns with its cancel (BatchConverter); empty: the
	// output is placed as overwrite says unless cancel is set.
	OutputPlacer place;
};

// Writes *bitmap at name in the chosen format; the bitmap goes back into *bitmap (null if the
// roster could not return it). The file exists under its name only once it is complete; with
// overwrite off it never replaces a file, taking the next " copy" name on a clash. *placed
// is the path written. B_CANCELED when cancel was set before the file was placed.
status_t WriteBitmap(BBitmap** bitmap, const OutputName& name, const WriteOptions& options,
                     std::string* placed);

// The last step of every output, a picture's or a video's: placed through options.place when
// set, else refused when cancel is set, else placed as overwrite says.
status_t PlaceFinished(OutputFile* file, const OutputName& name, const WriteOptions& options,
                       std::string* placed);
// Gives file the name name.path: replacing what is there, or at the next free " copy" name.
status_t PlaceOutput(OutputFile* file, const OutputName& name, bool overwrite, std::string* placed);
