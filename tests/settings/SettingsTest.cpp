#include "settings/Settings.h"

#include "platform/Registry.h"
#include "tests/platform/RegistryFixture.h"
#include "tests/support/TestName.h"

#include <gtest/gtest.h>

#include <climits>

namespace kelbo {
namespace {

using testing::kRegBinary;
using testing::kRegDword;
using testing::kRegExpandSz;
using testing::kRegMultiSz;
using testing::kRegSz;
using testing::RawValue;
using testing::Sz;

constexpr const char* kKey = "Software\\Kelbo Dravlon";
// The fields start with these texts, so a field left alone can be told from one that was set to
// empty.
const Text kOldPath = "old path";
const Text kOldConfig = "old config";

#ifdef _WIN32
// MAX_PATH is 260 and counts the closing null, which leaves 259 characters.
constexpr std::size_t kLongestPath = 259;
#else
// PATH_MAX counts the closing null as well, so the longest path is one character shorter.
constexpr std::size_t kLongestPath = PATH_MAX - 1;
#endif

// Lowest byte first, as the registry keeps a number: Dword(7) gives the bytes 07 00 00 00, and
// 0x01020304 gives 04 03 02 01.
Text Dword(std::uint32_t n) {
  Text d;
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  return d;
}

struct LoadCase {
  const char* label;
  Text key;  // empty: nothing stored at all
  // Stored with type and bytes exactly as given, so a case can hold data that StoreSettings would
  // not write, such as text without its null.
  std::vector<RawValue> values;
  Text path;    // AnalyzerPath afterwards
  Text config;  // AnalyzerConfigFile afterwards
  Text error;   // the message raised, empty for none
  int windowShowings;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.label; }

// The table fixes these rules: a missing key brings up the window, while a key that exists, even
// without values, does not, and absent values become empty text. Kelbo Path is taken first, so a
// bad Kelbo Config File leaves the new path in place, while a bad Kelbo Path leaves both fields as
// they were.
std::vector<LoadCase> LoadCases() {
  // Exactly at the limit and so accepted. The last case adds one character, and then neither field
  // changes, although its configuration file is valid.
  const Text longest(kLongestPath, 'p');
  // Texts with a null inside need their length given, or they would end at that null: "C:\a.exe"
  // is 8 characters, and the null and "junk" make 13.
  return {
      {"nothing stored", "", {}, kOldPath, kOldConfig, "", 1},
      {"key without values", kKey, {}, "", "", "", 0},
      {"only a subkey present", Text(kKey) + "\\Extra", {}, "", "", "", 0},
      {"both values",
       kKey,
       {{"Kelbo Path", kRegSz, Sz("C:\\Kelbo\\kelbo1.exe")},
        {"Kelbo Config File", kRegSz, Sz("C:\\Kelbo\\kelbo1.cfg")}},
       "C:\\Kelbo\\kelbo1.exe",
       "C:\\Kelbo\\kelbo1.cfg",
       "",
       0},
      {"only Kelbo Path",
       kKey,
       {{"Kelbo Path", kRegSz, Sz("C:\\Kelbo\\kelbo1.exe")}},
       "C:\\Kelbo\\kelbo1.exe",
       "",
       "",
       0},
      {"only Kelbo Config File",
       kKey,
       {{"Kelbo Config File", kRegSz, Sz("c.cfg")}},
       "",
       "c.cfg",
       "",
       0},
      {"key and value names in another case",
       "SOFTWARE\\kelbo dravlon",
       {{"KELBO PATH", kRegSz, Sz("p.exe")}, {"kelbo config file", kRegSz, Sz("c.cfg")}},
       "p.exe",
       "c.cfg",
       "",
       0},
      {"expandable text stays unexpanded",
       kKey,
       {{"Kelbo Path", kRegExpandSz, Sz("%ProgramFiles%\\Kelbo\\kelbo1.exe")},
        {"Kelbo Config File", kRegExpandSz, Sz("%TEMP%\\kelbo1.cfg")}},
       "%ProgramFiles%\\Kelbo\\kelbo1.exe",
       "%TEMP%\\kelbo1.cfg",
       "",
       0},
      {"a null in the middle ends the text",
       kKey,
       {{"Kelbo Path", kRegSz, Sz(Text("C:\\a.exe\0junk", 13))},
        {"Kelbo Config File", kRegExpandSz, Text("C:\\a.cfg\0\0\0x", 12)}},
       "C:\\a.exe",
       "C:\\a.cfg",
       "",
       0},
      {"text stored without its null",
       kKey,
       {{"Kelbo Path", kRegSz, "C:\\b.exe"}, {"Kelbo Config File", kRegSz, "C:\\b.cfg"}},
       "C:\\b.exe",
       "C:\\b.cfg",
       "",
       0},
      {"empty data of any type is empty text",
       kKey,
       {{"Kelbo Path", kRegDword, ""}, {"Kelbo Config File", kRegBinary, ""}},
       "",
       "",
       "",
       0},
      {"empty text",
       kKey,
       {{"Kelbo Path", kRegSz, ""}, {"Kelbo Config File", kRegSz, Sz("")}},
       "",
       "",
       "",
       0},
      {"a number in Kelbo Path",
       kKey,
       {{"Kelbo Path", kRegDword, Dword(7)}, {"Kelbo Config File", kRegSz, Sz("c.cfg")}},
       kOldPath,
       kOldConfig,
       "Invalid data type for 'Kelbo Path'",
       0},
      {"a number in Kelbo Config File",
       kKey,
       {{"Kelbo Path", kRegSz, Sz("new.exe")}, {"Kelbo Config File", kRegDword, Dword(7)}},
       "new.exe",
       kOldConfig,
       "Invalid data type for 'Kelbo Config File'",
       0},
      {"raw bytes in Kelbo Path",
       kKey,
       {{"Kelbo Path", kRegBinary, "C:\\x.exe"}},
       kOldPath,
       kOldConfig,
       "Invalid data type for 'Kelbo Path'",
       0},
      {"a list of texts in Kelbo Config File",
       kKey,
       {{"Kelbo Path", kRegSz, Sz("new.exe")},
        {"Kelbo Config File", kRegMultiSz, Text("a\0\0", 3)}},
       "new.exe",
       kOldConfig,
       "Invalid data type for 'Kelbo Config File'",
       0},
      {"the longest path the system takes",
       kKey,
       {{"Kelbo Path", kRegSz, Sz(longest)}},
       longest,
       "",
       "",
       0},
      {"a path too long to start",
       kKey,
       {{"Kelbo Path", kRegSz, Sz(longest + "p")}, {"Kelbo Config File", kRegSz, Sz("c.cfg")}},
       kOldPath,
       kOldConfig,
       "characters long",
       0},
  };
}

class LoadSettingsTest : public testing::RegistryTest,
                         public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSettingsTest, FillsTheFieldsAsStored) {
  const LoadCase& c = GetParam();
  if (!c.key.empty()) Store(c.key, c.values);
  Text path = kOldPath;
  Text config = kOldConfig;
  int showings = 0;
  // The window is closed without storing, and the application then ends.
  const auto show = [&showings] {
    ++showings;
    return false;
  };
  Text error;
  bool finished = false;
  try {
    finished = LoadSettings(path, config, show);
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The fields are compared after an exception too, because loading can fill the path and then
  // fail at the configuration file.
  EXPECT_EQ(path, c.path);
  EXPECT_EQ(config, c.config);
  if (c.error.empty()) {
    EXPECT_EQ(error, "");
    // LoadSettings returns true when it has the settings and false when the window gave up, which
    // here happens at the first showing.
    EXPECT_EQ(finished, c.windowShowings == 0);
  } else {
    // Only a part has to match, so a case can leave out details such as the length in the message
    // about a path that is too long.
    EXPECT_NE(error.find(c.error), Text::npos) << error;
  }
  EXPECT_EQ(showings, c.windowShowings);
}

INSTANTIATE_TEST_SUITE_P(Stored, LoadSettingsTest, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) {
                           return kelbo::testing::TestName(info.param.label);
                         });

class SettingsStoreTest : public testing::RegistryTest {};

TEST_F(SettingsStoreTest, WrongTypeErrorsAreRegistryErrorsAndTheLongPathIsASettingsError) {
  Store(kKey, {{"Kelbo Path", kRegDword, Dword(1)}});
  Text path, config;
  EXPECT_THROW(LoadSettings(path, config, [] { return false; }), ERegistryException);
  // One character over the limit, the shortest path that is refused. The type is right this time,
  // so the error must come from the length.
  Store(kKey, {{"Kelbo Path", kRegSz, Sz(Text(kLongestPath + 1, 'x'))}});
  EXPECT_THROW(LoadSettings(path, config, [] { return false; }), ESettingsError);
}

// Returning true from the window means "look again". Showings 1 and 2 store nothing, so the window
// returns; the third stores, and LoadSettings must then read the new values without a fourth.
TEST_F(SettingsStoreTest, TheWindowIsShownAgainUntilTheSettingsAreStored) {
  Text path = kOldPath;
  Text config = kOldConfig;
  int showings = 0;
  const auto show = [&] {
    ++showings;
    // Fields keep their contents while nothing is stored.
    EXPECT_EQ(path, kOldPath);
    EXPECT_EQ(config, kOldConfig);
    // Stores from inside the callback while LoadSettings is still running, so loading has to look
    // at the stored values afresh after a showing.
    if (showings == 3) StoreSettings("D:\\K\\kelbo1.exe", "D:\\K\\kelbo1.cfg");
    return true;
  };
  EXPECT_TRUE(LoadSettings(path, config, show));
  EXPECT_EQ(showings, 3);
  EXPECT_EQ(path, "D:\\K\\kelbo1.exe");
  EXPECT_EQ(config, "D:\\K\\kelbo1.cfg");
}

TEST_F(SettingsStoreTest, StoringWritesBothTextsAsPlainStrings) {
  // The number under Kelbo Path shows that storing replaces the type along with the data, and
  // "Other" shows that unrelated values of the key survive.
  Store(kKey, {{"Kelbo Path", kRegDword, Dword(3)}, {"Other", kRegSz, Sz("kept")}});
  StoreSettings("C:\\Games\\Kelbo\\kelbo1.exe", "C:\\Games\\Kelbo\\kelbo1.cfg");
  const auto path = Stored(kKey, "Kelbo Path");
  const auto config = Stored(kKey, "Kelbo Config File");
  ASSERT_TRUE(path && config);
  EXPECT_EQ(path->type, kRegSz);
  EXPECT_EQ(path->data, Sz("C:\\Games\\Kelbo\\kelbo1.exe"));
  EXPECT_EQ(config->type, kRegSz);
  EXPECT_EQ(config->data, Sz("C:\\Games\\Kelbo\\kelbo1.cfg"));
  const auto other = Stored(kKey, "Other");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->data, Sz("kept"));
}

