/*
 * Backs the registry fixture on Windows with the real registry under HKEY_CURRENT_USER, reached
 * through direct Win32 calls. The tested key is deleted before and after a test, and since the
 * tests share that one key they must not run at the same time. RunWithoutWriteAccess swaps the
 * key's access list for a read-only one and leaves it in place; TearDown lifts it before deleting
 * the key.
 */
#include "tests/platform/RegistryFixture.h"

#include <windows.h>

#include <vector>

namespace kelbo::testing {

namespace {

constexpr const char* kTestedKey = "Software\\Kelbo Dravlon";

void DeleteTestedKey() { RegDeleteTreeA(HKEY_CURRENT_USER, kTestedKey); }

// Everyone may read the key; nobody may change it.
bool SetReadOnlyDacl(HKEY key, bool readOnly) {
  SECURITY_DESCRIPTOR sd;
  if (!InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION)) return false;
  if (!readOnly) {
    // No list of rights at all grants everything again.
    return SetSecurityDescriptorDacl(&sd, FALSE, nullptr, FALSE) &&
           RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd) == ERROR_SUCCESS;
  }
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
    return false;
  }
  // Room for the list header and one entry with its SID. The entry type already counts the SID's
  // first DWORD, so the sum is four bytes more than needed.
  std::vector<BYTE> aclBytes(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(everyone));
  auto* acl = reinterpret_cast<PACL>(aclBytes.data());
  // The single entry grants KEY_READ, and a right that no entry grants is refused. The descriptor
  // merely points at acl, so aclBytes must live until RegSetKeySecurity has run.
  const bool ok = InitializeAcl(acl, static_cast<DWORD>(aclBytes.size()), ACL_REVISION) &&
                  AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone) &&
                  SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE) &&
                  RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd) == ERROR_SUCCESS;
  FreeSid(everyone);
  return ok;
}

}  // namespace

void RegistryTest::SetUp() { DeleteTestedKey(); }

void RegistryTest::TearDown() {
  HKEY key = nullptr;
  // Asks for WRITE_DAC alone, because a locked key would refuse a request for full access. When
  // the test made no key, there is nothing to unlock.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kTestedKey, 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
    SetReadOnlyDacl(key, false);
    RegCloseKey(key);
  }
  DeleteTestedKey();
}

void RegistryTest::Store(const Text& key, const std::vector<RawValue>& values) {
  HKEY h = nullptr;
  // Creates missing parent keys too, and opens the key if it is already there.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  for (const RawValue& v : values) {
    EXPECT_EQ(
        RegSetValueExA(h, v.name.c_str(), 0, v.type, reinterpret_cast<const BYTE*>(v.data.data()),
                       static_cast<DWORD>(v.data.size())),
        ERROR_SUCCESS)
        << v.name;
  }
  RegCloseKey(h);
}

std::optional<RawValue> RegistryTest::Stored(const Text& key, const Text& name) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD type = 0;
  DWORD size = 0;
  std::optional<RawValue> result;
  // The first query fetches just the size, the second the bytes. For strings the size includes a
  // stored null, so the data compares equal to Sz(...).
  if (RegQueryValueExA(h, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    Text data(size, '\0');
    if (RegQueryValueExA(h, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) == ERROR_SUCCESS) {
      data.resize(size);
      result = RawValue{name, type, data};
    }
  }
  RegCloseKey(h);
  return result;
}

Text RegistryTest::RunWithoutWriteAccess(const std::function<Text()>& body) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kTestedKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return "could not create the key";
  }
  const bool locked = SetReadOnlyDacl(key, true);
  // Rights are checked when a key is opened, so this handle would keep its full access; the lock
  // shows on later opens.
  RegCloseKey(key);
  if (!locked) return "could not lock the key";
  // Make sure the lock-out holds before trusting what the body finds.
  HKEY probe = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kTestedKey, 0, KEY_ALL_ACCESS, &probe) == ERROR_SUCCESS) {
    RegCloseKey(probe);
    return "the registry ignores the key's rights here";
  }
  try {
    return body();
  } catch (const std::exception& e) {
    return Text("unexpected exception: ") + e.what();
  }
}

}  // namespace kelbo::testing
