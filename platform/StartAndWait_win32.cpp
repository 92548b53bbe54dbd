#include "platform/StartAndWait.h"

#include <windows.h>

namespace kelbo {

std::optional<std::int32_t> StartAndWait(const Text& program, const Text& commandLine) {
  // An empty path names no file. Handed on, it comes too close to "no program file", where the
  // system would take the first word of the command line and search for it.
  if (program.empty()) return std::nullopt;

  // The system may write into the command line, so it gets a copy of its own.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');

  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &si, &pi)) {
    return std::nullopt;
  }

  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD exitCode = 0;
  const bool read = GetExitCodeProcess(pi.hProcess, &exitCode) != 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (!read) return kStatusUnknown;
  return static_cast<std::int32_t>(exitCode);
}

std::optional<std::int32_t> StartAndWait(const Text& program, const Text& commandLine,
                                         const char*) {
  return StartAndWait(program, commandLine);
}

}  // namespace kelbo
