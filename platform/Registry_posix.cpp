// HKEY_CURRENT_USER as one text file per user. Readers take the file as it is (a rename
// replaces it whole); writers read, change and replace it under an exclusive lock.
#include "platform/Hive.h"
#include "platform/Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
// A replacement is written beside the file as "<file name>.kelbo-new-XXXXXX", mkostemp filling
// the six places with letters and digits: a name no user picks, so the clean-up of what a
// killed writer left can never take a user's own file.
constexpr std::string_view kTempMark = ".kelbo-new-";
constexpr std::size_t kTempRandomLength = 6;
// Far beyond any per-user registry: a file this big is not ours to rewrite.
constexpr off_t kLargestHive = off_t{64} << 20;
constexpr int kMostLinks = 40;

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

// Why the hive cannot be used, as "path: reason". A denial by the user's own rights is, to the
// accessor's callers, a key that cannot be opened for full access; anything else the user must
// be told.
class HiveFault final : public std::runtime_error {
 public:
  enum class Kind { kDenied, kBroken };
  HiveFault(Kind kind, const Text& what) : std::runtime_error(what), kind_(kind) {}
  Kind GetKind() const { return kind_; }

 private:
  Kind kind_;
};

[[noreturn]] void FailWithErrno(const Text& path, int error) {
  const bool denied = error == EACCES || error == EPERM || error == EROFS;
  throw HiveFault(denied ? HiveFault::Kind::kDenied : HiveFault::Kind::kBroken,
                  path + ": " + std::strerror(error));
}

[[noreturn]] void Fail(const Text& path, const Text& reason) {
  throw HiveFault(HiveFault::Kind::kBroken, path + ": " + reason);
}

[[noreturn]] void FailTooLarge(const Text& path, long long size) {
  Fail(path, "larger than 64 MiB (" + std::to_string(size) +
                 " bytes), too large for a settings file; it was left as it is");
}

// Whoever else may write the settings chooses the program that gets started from them.
void CheckNoOneElseMayChange(const Text& path, const struct stat& st) {
  const uid_t me = ::geteuid();
  if (st.st_uid != me && st.st_uid != 0) {
    Fail(path, "owned by another user (uid " + std::to_string(st.st_uid) +
                   "), who could change what is stored in it; remove it, or have it made yours "
                   "with chown " +
                   std::to_string(me) + " '" + path + "'");
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    Fail(path,
         "other users may write to it and so change what is stored in it; fix it with chmod "
         "go-w '" +
             path + "'");
  }
}

// False when the folder is not there yet.
bool CheckFolder(const Text& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    if (errno == ENOENT) return false;
    FailWithErrno(folder, errno);
  }
  if (!S_ISDIR(st.st_mode)) FailWithErrno(folder, ENOTDIR);
  CheckNoOneElseMayChange(folder, st);
  return true;
}

Text FolderOf(const Text& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? Text("/") : path.substr(0, slash);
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

// The file the hive's name leads to. A hive kept elsewhere behind a symbolic link (dotfiles in a
// folder of their own) is read and replaced there, and the link stays as it is.
struct Target final {
  Text file;
  Text folder;
  Text name;
};

Target Resolve(const Location& where) {
  Text path = where.file;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) FailWithErrno(path, errno);
      break;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (links == kMostLinks) FailWithErrno(where.file, ELOOP);
    Text link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n;
    while ((n = ::readlink(path.c_str(), link.data(), link.size())) ==
           static_cast<ssize_t>(link.size())) {
      link.resize(link.size() * 2);
    }
    if (n < 0) FailWithErrno(path, errno);
    link.resize(static_cast<std::size_t>(n));
    path = !link.empty() && link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  Target t;
  t.folder = FolderOf(path);
  t.name = path.substr(path.rfind('/') + 1);
  // A link's "../" said plainly in messages: the folder as the system finds it.
  if (path != where.file) {
    if (char* real = ::realpath(t.folder.c_str(), nullptr)) {
      t.folder = real;
      std::free(real);
    }
  }
  t.file = (t.folder == "/" ? Text() : t.folder) + "/" + t.name;
  return t;
}

// False when there is no file.
bool ReadHiveFile(const Text& path, Text& out) {
  out.clear();
  // Said before any denial to open it, which a folder of other rights would give.
  if (struct stat st{}; ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    FailWithErrno(path, EISDIR);
  }
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno == ENOENT) return false;
    FailWithErrno(path, errno);
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) FailWithErrno(path, errno);
  if (S_ISDIR(st.st_mode)) FailWithErrno(path, EISDIR);
  if (!S_ISREG(st.st_mode)) Fail(path, "not a regular file");
  CheckNoOneElseMayChange(path, st);
  if (st.st_size > kLargestHive) FailTooLarge(path, st.st_size);
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      FailWithErrno(path, errno);
    }
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > static_cast<std::size_t>(kLargestHive)) {
      FailTooLarge(path, static_cast<long long>(out.size()));
    }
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

