#include "platform/StartAndWait.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace kelbo {
namespace {

std::optional<std::int32_t> SpawnAndWait(const Text& program, const Text& commandLine,
                                         char* const* envp) {
  if (program.empty()) return std::nullopt;

  std::vector<Text> args = SplitCommandLine(commandLine);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (Text& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // posix_spawn, not posix_spawnp: the program is the file at that path and nowhere else. No
  // file actions and no attributes, so descriptors, directory and signal mask carry over.
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp) != 0) {
    return std::nullopt;
  }

  int status = 0;
  for (;;) {
    const pid_t reaped = waitpid(child, &status, 0);
    if (reaped == child) break;
    if (reaped == -1 && errno == EINTR) continue;
    // Only a caller that lets the system reap its children (SIGCHLD ignored) gets here, and
    // only after the child has ended; its status is gone.
    return kStatusUnknown;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return kSignalStatusBase + WTERMSIG(status);
  return kStatusUnknown;
}

}  // namespace

std::optional<std::int32_t> StartAndWait(const Text& program, const Text& commandLine) {
  return SpawnAndWait(program, commandLine, environ);
}

std::optional<std::int32_t> StartAndWait(const Text& program, const Text& commandLine,
                                         const char* lineVariable) {
  // The inherited environment with the line in its own variable, any inherited one dropped.
  const Text lineEntry = Text(lineVariable) + "=" + commandLine;
  const std::size_t nameLength = std::strlen(lineVariable);
  std::vector<char*> envp;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const bool same =
        std::strncmp(*entry, lineVariable, nameLength) == 0 && (*entry)[nameLength] == '=';
    if (!same) envp.push_back(*entry);
  }
  envp.push_back(const_cast<char*>(lineEntry.c_str()));
  envp.push_back(nullptr);
  return SpawnAndWait(program, commandLine, envp.data());
}

}  // namespace kelbo
