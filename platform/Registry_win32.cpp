#include "platform/Registry.h"

#include <windows.h>

#include <vector>

namespace kelbo {

struct RegistryAccessor::Impl final {
  HKEY key = nullptr;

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
  HKEY opened = nullptr;
  LONG rc;
  if (canCreate) {
    rc = RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_ALL_ACCESS, nullptr, &opened, nullptr);
  } else {
    rc = RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &opened);
  }
  if (rc != ERROR_SUCCESS) return false;
  impl_->key = opened;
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
  if (impl_->key == nullptr ||
      RegSetValueExA(impl_->key, name.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS) {
    throw ERegistryException("Failed to set data for '" + name + "'");
  }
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
