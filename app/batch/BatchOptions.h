// The command line of quernix-batch.
#pragma once

#include <SupportDefs.h>

#include <optional>
#include <string>
#include <vector>

struct BatchOptions {
	std::vector<std::string> inputs;
	std::optional<std::string> format;
	std::vector<std::string> filters;
	std::optional<std::string> outputFolder;
	bool inPlace = false;
	std::optional<bool> keepStructure;
	std::optional<std::string> baseName;
	std::optional<std::string> extension;
	std::optional<bool> overwrite;
	bool icons = false;
	bool strip = false;
	int32 jobs = 0;  // 0: one per core
	int32 shard = 0; // --shard K/N: only the inputs at places K, K + N, K + 2N, ...
	int32 shardCount = 1;
	std::optional<uint64> memory;
	std::optional<int32> quality;
	int32 resizeWidth = 0; // --resize WxH; 0: pictures keep their size
	int32 resizeHeight = 0;
	std::vector<std::pair<std::string, int32>> writeSettings; // --set KEY=VALUE, in order
	bool quiet = false;
	bool verbose = false;
	bool dryRun = false;
	bool listFormats = false;
	bool listFilters = false;
	bool noSettings = false;
	bool help = false;
	bool version = false;
};

// Parses argv; false with a message in *error for a bad command line.
bool ParseBatchOptions(int argc, char** argv, BatchOptions* options, std::string* error);

extern const char* const kBatchUsage;
