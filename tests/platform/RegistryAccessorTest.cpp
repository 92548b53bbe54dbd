/*
 * Checks how RegistryAccessor opens keys and reads and writes strings, using the fixture to fill
 * and inspect the store without going through the accessor. Tests that need contents place them
 * with Store before an accessor opens the key, then look at the outcome with Stored or with the
 * accessor's own reads. Where the store is inspected after writing, the accessor sits in an inner
 * block and is destroyed first, so the check sees what it left behind.
 */
#include "platform/Registry.h"

#include "tests/platform/RegistryFixture.h"

#include <gtest/gtest.h>

namespace kelbo {
namespace {

using testing::kRegDword;
using testing::kRegSz;
using testing::Sz;

constexpr const char* kKey = "Software\\Kelbo Dravlon";

class RegistryAccessorTest : public testing::RegistryTest {};

TEST_F(RegistryAccessorTest, OpeningWithoutCreationLeavesAMissingKeyMissing) {
  {
    RegistryAccessor r;
    EXPECT_FALSE(r.OpenKey(kKey, false));
    // With no key open, reading quietly gives empty text while writing throws.
    EXPECT_EQ(r.ReadString("Kelbo Path"), "");
    EXPECT_THROW(r.WriteString("Kelbo Path", "x"), ERegistryException);
  }
  EXPECT_FALSE(RegistryKeyExists(kKey));
}

TEST_F(RegistryAccessorTest, OpeningWithCreationMakesTheKeyForLaterAccessors) {
  {
    RegistryAccessor r;
    EXPECT_TRUE(r.OpenKey(Text(kKey) + "\\Deeper\\Still", true));
  }
  EXPECT_TRUE(RegistryKeyExists(kKey));
  RegistryAccessor r;
  // The changed case of both subkeys checks that key names are matched without regard to case.
  EXPECT_TRUE(r.OpenKey(Text(kKey) + "\\deeper\\STILL", false));
  EXPECT_TRUE(r.OpenKey(kKey, false));
}

TEST_F(RegistryAccessorTest, WritingWithNoKeyOpenNamesTheValue) {
  RegistryAccessor r;
  try {
    r.WriteString("Kelbo Config File", "c");
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'Kelbo Config File'");
  }
  EXPECT_FALSE(RegistryKeyExists(kKey));
}

TEST_F(RegistryAccessorTest, WritingReplacesAValueOfAnyTypeAndKeepsTheOthers) {
  Store(kKey,
        {{"Kelbo Path", kRegDword, Text("\x01\x00\x00\x00", 4)}, {"Neighbour", kRegSz, Sz("n")}});
  {
    RegistryAccessor r;
    ASSERT_TRUE(r.OpenKey(kKey, false));
    // The lower-case name must hit the stored "Kelbo Path", whose type turns from kRegDword to
    // kRegSz, rather than add a second value.
    r.WriteString("kelbo path", "C:\\with \"quotes\" and \\ back\\slashes");
    r.WriteString("Fresh", "");
    EXPECT_EQ(r.ReadString("Kelbo Path"), "C:\\with \"quotes\" and \\ back\\slashes");
  }
  const auto path = Stored(kKey, "Kelbo Path");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->type, kRegSz);
  EXPECT_EQ(path->data, Sz("C:\\with \"quotes\" and \\ back\\slashes"));
  const auto fresh = Stored(kKey, "Fresh");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->data, Sz(""));
  const auto neighbour = Stored(kKey, "Neighbour");
  ASSERT_TRUE(neighbour);
  EXPECT_EQ(neighbour->data, Sz("n"));
}

TEST_F(RegistryAccessorTest, ReopeningMovesToTheOtherKey) {
  Store(kKey, {{"Where", kRegSz, Sz("top")}});
  Store(Text(kKey) + "\\Sub", {{"Where", kRegSz, Sz("sub")}});
  RegistryAccessor r;
  ASSERT_TRUE(r.OpenKey(Text(kKey) + "\\Sub", false));
  EXPECT_EQ(r.ReadString("Where"), "sub");
  ASSERT_TRUE(r.OpenKey(kKey, false));
  EXPECT_EQ(r.ReadString("Where"), "top");
  // A failed open must also let go of the key held before, or the next read would still give
  // "top".
  EXPECT_FALSE(r.OpenKey(Text(kKey) + "\\Missing", false));
  EXPECT_EQ(r.ReadString("Where"), "");
}

}  // namespace
}  // namespace kelbo
