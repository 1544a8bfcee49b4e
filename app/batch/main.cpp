// quernix-batch: Quernix's conversions from the command line.
#include "BatchOptions.h"
#include "BatchTool.h"

#include <cstdio>
#include <malloc.h>

int main(int argc, char** argv)
{
	// Every file of a batch needs bitmaps of the same few sizes again: keep the freed memory for
	// them instead of giving it back and faulting it in anew for the next file.
	mallopt(M_MMAP_THRESHOLD, 32 << 20);
	mallopt(M_TRIM_THRESHOLD, 512 << 20);

	BatchOptions options;
	std::string error;
	if (!ParseBatchOptions(argc, argv, &options, &error)) {
		fprintf(stderr, "quernix-batch: %s\n%s", error.c_str(), "Try quernix-batch --help.\n");
		return 2;
	}
	if (options.help) {
		fputs(kBatchUsage, stdout);
		return 0;
	}
	if (options.version) {
		printf("quernix-batch %s\n", QUERNIX_VERSION);
		return 0;
	}
	BatchTool tool;
	return tool.Run(options);
}
