#pragma once

#include "common/Text.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kelbo {

inline constexpr std::int32_t kSignalStatusBase = 128;
inline constexpr std::int32_t kStatusUnknown = -1;

// Starts `program` (no search along PATH) with `commandLine` as its entire command line,
// inheriting environment, current directory and inheritable handles, and waits without limit
// for that process alone. Gives its exit status, or nothing when no process was started.
// On POSIX a child ended by a signal gives kSignalStatusBase plus the signal's number, as a
// shell reports it, and a status the system did not keep for us gives kStatusUnknown.
std::optional<std::int32_t> StartAndWait(const Text& program, const Text& commandLine);

// The same, for a program that wants its line as composed: on POSIX its environment also holds
// `lineVariable` set to the command line (replacing an inherited one), because an argument
// vector cannot carry runs of blanks or quote characters. A Windows program reads its line from
// the system, so there this is the call above.
std::optional<std::int32_t> StartAndWait(const Text& program, const Text& commandLine,
                                         const char* lineVariable);

// Splits a command line into arguments by the rules the Windows C runtime applies to its own
// command line, so a POSIX child sees what a Windows one would.
std::vector<Text> SplitCommandLine(const Text& commandLine);

}  // namespace kelbo