#ifndef _WIN32
// Needs the hive file, whose text shows the order of the values, so it is left out on Windows.
TEST_F(SettingsStoreTest, TheConfigFileIsWrittenBeforeTheProgramPath) {
  StoreSettings("C:\\K\\kelbo1.exe", "C:\\K\\kelbo1.cfg");
  // A new key lists its values in the order they were first written.
  const Text text = testing::ReadHiveText();
  // The file doubles each backslash and the C++ literal doubles it again, so four here stand for
  // one in the path.
  const auto config = text.find("\"Kelbo Config File\"=\"C:\\\\K\\\\kelbo1.cfg\"");
  const auto path = text.find("\"Kelbo Path\"=\"C:\\\\K\\\\kelbo1.exe\"");
  ASSERT_NE(config, Text::npos) << text;
  ASSERT_NE(path, Text::npos) << text;
  EXPECT_LT(config, path) << text;
}
#endif

TEST_F(SettingsStoreTest, AKeyThatCannotBeWrittenFailsAtTheConfigFileFirstAndStopsTheLoop) {
  // Only the path is stored beforehand, so finding a Kelbo Config File at the end would prove that
  // the refused store wrote something.
  Store(kKey, {{"Kelbo Path", kRegSz, Sz("C:\\old.exe")}});
  const Text complaint = RunWithoutWriteAccess([]() -> Text {
    Text problems;
    try {
      StoreSettings("C:\\new.exe", "C:\\new.cfg");
      problems += "storing succeeded; ";
    } catch (const ERegistryException& e) {
      // The value first, then where and why.
#ifdef _WIN32
      const Text expected =
          "Failed to set data for 'Kelbo Config File': HKEY_CURRENT_USER\\" + Text(kKey) + ": ";
      // Only the beginning is compared, up to the key; the reason after it is left open.
      const bool right = Text(e.what()).rfind(expected, 0) == 0;
#else
      // Here the whole message is compared: the value, the hive's path and the system's reason.
      const bool right = Text(e.what()) == "Failed to set data for 'Kelbo Config File': " +
                                               testing::TestHiveFile() + ": Permission denied";
#endif
      if (!right) problems += Text("storing raised: ") + e.what() + "; ";
    }
    Text path = kOldPath, config = kOldConfig;
    int showings = 0;
    try {
      // An unreadable key must raise and not count as "nothing stored". If the window were shown
      // after all, the fifth showing would end the loop.
      LoadSettings(path, config, [&] { return ++showings < 5; });
      problems += "loading did not raise; ";
    } catch (const ESettingsError& e) {
      // Loading reports ESettingsError where storing reported ERegistryException; an exception of
      // another kind is not caught here.
      if (Text(e.what()).find("cannot be opened") == Text::npos) {
        problems += Text("loading raised: ") + e.what() + "; ";
      }
    }
    if (showings != 0) problems += "the window was shown; ";
    if (path != kOldPath || config != kOldConfig) problems += "fields changed; ";
    return problems;
  });
  EXPECT_EQ(complaint, "");
  // Checked again outside RunWithoutWriteAccess: the old path is unchanged and no second value has
  // appeared.
  const auto path = Stored(kKey, "Kelbo Path");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->data, Sz("C:\\old.exe"));
  EXPECT_FALSE(Stored(kKey, "Kelbo Config File"));
}

