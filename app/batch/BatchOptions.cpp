/*
 * Turns the command line into a BatchOptions by way of getopt_long, with small parsers that check
 * the text of numbers, sizes, settings and shards. The parsers only answer false;
 * ParseBatchOptions puts the message for the user in *error and ends at the first bad option.
 * Several options are kept as optional values, so that one not given stays apart from one given as
 * false or zero. What is left of argv after the options becomes the input list.
 */
#include "BatchOptions.h"

#include <MemoryBudget.h>

#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <strings.h>

const char* const kBatchUsage = R"(Usage: quernix-batch [options] INPUT...

Converts pictures with Quernix's translators and filters, without a window. INPUT is a file or
a folder (read with all its sub-folders). The list is built and sorted as the main window builds
its image list, so names and numbers come out as a batch from the window would make them.
Options not given come from the settings file (~/.config/Quernix/config).

  -f, --format FORMAT    output format: its name in the format menu, short name, extension or
                         MIME type ("PNG image", png, jpg, image/webp; see --list-formats);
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
      --resize WxH       fit every picture inside W x H pixels after the filters, aspect kept,
                         with a Lanczos-3 filter; smaller pictures and videos keep their size
      --quality N        the output format's quality setting, for this run
      --set KEY=VALUE    one of the output translator's settings, for this run (repeatable;
                         KEY as "quality" or "jpeg/quality")
  -j, --jobs N           worker threads (default: one per core)
      --shard K/N        converts only the inputs whose place in the sorted list (counted
                         from 0) is K modulo N, named and numbered as in the whole list, so that
                         N runs (on N machines) with K = 0 ... N-1 together write what one run
                         writes
      --memory SIZE      memory the pictures of the batch may take at once, as 800M or 2G; a
                         worker waits while its next picture would go beyond it (default: a
                         quarter of the physical memory)
  -n, --dry-run          print each input and the output it would get; convert nothing
  -q, --quiet            print only what went wrong
  -v, --verbose          also print each input and the output written
      --list-formats     print the output formats and exit
      --list-filters     print the filter add-ons and exit
      --no-settings      start from the default settings, ignoring the settings file and the
                         translators' settings files
  -h, --help             print this text and exit
      --version          print the version and exit

Every input that is not converted is named on standard error with its reason. A progress line
(done/total, elapsed time, rate, time left) is shown when standard error is a terminal. At the
end a summary gives the files converted, skipped and failed.

Exit status: 0 when every input was converted, 1 when any input given or found in a folder
given was not, 2 for a bad command line or a format, filter or setting that is not there.
)";

// The codes of long options without a short letter start at 1000, past the range of a char, so
// that a result of getopt_long cannot be mistaken for a letter such as 'f' or for ':' and '?'.
enum {
	kInPlace = 1000,
	kKeepStructure,
	kFlat,
	kBaseName,
	kExtension,
	kOverwrite,
	kNoOverwrite,
	kIcons,
	kQuality,
	kResize,
	kSet,
	kMemory,
	kStrip,
	kListFormats,
	kListFilters,
	kNoSettings,
	kShard,
	kVersion,
};

// Takes decimal text only when strtol used it up to the end: "85" passes, "85%" stops at the
// percent sign and "" leaves end at text, so both are refused. *value is written only on success.
// A number too big for long comes back as LONG_MAX or LONG_MIN, which the range check refuses as
// long as the range is narrower than long.
static bool ParseNumber(const char* text, long minimum, long maximum, long* value)
{
	char* end = nullptr;
	long number = strtol(text, &end, 10);
	if (end == text || *end != '\0' || number < minimum || number > maximum)
		return false;
	*value = number;
	return true;
}

