/*
 * Backs the registry fixture on POSIX with a hive file in a fresh temporary folder, to which
 * XDG_CONFIG_HOME points while a test runs. Store collects keys in the shared state and writes the
 * file from them; Stored parses the file afresh, so it sees what an accessor wrote. SetUp has to
 * come first, since the paths hang on state.root. Tests of missing rights run in a forked child
 * that gives up root, and its complaint comes back through a pipe.
 */
#include "tests/platform/RegistryFixture.h"

#include "platform/Hive.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelbo::testing {

namespace {

namespace fs = std::filesystem;

struct State {
  Text root;  // stands in for XDG_CONFIG_HOME
  // Empty when the variable was not set before; TearDown then unsets it instead of restoring a
  // value.
  std::optional<Text> savedXdg;
  // What the test stored, in order, to be written out as hive text.
  std::vector<std::pair<Text, std::vector<RawValue>>> keys;
};
State state;

// Written here independently of the product's writer, so a fault there cannot hide itself.
Text Quote(const Text& s) {
  Text out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

Text HiveText() {
  Text out = "REGEDIT4\r\n";
  for (const auto& [key, values] : state.keys) {
    out += "\r\n[HKEY_CURRENT_USER\\" + key + "]\r\n";
    for (const RawValue& v : values) {
      out += Quote(v.name) + "=";
      // The quoted form needs the first null or line break to be the last byte: "ab" with its null
      // has size 3 and the match at 2. A string without its null, or with a line break inside,
      // goes out as hex bytes instead.
      const bool plain = v.type == kRegSz && !v.data.empty() && v.data.back() == '\0' &&
                         v.data.find_first_of(Text("\0\r\n", 3)) == v.data.size() - 1;
      if (plain) {
        out += Quote(v.data.substr(0, v.data.size() - 1));
      } else if (v.type == kRegDword && v.data.size() == 4) {
        char buf[16];
        // The data is little-endian, so the bytes are printed from last to first: 01 00 00 00
        // becomes dword:00000001.
        std::snprintf(buf, sizeof buf, "dword:%02x%02x%02x%02x", (unsigned char)v.data[3],
                      (unsigned char)v.data[2], (unsigned char)v.data[1], (unsigned char)v.data[0]);
        out += buf;
      } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out += buf;
        for (std::size_t i = 0; i < v.data.size(); ++i) {
          if (i > 0) out += ",";
          // Long byte lists wrap as an export would.
          if (i > 0 && i % 16 == 0) out += "\\\r\n  ";
          std::snprintf(buf, sizeof buf, "%02x", (unsigned char)v.data[i]);
          out += buf;
        }
      }
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace

Text TestSettingsFolder() { return state.root + "/kelbo-dravlon"; }

Text TestHiveFile() { return TestSettingsFolder() + "/HKEY_CURRENT_USER.reg"; }

void WriteHiveText(const Text& text) {
  fs::create_directories(state.root + "/kelbo-dravlon");
  std::ofstream(TestHiveFile(), std::ios::binary | std::ios::trunc) << text;
}

Text ReadHiveText() {
  std::ifstream in(TestHiveFile(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void RegistryTest::SetUp() {
  Text pattern = (fs::temp_directory_path() / "kelbo-hive-XXXXXX").string();
  // mkdtemp fills in the X's within pattern itself, which afterwards holds the real path.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  state = State{};
  state.root = pattern;
  if (const char* x = std::getenv("XDG_CONFIG_HOME")) state.savedXdg = x;
  setenv("XDG_CONFIG_HOME", state.root.c_str(), 1);
}

void RegistryTest::TearDown() {
  std::error_code ignored;
  // Gives the folder its rights back first, since entries cannot be removed from a folder that may
  // not be written.
  fs::permissions(state.root + "/kelbo-dravlon", fs::perms::owner_all, ignored);
  fs::remove_all(state.root, ignored);
  if (state.savedXdg) {
    setenv("XDG_CONFIG_HOME", state.savedXdg->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

void RegistryTest::Store(const Text& key, const std::vector<RawValue>& values) {
  // The file is rebuilt from the stored keys alone, so whatever an accessor wrote before this call
  // is lost.
  state.keys.emplace_back(key, values);
  WriteHiveText(HiveText());
}

std::optional<RawValue> RegistryTest::Stored(const Text& key, const Text& name) {
  const hive::Hive h = hive::ParseHive(ReadHiveText());
  const hive::Key* k = h.Find(key);
  const hive::Value* v = k ? k->Find(name) : nullptr;
  if (v == nullptr) return std::nullopt;
  return RawValue{v->name, v->type, v->data};
}

Text RunAsOrdinaryUser(const std::function<Text()>& body, const std::function<Text()>& prepare) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(pipeFds[0]);
    Text complaint;
    // Root writes whatever the modes say: the lock-out only means something to another user.
    const bool root = geteuid() == 0;
    if (root) {
      for (const auto& entry : fs::recursive_directory_iterator(state.root)) {
        if (lchown(entry.path().c_str(), kOrdinaryUser, kOrdinaryUser) != 0) {
          complaint = "chown failed";
        }
      }
      if (chown(state.root.c_str(), kOrdinaryUser, kOrdinaryUser) != 0) complaint = "chown failed";
    }
    if (complaint.empty() && prepare) complaint = prepare();
    // The order matters: once setuid has succeeded, the process may no longer change its groups.
    // The last test makes sure that root is really gone.
    if (complaint.empty() && root &&
        (setgroups(0, nullptr) != 0 || setgid(kOrdinaryUser) != 0 || setuid(kOrdinaryUser) != 0 ||
         geteuid() == 0)) {
      complaint = "could not give up root";
    }
    if (complaint.empty()) {
      try {
        complaint = body();
      } catch (const std::exception& e) {
        complaint = Text("unexpected exception: ") + e.what();
      }
    }
    const ssize_t ignored = write(pipeFds[1], complaint.data(), complaint.size());
    (void)ignored;
    // Leaves without running exit handlers or flushing output buffers copied from the parent,
    // which would otherwise print their contents twice.
    _exit(0);
  }
  // While the parent held its own copy of the write end, the read loop would never see the end of
  // the pipe. Reading before waitpid also keeps a long complaint from blocking the child on a full
  // pipe.
  close(pipeFds[1]);
  Text complaint;
  char buf[512];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) complaint.append(buf, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) complaint += " (the child ended abnormally)";
  return complaint;
}

Text RegistryTest::RunWithoutWriteAccess(const std::function<Text()>& body) {
  const Text complaint = RunAsOrdinaryUser([&body]() -> Text {
    if (chmod(TestHiveFile().c_str(), 0400) != 0) return "chmod failed";
    return body();
  });
  // The file's mode outlives the child, so the parent makes it writable again.
  chmod(TestHiveFile().c_str(), 0600);
  return complaint;
}

}  // namespace kelbo::testing