struct NameCase {
  Text program;
  Text config;
};

// The quotes make the case with an empty path visible in gtest's output.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.program << '"'; }

class MakeConfigFileNameTest : public ::testing::TestWithParam<NameCase> {};

// Everything up to and including the last separator is kept and the rest becomes kelbo1.cfg,
// whatever the program is called. Without a separator the result is the bare file name.
TEST_P(MakeConfigFileNameTest, KeepsTheFolderUpToTheLastSeparator) {
  EXPECT_EQ(MakeConfigFileName(GetParam().program), GetParam().config);
}

// Only the platform's own separator counts. On Windows "C:\a/b\c/kelbo1.exe" is cut after "b\", so
// "c/kelbo1.exe" is replaced as a whole. Elsewhere a backslash is an ordinary character, and
// "k\1.exe" is one file name.
const NameCase kNameCases[] = {
    {"kelbo1.exe", "kelbo1.cfg"},
    {"", "kelbo1.cfg"},
#ifdef _WIN32
    {"C:\\Games\\Kelbo\\kelbo1.exe", "C:\\Games\\Kelbo\\kelbo1.cfg"},
    {"C:\\kelbo1.exe", "C:\\kelbo1.cfg"},
    {"D:\\Tools\\other.exe", "D:\\Tools\\kelbo1.cfg"},
    {"C:\\Games\\", "C:\\Games\\kelbo1.cfg"},
    {"\\\\server\\share\\k.exe", "\\\\server\\share\\kelbo1.cfg"},
    {"C:\\a/b\\c/kelbo1.exe", "C:\\a/b\\kelbo1.cfg"},
#else
    {"/opt/kelbo/kelbo1.exe", "/opt/kelbo/kelbo1.cfg"},
    {"/kelbo1.exe", "/kelbo1.cfg"},
    {"/home/me/My Tools/other.exe", "/home/me/My Tools/kelbo1.cfg"},
    {"/opt/kelbo/", "/opt/kelbo/kelbo1.cfg"},
    {"/opt/odd\\name/k\\1.exe", "/opt/odd\\name/kelbo1.cfg"},
    {"relative/kelbo1.exe", "relative/kelbo1.cfg"},
#endif
};

// Without a naming function gtest numbers the cases, so their order in the table decides their
// names.
INSTANTIATE_TEST_SUITE_P(Paths, MakeConfigFileNameTest, ::testing::ValuesIn(kNameCases));

}  // namespace
}  // namespace kelbo