// The hive as last read. Reading the file again is cheap; parsing it is not, so a file whose
// text has not changed since is not parsed again.
struct Snapshot final {
  bool valid = false;
  bool present = false;
  Text text;
  hive::Hive hive;
  Target target;
};

void Load(const Location& where, Snapshot& s) {
  Target target;
  Text text;
  bool present = false;
  if (CheckFolder(where.folder)) {
    target = Resolve(where);
    if (target.folder == where.folder || CheckFolder(target.folder)) {
      present = ReadHiveFile(target.file, text);
    }
  } else {
    target = Target{where.file, where.folder, kFileName};
  }
  if (!s.valid || present != s.present || text != s.text) {
    s.valid = false;
    try {
      s.hive = present ? hive::ParseHive(text) : hive::Hive{};
    } catch (const hive::EHiveSyntax& e) {
      Fail(target.file, Text(e.what()) + "; it was left as it is");
    }
    s.text = std::move(text);
    s.present = present;
  }
  s.target = std::move(target);
  s.valid = true;
}

// The user may replace the file: a hive made read-only is left alone, as a key whose rights
// forbid writing would be.
void CheckMayWrite(const Location& where, const Snapshot& s) {
  for (const Text& folder : {where.folder, s.target.folder}) {
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
      FailWithErrno(folder, errno);
    }
  }
  if (s.present && ::faccessat(AT_FDCWD, s.target.file.c_str(), W_OK, AT_EACCESS) != 0) {
    FailWithErrno(s.target.file, errno);
  }
}

void MakeFolders(const Text& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const Text part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) FailWithErrno(part, errno);
    if (slash == Text::npos) break;
  }
  if (!CheckFolder(folder)) FailWithErrno(folder, ENOENT);
}

bool IsOurTemporary(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size() + kTempRandomLength ||
      entry.substr(0, prefix.size()) != prefix) {
    return false;
  }
  return std::all_of(
      entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
}

