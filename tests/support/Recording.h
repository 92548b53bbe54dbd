#pragma once

// Reading back what the recording analyzer (RecordingAnalyzer.cpp) received, and the few
// process checks the tests around it need.

#include "common/Text.h"

#include <map>
#include <optional>
#include <vector>

namespace kelbo::testing {

struct Recording {
  std::vector<Text> args;                 // argv as the program received it
  Text currentDirectory;                  // as the system reported it
  std::optional<Text> commandLine;        // the raw command line, where the system has one
  std::map<Text, Text> probeVariables;    // every KELBO_PROBE_* variable it saw
  std::map<int, bool> probedDescriptors;  // descriptor -> open, for KELBO_RECORD_PROBE_FDS
  std::map<int, Text> standardStreams;    // 0, 1, 2 -> "device:inode" or "closed"
  std::optional<bool> wroteDescriptor;    // the outcome of KELBO_RECORD_WRITE_FD
  std::optional<long> grandchild;         // process id of the child it left running
};

// The recorder's file, exactly as the tests start it.
Text RecorderPath();

// One line of a recording holds one value: backslashes, line feeds and carriage returns are
// escaped with a backslash so any argument reads back as it was.
Text EscapeValue(const Text& value);
Text UnescapeValue(const Text& value);

// Nothing when the file is missing or not a complete recording.
std::optional<Recording> ReadRecording(const Text& path);

// The same "device:inode" text the recorder writes for one of its standard streams.
Text DescribeDescriptor(int fd);

// A process that exists and has not ended (a zombie counts as ended).
bool ProcessIsRunning(long pid);
// Ends a process the tests left behind; quiet when it is already gone.
void EndProcess(long pid);

}  // namespace kelbo::testing