// WxH with two whole numbers from 1 to 65535.
static bool ParseSize(const char* text, int32* width, int32* height)
{
	const char* x = strpbrk(text, "xX");
	if (x == nullptr)
		return false;
	long w, h;
	// ParseNumber wants the number to end with the string, so the width is copied out; read in
	// place it would stop at the x and be refused. "1x2x3" fails on the height, where "2x3" leaves
	// text over. Both sides are checked before either result is written.
	if (!ParseNumber(std::string(text, x - text).c_str(), 1, 65535, &w) ||
	    !ParseNumber(x + 1, 1, 65535, &h))
		return false;
	*width = (int32)w;
	*height = (int32)h;
	return true;
}

// KEY=VALUE with a whole number, or true/false, for VALUE.
static bool ParseSetting(const char* text, std::pair<std::string, int32>* setting)
{
	const char* equals = strchr(text, '=');
	if (equals == nullptr || equals == text)
		return false;
	const char* value = equals + 1;
	long number;
	// Case does not matter here: "TRUE" and "On" both give 1. Other text has to be a number within
	// int32, so the cast below loses nothing.
	if (strcasecmp(value, "true") == 0 || strcasecmp(value, "on") == 0)
		number = 1;
	else if (strcasecmp(value, "false") == 0 || strcasecmp(value, "off") == 0)
		number = 0;
	else if (!ParseNumber(value, INT32_MIN, INT32_MAX, &number))
		return false;
	*setting = {std::string(text, equals - text), (int32)number};
	return true;
}

// "K/N" with 0 <= K < N.
static bool ParseShard(const char* text, BatchOptions* options)
{
	char* slash = nullptr;
	// strtol stops at the slash, and N is read from the character after it. "2/8" gives shard 2 of
	// 8, the places 2, 10, 18 and so on; "8/8" is refused, since remainders modulo 8 end at 7.
	long shard = strtol(text, &slash, 10);
	if (slash == text || *slash != '/' || shard < 0)
		return false;
	char* end = nullptr;
	long count = strtol(slash + 1, &end, 10);
	if (end == slash + 1 || *end != '\0' || count < 1 || count > 1000000 || shard >= count)
		return false;
	// Written only when both halves are good. N is at least 1, which the modulo by shardCount in
	// BatchTool relies on.
	options->shard = (int32)shard;
	options->shardCount = (int32)count;
	return true;
}

// The option getopt_long refused. An unknown short one comes by its letter only: inside a
// cluster ("-dash.jpg") optind still points at the argument before it. A long one given a value
// it takes none of ("--flat=1") also comes with its letter or code, and is named as written.
static std::string RefusedOption(char** argv, const struct option* longOptions)
{
	std::string written = argv[optind - 1];
	// getopt_long leaves optopt at 0 for a long option it does not know, and the argument just
	// passed is then the one to name.
	if (optopt == 0)
		return written;
	if (written.starts_with("--")) {
		std::string name = written.substr(2, written.find('=') - 2);
		for (const struct option* o = longOptions; o->name != nullptr; o++) {
			// Long options may be shortened, so "--fla=1" has to match "flat" by its beginning.
			// The code is compared too: after "--flat -xq" written is still "--flat", but optopt
			// is 'x', so the answer is "-x".
			if (!name.empty() && std::string(o->name).starts_with(name) && o->val == optopt)
				return written;
		}
	}
	return std::string("-") + (char)optopt;
}

