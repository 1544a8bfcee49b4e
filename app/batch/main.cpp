// quernix-batch: Quernix's conversions from the command line.
#include "BatchOptions.h"
#include "BatchTool.h"

#include <cstdio>

int main(int argc, char** argv)
{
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
	BatchTool tool;
	return tool.Run(options);
}