// Temporary files are only made under the lock, so any found while holding it were left by a
// writer that died before its rename.
void RemoveLeftovers(const Target& t) {
  DIR* dir = ::opendir(t.folder.c_str());
  if (dir == nullptr) return;
  const Text prefix = t.name + Text(kTempMark);
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    if (IsOurTemporary(entry->d_name, prefix) &&
        ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_uid == me) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// A temporary file that is removed unless it was renamed into place.
class Replacement final {
 public:
  explicit Replacement(const Target& t)
      : path_(t.folder + "/" + t.name + Text(kTempMark) + Text(kTempRandomLength, 'X')),
        fd_(::mkostemp(path_.data(), O_CLOEXEC)) {
    if (fd_.Get() < 0) FailWithErrno(t.folder, errno);
  }
  ~Replacement() {
    if (!renamed_) ::unlink(path_.c_str());
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  bool Write(const Text& text) {
    return ::fchmod(fd_.Get(), 0600) == 0 && WriteAll(fd_.Get(), text) && ::fsync(fd_.Get()) == 0 &&
           fd_.Close();
  }
  bool RenameTo(const Text& file) {
    renamed_ = ::rename(path_.c_str(), file.c_str()) == 0;
    return renamed_;
  }

 private:
  Text path_;
  Fd fd_;
  bool renamed_ = false;
};

// Read, change and replace the whole file under the lock: a crash leaves the old file or the
// new one, and writers never lose each other's changes. A file that cannot be parsed is never
// overwritten.
void Update(const Location& where, Snapshot& s, const std::function<void(hive::Hive&)>& change) {
  MakeFolders(where.folder);
  const Text lockName = where.file + ".lock";
  // Never followed: a link here would have the lock created, or taken, wherever it points.
  Fd lock(::open(lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (lock.Get() < 0) {
    if (errno == ELOOP)
      Fail(lockName, "a symbolic link, which the lock file must not be; remove it");
    FailWithErrno(lockName, errno);
  }
  while (::flock(lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) FailWithErrno(lockName, errno);
  }
  Load(where, s);
  CheckMayWrite(where, s);
  RemoveLeftovers(s.target);

  // Changed in place: until the new text is in the file, the snapshot is not the file's.
  s.valid = false;
  change(s.hive);
  Text text = hive::FormatHive(s.hive);
  if (text.size() > static_cast<std::size_t>(kLargestHive)) {
    FailTooLarge(s.target.file, static_cast<long long>(text.size()));
  }
  Replacement replacement(s.target);
  if (!replacement.Write(text) || !replacement.RenameTo(s.target.file)) {
    FailWithErrno(s.target.file, errno);
  }
  // The rename itself must reach the disk too.
  Fd dir(::open(s.target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
  s.text = std::move(text);
  s.present = true;
  s.valid = true;
}

const char* const kNoHome = "no settings folder: neither XDG_CONFIG_HOME nor HOME names one";

}  // namespace

struct RegistryAccessor::Impl final {
  std::optional<Location> where = HiveLocation();
  std::optional<Text> openKey;
  // Why the last opening failed, told by the write that then fails.
  std::optional<Text> openFailure;
  Snapshot snapshot;
};

RegistryAccessor::RegistryAccessor() : impl_(std::make_unique<Impl>()) {}

// The file is written by each change; closing the key has nothing left to release.
RegistryAccessor::~RegistryAccessor() = default;

bool RegistryAccessor::OpenKey(const Text& key, bool canCreate) {
  impl_->openKey.reset();
  impl_->openFailure.reset();
  if (!impl_->where) {
    impl_->openFailure = kNoHome;
    return false;
  }
  if (!hive::IsValidKeyPath(key)) return false;
  const Location& where = *impl_->where;
  Snapshot& s = impl_->snapshot;
  try {
    Load(where, s);
    if (s.hive.Exists(key)) {
      CheckMayWrite(where, s);
    } else {
      if (!canCreate) return false;
      Update(where, s, [&key](hive::Hive& latest) {
        if (!latest.Exists(key)) latest.FindOrAdd(key);
      });
    }
  } catch (const HiveFault& f) {
    if (!canCreate && f.GetKind() == HiveFault::Kind::kBroken) {
      throw ERegistryException(Text("Cannot open the registry: ") + f.what());
    }
    impl_->openFailure = f.what();
    return false;
  }
  impl_->openKey = key;
  return true;
}

Text RegistryAccessor::ReadString(const Text& name) {
  if (!impl_->openKey) return {};
  Snapshot& s = impl_->snapshot;
  try {
    Load(*impl_->where, s);
  } catch (const HiveFault& f) {
    throw ERegistryException("Failed to get data for '" + name + "': " + f.what());
  }
  const hive::Key* key = s.hive.Find(*impl_->openKey);
  const hive::Value* value = key == nullptr ? nullptr : key->Find(name);
  if (value == nullptr || value->data.empty()) return {};
  if (value->type == hive::kRegSz || value->type == hive::kRegExpandSz) {
    return value->data.substr(0, value->data.find('\0'));
  }
  throw ERegistryException("Invalid data type for '" + name + "'");
}

void RegistryAccessor::WriteString(const Text& name, const Text& value) {
  WriteStrings({{name, value}});
}

void RegistryAccessor::WriteStrings(const std::vector<std::pair<Text, Text>>& values) {
  const auto failed = [](const Text& name, const std::optional<Text>& why) {
    return ERegistryException("Failed to set data for '" + name + "'" +
                              (why ? ": " + *why : Text()));
  };
  if (values.empty()) return;
  if (!impl_->openKey) throw failed(values.front().first, impl_->openFailure);
  // A name the file cannot hold fails at its own turn, once the values before it are stored.
  std::size_t storable = 0;
  while (storable < values.size() && hive::IsWritableName(values[storable].first)) ++storable;
  if (storable > 0) {
    const Text& key = *impl_->openKey;
    try {
      Update(*impl_->where, impl_->snapshot, [&](hive::Hive& latest) {
        hive::Key& k = latest.FindOrAdd(key);
        for (std::size_t i = 0; i < storable; ++i) {
          k.Set(values[i].first, hive::kRegSz, values[i].second + '\0');
        }
      });
    } catch (const HiveFault& f) {
      throw failed(values.front().first, Text(f.what()));
    }
  }
  if (storable < values.size()) {
    throw failed(values[storable].first,
                 Text("a value name cannot hold a null character or a line break"));
  }
}

bool RegistryKeyExists(const Text& key) {
  const std::optional<Location> where = HiveLocation();
  if (!where || !hive::IsValidKeyPath(key)) return false;
  Snapshot s;
  try {
    Load(*where, s);
  } catch (const HiveFault& f) {
    // A hive the user cannot even read may hold the key; it surely cannot be opened.
    if (f.GetKind() == HiveFault::Kind::kDenied) return true;
    throw ERegistryException(Text("Cannot open the registry: ") + f.what());
  }
  return s.hive.Exists(key);
}

Text RegistryLocation() {
  const std::optional<Location> where = HiveLocation();
  return where ? where->file : Text("HKEY_CURRENT_USER");
}

}  // namespace kelbo
