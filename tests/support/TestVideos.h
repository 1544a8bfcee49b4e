// Small videos for tests, made by FFmpeg's command-line tool from its test sources, and what
// ffprobe says of a file.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs ffmpeg (quiet, overwriting) with args; whether it succeeded.
inline bool RunFFmpeg(const std::vector<std::string>& args)
{
	std::vector<std::string> all = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
	all.insert(all.end(), args.begin(), args.end());
	std::vector<char*> argv;
	for (std::string& arg : all)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	pid_t child = fork();
	if (child == 0) {
		execvp(argv[0], argv.data());
		_exit(127);
	}
	int status = 0;
	return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
	       WEXITSTATUS(status) == 0;
}

// What a command prints on standard output.
inline std::string Printed(const std::string& command)
{
	std::string answer;
	if (FILE* pipe = popen(command.c_str(), "r")) {
		char buffer[4096];
		size_t done;
		while ((done = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
			answer.append(buffer, done);
		pclose(pipe);
	}
	return answer;
}

// ffprobe's answer for entries (for example "stream=codec_name,nb_read_frames"), frames
// counted by decoding, one "key=value" per line. The path must not hold a single quote.
inline std::string Probe(const std::string& path, const std::string& entries)
{
	std::string command = "ffprobe -v error -count_frames -of default=noprint_wrappers=1 "
	                      "-show_entries '" +
	                      entries + "' '" + path + "'";
	return Printed(command);
}

// The audio of a file as ffmpeg decodes it: 16-bit samples, as many channels as it has.
inline std::string DecodedAudio(const std::string& path)
{
	return Printed("ffmpeg -nostdin -v error -i '" + path + "' -map 0:a -f s16le -");
}
