#include "platform/StartAndWait.h"

#include <cstddef>

namespace kelbo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<Text> SplitCommandLine(const Text& commandLine) {
  std::vector<Text> args;
  const std::size_t end = commandLine.size();
  std::size_t i = 0;

  // The program name must stay a valid path, so quotes only group and backslashes are plain.
  Text program;
  bool quoted = false;
  for (; i < end; ++i) {
    const char c = commandLine[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsBlank(c)) {
      break;
    } else {
      program += c;
    }
  }
  args.push_back(std::move(program));

  for (;;) {
    while (i < end && IsBlank(commandLine[i])) ++i;
    if (i == end) break;

    Text arg;
    quoted = false;
    while (i < end && (quoted || !IsBlank(commandLine[i]))) {
      std::size_t backslashes = 0;
      while (i < end && commandLine[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < end && commandLine[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
          ++i;
        } else if (quoted && i + 1 < end && commandLine[i + 1] == '"') {
          // A doubled quote inside a quoted run is a literal quote; the run goes on.
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        // Backslashes not followed by a quote are taken as they are.
        arg.append(backslashes, '\\');
        if (i < end && (quoted || !IsBlank(commandLine[i]))) arg += commandLine[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace kelbo
