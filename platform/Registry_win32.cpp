#include "platform/Registry.h"

#include <windows.h>

#include <vector>

namespace kelbo {

namespace {

// The system's own words for an error code, as "HKEY_CURRENT_USER\key: reason".
Text Describe(const Text& key, LONG code) {
  char buf[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(code), 0, buf, sizeof buf, nullptr);
  while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n' || buf[n - 1] == ' ')) --n;
  const Text reason = n > 0 ? Text(buf, n) : "error " + std::to_string(code);
  return "HKEY_CURRENT_USER\\" + key + ": " + reason;
}

}  // namespace

struct RegistryAccessor::Impl final {
  HKEY key = nullptr;
  Text keyName;
  // Why the last opening failed, told by the write that then fails.
  Text openFailure;

  void Close() {
    if (key != nullptr) {
      RegCloseKey(key);
      key = nullptr;
    }
  }
};

RegistryAccessor::RegistryAccessor() : impl_(std::make_unique<Impl>()) {}

// Closing does not flush: the registry writes the key out in its own time.
RegistryAccessor::~RegistryAccessor() { impl_->Close(); }

bool RegistryAccessor::OpenKey(const Text& key, bool canCreate) {
  impl_->Close();
  impl_->openFailure.clear();
  HKEY opened = nullptr;
  LONG rc;
  if (canCreate) {
    rc = RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_ALL_ACCESS, nullptr, &opened, nullptr);
  } else {
    rc = RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &opened);
  }
  if (rc != ERROR_SUCCESS) {
    impl_->openFailure = Describe(key, rc);
    return false;
  }
  impl_->key = opened;
  impl_->keyName = key;
  return true;
}

Text RegistryAccessor::ReadString(const Text& name) {
  DWORD type = 0;
  DWORD size = 0;
  if (impl_->key == nullptr ||
      RegQueryValueExA(impl_->key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      size == 0) {
    return {};
  }
  std::vector<BYTE> data(size);
  if (RegQueryValueExA(impl_->key, name.c_str(), nullptr, &type, data.data(), &size) !=
      ERROR_SUCCESS) {
    throw ERegistryException("Failed to get data for '" + name + "'");
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    throw ERegistryException("Invalid data type for '" + name + "'");
  }
  Text text(reinterpret_cast<const char*>(data.data()), size);
  return text.substr(0, text.find('\0'));
}

void RegistryAccessor::WriteString(const Text& name, const Text& value) {
  const auto failed = [&name](const Text& why) {
    return ERegistryException("Failed to set data for '" + name + "'" +
                              (why.empty() ? Text() : ": " + why));
  };
  if (impl_->key == nullptr) throw failed(impl_->openFailure);
  const LONG rc = RegSetValueExA(impl_->key, name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
  if (rc != ERROR_SUCCESS) throw failed(Describe(impl_->keyName, rc));
}

// The registry has no way to set two values at once: a crash between two writes leaves the
// first one written and the second as it was.
void RegistryAccessor::WriteStrings(const std::vector<std::pair<Text, Text>>& values) {
  for (const auto& [name, value] : values) WriteString(name, value);
}

bool RegistryKeyExists(const Text& key) {
  HKEY opened = nullptr;
  const LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened);
  if (rc == ERROR_SUCCESS) {
    RegCloseKey(opened);
    return true;
  }
  // Any answer but "not there" means something is there that this user may not open.
  return rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND;
}

Text RegistryLocation() { return "the Windows registry"; }

}  // namespace kelbo
