#include "BatchOptions.h"

#include <cstdlib>
#include <getopt.h>

const char* const kBatchUsage = R"(Usage: quernix-batch [options] INPUT...

Converts pictures with Quernix's translators and filters, without a window. INPUT is a file or
a folder (read with all its sub-folders). The list is built and sorted as the main window builds
its image list, so names and numbers come out as a batch from the window would make them.
Options not given come from the settings file (~/.config/Quernix/config).

  -f, --format NAME      output format, by its name in the format menu (see --list-formats);
                         default: the settings file's output format
  -F, --filter NAME      appends the filter add-on NAME to the chain (repeatable, applied in
                         order; see --list-filters)
  -o, --output DIR       output folder (made if missing)
      --in-place         save in each input's own folder
      --keep-structure   rebuild the input folders below the output folder
      --flat             put every output straight into the output folder
      --base-name TEXT   name the outputs TEXT and a running number
      --extension TEXT   give the outputs the extension TEXT
      --overwrite        replace existing files
      --no-overwrite     keep existing files: name outputs "name copy.ext", "name copy 2.ext"
      --icons            give every output file icons made from its picture
      --strip            write no metadata (EXIF, XMP, IPTC) and no colour profile; pictures
                         with a profile are converted to sRGB first, so they still look right
  -j, --jobs N           worker threads (default 2)
      --list-formats     print the output formats and exit
      --list-filters     print the filter add-ons and exit
      --no-settings      start from the default settings instead of the settings file
  -h, --help             print this text and exit

A progress line (done/total, elapsed time, rate, time left) is shown when standard error is a
terminal. At the end a summary gives the files converted, skipped and failed.

Exit status: 0 when every input was converted, 1 when any was skipped or failed, 2 for a bad
command line or a format or filter that is not installed.
)";

enum {
	kInPlace = 1000,
	kKeepStructure,
	kFlat,
	kBaseName,
	kExtension,
	kOverwrite,
	kNoOverwrite,
	kIcons,
	kStrip,
	kListFormats,
	kListFilters,
	kNoSettings,
};

bool ParseBatchOptions(int argc, char** argv, BatchOptions* options, std::string* error)
{
	static const struct option longOptions[] = {
	    {"format", required_argument, nullptr, 'f'},
	    {"filter", required_argument, nullptr, 'F'},
	    {"output", required_argument, nullptr, 'o'},
	    {"in-place", no_argument, nullptr, kInPlace},
	    {"keep-structure", no_argument, nullptr, kKeepStructure},
	    {"flat", no_argument, nullptr, kFlat},
	    {"base-name", required_argument, nullptr, kBaseName},
	    {"extension", required_argument, nullptr, kExtension},
	    {"overwrite", no_argument, nullptr, kOverwrite},
	    {"no-overwrite", no_argument, nullptr, kNoOverwrite},
	    {"icons", no_argument, nullptr, kIcons},
	    {"strip", no_argument, nullptr, kStrip},
	    {"jobs", required_argument, nullptr, 'j'},
	    {"list-formats", no_argument, nullptr, kListFormats},
	    {"list-filters", no_argument, nullptr, kListFilters},
	    {"no-settings", no_argument, nullptr, kNoSettings},
	    {"help", no_argument, nullptr, 'h'},
	    {nullptr, 0, nullptr, 0},
	};
	optind = 1;
	opterr = 0;
	int c;
	while ((c = getopt_long(argc, argv, ":f:F:o:j:h", longOptions, nullptr)) != -1) {
		switch (c) {
		case 'f':
			options->format = optarg;
			break;
		case 'F':
			options->filters.push_back(optarg);
			break;
		case 'o':
			options->outputFolder = optarg;
			break;
		case kInPlace:
			options->inPlace = true;
			break;
		case kKeepStructure:
			options->keepStructure = true;
			break;
		case kFlat:
			options->keepStructure = false;
			break;
		case kBaseName:
			options->baseName = optarg;
			break;
		case kExtension:
			options->extension = optarg;
			break;
		case kOverwrite:
			options->overwrite = true;
			break;
		case kNoOverwrite:
			options->overwrite = false;
			break;
		case kIcons:
			options->icons = true;
			break;
		case kStrip:
			options->strip = true;
			break;
		case 'j': {
			char* end = nullptr;
			long jobs = strtol(optarg, &end, 10);
			if (end == optarg || *end != '\0' || jobs < 1 || jobs > 64) {
				*error = std::string("bad number of jobs: ") + optarg;
				return false;
			}
			options->jobs = (int32)jobs;
			break;
		}
		case kListFormats:
			options->listFormats = true;
			break;
		case kListFilters:
			options->listFilters = true;
			break;
		case kNoSettings:
			options->noSettings = true;
			break;
		case 'h':
			options->help = true;
			break;
		case ':':
			*error = std::string("option needs a value: ") + argv[optind - 1];
			return false;
		default:
			*error = std::string("unknown option: ") + argv[optind - 1];
			return false;
		}
	}
	for (int i = optind; i < argc; i++)
		options->inputs.push_back(argv[i]);
	return true;
}
