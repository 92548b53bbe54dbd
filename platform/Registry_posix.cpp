// HKEY_CURRENT_USER as one text file per user. Readers take the file as it is (a rename
// replaces it whole); writers read, change and replace it under an exclusive lock.
#include "platform/Hive.h"
#include "platform/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbo {

namespace {

constexpr const char* kFolderName = "kelbo-dravlon";
constexpr const char* kFileName = "HKEY_CURRENT_USER.reg";

Text ConfigHome() {
  // Relative settings folders are to be ignored, as the desktop conventions say.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return Text(home) + "/.config";
  if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return Text(pw->pw_dir) + "/.config";
  }
  return {};
}

struct Location final {
  Text folder;
  Text file;
};

std::optional<Location> HiveLocation() {
  const Text home = ConfigHome();
  if (home.empty()) return std::nullopt;
  Location l;
  l.folder = home + "/" + kFolderName;
  l.file = l.folder + "/" + kFileName;
  return l;
}

// Closes its descriptor on every way out.
class Fd final {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

enum class ReadResult { kOk, kMissing, kFailed };

ReadResult ReadFile(const Text& path, Text& out) {
  out.clear();
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  char buf[8192];
  while (true) {
    const ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    if (n == 0) return ReadResult::kOk;
    if (n < 0) {
      if (errno == EINTR) continue;
      return ReadResult::kFailed;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
}

bool WriteAll(int fd, const Text& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

hive::Hive Parse(const Text& text, const Text& file) {
  try {
    return hive::ParseHive(text);
  } catch (const hive::EHiveSyntax& e) {
    throw ERegistryException("The registry file '" + file + "' cannot be read, " + e.what() +
                             "; it was left as it is");
  }
}

// kMissing gives an empty hive; kFailed leaves `out` empty.
ReadResult LoadHive(const Location& where, hive::Hive& out) {
  Text text;
  const ReadResult r = ReadFile(where.file, text);
  out = r == ReadResult::kOk ? Parse(text, where.file) : hive::Hive{};
  return r;
}

// The user may replace the file: a hive made read-only is left alone, as a key whose rights
// forbid writing would be.
bool MayWrite(const Location& where) {
  if (::faccessat(AT_FDCWD, where.folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  if (::faccessat(AT_FDCWD, where.file.c_str(), W_OK, AT_EACCESS) == 0) return true;
  return errno == ENOENT;
}

bool MakeFolders(const Text& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const Text part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == Text::npos) break;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Temporary files are only made under the lock, so any found while holding it were left by a
// writer that died before its rename.
void RemoveLeftovers(const Location& where) {
  DIR* dir = ::opendir(where.folder.c_str());
  if (dir == nullptr) return;
  const Text prefix = Text(kFileName) + ".";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + 6 && name.substr(0, prefix.size()) == prefix &&
        name.substr(prefix.size()) != "lock") {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// Read, change and replace the whole file under the lock: a crash leaves the old file or the
// new one, and writers never lose each other's changes. False when the file cannot be written;
// raises when it cannot be parsed, so it is never overwritten.
bool UpdateHive(const Location& where, const std::function<void(hive::Hive&)>& change) {
  const Text lockName = where.file + ".lock";
  Fd lock(::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.Get() < 0) return false;
  while (::flock(lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  if (!MayWrite(where)) return false;
  RemoveLeftovers(where);
  hive::Hive h;
  if (LoadHive(where, h) == ReadResult::kFailed) return false;
  change(h);
  const Text text = hive::FormatHive(h);

  Text temp = where.file + ".XXXXXX";
  Fd out(::mkostemp(temp.data(), O_CLOEXEC));
  if (out.Get() < 0) return false;
  const bool written = ::fchmod(out.Get(), 0600) == 0 && WriteAll(out.Get(), text) &&
                       ::fsync(out.Get()) == 0 && out.Close();
  if (!written || ::rename(temp.c_str(), where.file.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  Fd dir(::open(where.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
  return true;
}

}  // namespace

struct RegistryAccessor::Impl final {
  std::optional<Location> where = HiveLocation();
  std::optional<Text> openKey;
};

RegistryAccessor::RegistryAccessor() : impl_(std::make_unique<Impl>()) {}

// The file is written by each change; closing the key has nothing left to release.
RegistryAccessor::~RegistryAccessor() = default;

bool RegistryAccessor::OpenKey(const Text& key, bool canCreate) {
  impl_->openKey.reset();
  if (!impl_->where || !hive::IsValidKeyPath(key)) return false;
  const Location& where = *impl_->where;
  hive::Hive h;
  if (LoadHive(where, h) == ReadResult::kFailed) return false;
  if (h.Exists(key)) {
    if (!MayWrite(where)) return false;
  } else {
    if (!canCreate || !MakeFolders(where.folder)) return false;
    const bool created = UpdateHive(where, [&key](hive::Hive& latest) {
      if (!latest.Exists(key)) latest.FindOrAdd(key);
    });
    if (!created) return false;
  }
  impl_->openKey = key;
  return true;
}

Text RegistryAccessor::ReadString(const Text& name) {
  if (!impl_->openKey) return {};
  hive::Hive h;
  if (LoadHive(*impl_->where, h) == ReadResult::kFailed) {
    throw ERegistryException("Failed to get data for '" + name + "'");
  }
  const hive::Key* key = h.Find(*impl_->openKey);
  const hive::Value* value = key == nullptr ? nullptr : key->Find(name);
  if (value == nullptr || value->data.empty()) return {};
  if (value->type == hive::kRegSz || value->type == hive::kRegExpandSz) {
    return value->data.substr(0, value->data.find('\0'));
  }
  throw ERegistryException("Invalid data type for '" + name + "'");
}

void RegistryAccessor::WriteString(const Text& name, const Text& value) {
  const auto fail = [&name] { return ERegistryException("Failed to set data for '" + name + "'"); };
  if (!impl_->openKey || !hive::IsWritableName(name)) throw fail();
  const Text& key = *impl_->openKey;
  Text data = value;
  data.push_back('\0');
  const bool written = UpdateHive(*impl_->where, [&](hive::Hive& latest) {
    latest.FindOrAdd(key).Set(name, hive::kRegSz, data);
  });
  if (!written) throw fail();
}

bool RegistryKeyExists(const Text& key) {
  const std::optional<Location> where = HiveLocation();
  if (!where || !hive::IsValidKeyPath(key)) return false;
  hive::Hive h;
  // A hive the user cannot even read may hold the key; it surely cannot be opened.
  if (LoadHive(*where, h) == ReadResult::kFailed) return true;
  return h.Exists(key);
}

Text RegistryLocation() {
  const std::optional<Location> where = HiveLocation();
  return where ? where->file : Text("HKEY_CURRENT_USER");
}

}  // namespace kelbo
