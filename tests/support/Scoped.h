#pragma once

// Small guards that the process tests use to change what a started program inherits and to
// put everything back afterwards.

#include "common/Text.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace kelbo::testing {

// Sets one environment variable (or removes it, given nothing) for the guard's lifetime.
class ScopedVariable final {
 public:
  ScopedVariable(Text name, std::optional<Text> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<Text>& value) {
#ifdef _WIN32
    _putenv_s(name_.c_str(), value ? value->c_str() : "");
#else
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
#endif
  }
  Text name_;
  std::optional<Text> old_;
};

// A fresh folder, removed with everything in it at the end.
class TempFolder final {
 public:
  explicit TempFolder(const Text& leaf = "kelbo-process-test") {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
      auto candidate =
          base / (leaf + "-" + std::to_string(Pid()) + "-" + std::to_string(counter++));
      std::error_code ec;
      if (std::filesystem::create_directory(candidate, ec)) {
        path_ = std::filesystem::canonical(candidate);
        return;
      }
    }
    throw std::runtime_error("no temporary folder");
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  Text operator/(const Text& name) const { return (path_ / name).string(); }

 private:
  static long Pid();
  std::filesystem::path path_;
};

// Changes the current directory for the guard's lifetime.
class ScopedCurrentDirectory final {
 public:
  explicit ScopedCurrentDirectory(const std::filesystem::path& to)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(to);
  }
  ~ScopedCurrentDirectory() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace kelbo::testing