// On false *options may be partly filled, as the options before the bad one are already stored. A
// repeated single-value option keeps its last value, while --filter and --set add to their lists.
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
	    {"quality", required_argument, nullptr, kQuality},
	    {"resize", required_argument, nullptr, kResize},
	    {"set", required_argument, nullptr, kSet},
	    {"strip", no_argument, nullptr, kStrip},
	    {"jobs", required_argument, nullptr, 'j'},
	    {"memory", required_argument, nullptr, kMemory},
	    {"dry-run", no_argument, nullptr, 'n'},
	    {"quiet", no_argument, nullptr, 'q'},
	    {"verbose", no_argument, nullptr, 'v'},
	    {"list-formats", no_argument, nullptr, kListFormats},
	    {"list-filters", no_argument, nullptr, kListFilters},
	    {"no-settings", no_argument, nullptr, kNoSettings},
	    {"shard", required_argument, nullptr, kShard},
	    {"help", no_argument, nullptr, 'h'},
	    {"version", no_argument, nullptr, kVersion},
	    {nullptr, 0, nullptr, 0},
	};
	// getopt keeps its place in globals; this starts the scan at the first argument even after an
	// earlier call. Setting opterr to 0 keeps getopt from printing messages of its own, as the
	// caller prints *error.
	optind = 1;
	opterr = 0;
	int c;
	// The leading ':' makes a missing value come back as ':' rather than '?', which keeps the two
	// messages apart. GNU getopt_long also moves arguments that are no options to the end of argv,
	// so inputs may stand between options.
	while ((c = getopt_long(argc, argv, ":f:F:o:j:nqvh", longOptions, nullptr)) != -1) {
		long number;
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
		// --flat stores false in the same optional, which differs from leaving it empty: false
		// overrides the settings file, empty lets it decide. The later of the two options wins.
		// --overwrite and --no-overwrite work alike.
		case kKeepStructure:
			options->keepStructure = true;
			break;
		case kFlat:
			options->keepStructure = false;
			break;
		case kBaseName:
		case kExtension:
			// A slash would lead the outputs out of their folder.
			if (strchr(optarg, '/') != nullptr) {
				*error = std::string(c == kBaseName ? "a base name" : "an extension") +
				         " must not hold \"/\": " + optarg;
				return false;
			}
			(c == kBaseName ? options->baseName : options->extension) = optarg;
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
		case kQuality:
			if (!ParseNumber(optarg, 0, 100, &number)) {
				*error = std::string("bad quality (0 to 100): ") + optarg;
				return false;
			}
			options->quality = (int32)number;
			break;
		case kResize:
			if (!ParseSize(optarg, &options->resizeWidth, &options->resizeHeight)) {
				*error = std::string("bad size (WxH, as 1920x1080): ") + optarg;
				return false;
			}
			break;
		case kSet: {
			std::pair<std::string, int32> setting;
			if (!ParseSetting(optarg, &setting)) {
				*error = std::string("bad setting (KEY=NUMBER): ") + optarg;
				return false;
			}
			options->writeSettings.push_back(setting);
			break;
		}
		case 'j':
			if (!ParseNumber(optarg, 1, 256, &number)) {
				*error = std::string("bad number of jobs: ") + optarg;
				return false;
			}
			options->jobs = (int32)number;
			break;
		case kMemory: {
			uint64 size;
			// Zero is refused rather than read as the default, which comes from leaving the option
			// out.
			if (!MemoryBudget::ParseSize(optarg, &size) || size == 0) {
				*error = std::string("bad memory size: ") + optarg;
				return false;
			}
			options->memory = size;
			break;
		}
		case 'n':
			options->dryRun = true;
			break;
		case 'q':
			options->quiet = true;
			break;
		case 'v':
			options->verbose = true;
			break;
		case kListFormats:
			options->listFormats = true;
			break;
		case kListFilters:
			options->listFilters = true;
			break;
		case kNoSettings:
			options->noSettings = true;
			break;
		case kShard:
			if (!ParseShard(optarg, options)) {
				*error = std::string("bad shard (K/N with 0 <= K < N): ") + optarg;
				return false;
			}
			break;
		// Help does not end the parse, so a bad option after it still makes the whole call fail.
		case 'h':
			options->help = true;
			break;
		case kVersion:
			options->version = true;
			break;
		// A value can only be missing at the end of argv, so the argument just passed is the
		// option itself, or the cluster that holds it.
		case ':':
			*error = std::string("option needs a value: ") + argv[optind - 1];
			return false;
		default:
			*error = "unknown option: " + RefusedOption(argv, longOptions);
			return false;
		}
	}
	for (int i = optind; i < argc; i++)
		options->inputs.push_back(argv[i]);
	return true;
}
