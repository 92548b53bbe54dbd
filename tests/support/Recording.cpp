/*
 * Turns a line-based record of how a process was started into a Recording, and offers small
 * process helpers for both platforms. EscapeValue keeps a value on one line, which lets
 * ReadRecording split the file at line breaks first and undo the escapes afterwards with
 * UnescapeValue. ProcessIsRunning and EndProcess take a plain pid, such as the grandchild's in a
 * recording.
 */
#include "tests/support/Recording.h"

#include "tests/support/Scoped.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelbo::testing {

Text RecorderPath() { return KELBO_RECORDER_PATH; }

// The backslash is escaped too, so a line break becomes \n while a real backslash followed by n
// becomes \\n, and the two stay apart.
Text EscapeValue(const Text& value) {
  Text out;
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

Text UnescapeValue(const Text& value) {
  Text out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// Gives nothing when the file cannot be opened, has no "end" line, or holds a different number of
// arguments than "argc" states, so a half-written recording is not taken for a whole one.
std::optional<Recording> ReadRecording(const Text& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Recording r;
  // No count of arguments equals -1, so a file without an "argc" line is rejected.
  long argc = -1;
  bool complete = false;
  Text line;
  while (std::getline(in, line)) {
    // Only the first blank separates, so values keep theirs. A line without one, such as "end", is
    // all key.
    const std::size_t blank = line.find(' ');
    const Text key = line.substr(0, blank);
    const Text rest = blank == Text::npos ? Text() : line.substr(blank + 1);
    if (key == "argc") {
      argc = std::strtol(rest.c_str(), nullptr, 10);
    } else if (key == "arg") {
      r.args.push_back(UnescapeValue(rest));
    } else if (key == "cwd") {
      r.currentDirectory = UnescapeValue(rest);
    } else if (key == "commandline") {
      r.commandLine = UnescapeValue(rest);
    } else if (key == "env") {
      // Split at the first "=", since the value may contain more of them.
      const std::size_t eq = rest.find('=');
      if (eq != Text::npos)
        r.probeVariables[rest.substr(0, eq)] = UnescapeValue(rest.substr(eq + 1));
    } else if (key == "fd") {
      std::istringstream fields(rest);
      int fd = -1;
      Text state;
      fields >> fd >> state;
      r.probedDescriptors[fd] = state == "open";
    } else if (key == "stdio") {
      std::istringstream fields(rest);
      int fd = -1;
      Text what;
      fields >> fd >> what;
      r.standardStreams[fd] = what;
    } else if (key == "wrote") {
      r.wroteDescriptor = rest == "yes";
    } else if (key == "grandchild") {
      r.grandchild = std::strtol(rest.c_str(), nullptr, 10);
    } else if (key == "end") {
      complete = true;
    }
  }
  if (!complete || argc != static_cast<long>(r.args.size())) return std::nullopt;
  return r;
}

#ifdef _WIN32

Text DescribeDescriptor(int) { return "unsupported"; }

bool ProcessIsRunning(long pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return false;
  // A wait of zero only asks: the handle is signalled once the process has ended, so a timeout
  // means that it is running.
  const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
}

void EndProcess(long pid) {
  HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return;
  TerminateProcess(h, 1);
  CloseHandle(h);
}

#else

// Device and inode identify the open file, so two descriptors on the same file give the same text.
Text DescribeDescriptor(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return "closed";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

bool ProcessIsRunning(long pid) {
  // Signal 0 sends nothing and only tests whether the process can be signalled.
  if (pid <= 0 || kill(static_cast<pid_t>(pid), 0) != 0) return false;
  // An orphan that has ended may linger as a zombie where nothing reaps orphans.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  Text all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may itself contain ")", so the last one counts. In "42 (a) b) Z 1" the
  // state is two characters after it: Z. If the file cannot be read, the answer from kill stands.
  const std::size_t paren = all.rfind(')');
  if (paren == Text::npos || paren + 2 >= all.size()) return true;
  return all[paren + 2] != 'Z';
}

void EndProcess(long pid) {
  // For kill, 0 and negative numbers mean whole groups of processes, the caller's own among them,
  // so they are ignored.
  if (pid > 0) kill(static_cast<pid_t>(pid), SIGKILL);
}

#endif

}  // namespace kelbo::testing

namespace kelbo::testing {

long TempFolder::Pid() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

}  // namespace kelbo::testing
