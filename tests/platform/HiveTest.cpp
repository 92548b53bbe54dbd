/*
 * Checks the hive's text format and its lookups in memory, without touching a file. Tables of good
 * and bad texts go through the parser: a good one must yield one expected value, a bad one an
 * error with the right line. Another test builds a hive by hand, writes it out and parses it
 * again, so writer and parser are held to each other. The last tests cover how keys and values are
 * found, regardless of case and in large numbers.
 */
#include "platform/Hive.h"
#include "tests/support/TestName.h"

#include <gtest/gtest.h>

namespace kelbo::hive {
namespace {

// A text to parse, where to look in the result, and the type and raw bytes to be found there.
// Quoted text is stored with its closing null, so the data counts one byte more than the visible
// characters.
struct GoodCase {
  const char* label;
  Text text;
  Text key;
  Text name;
  std::uint32_t type;
  Text data;
};

// gtest picks this up by the argument's type and shows the label in its messages instead of the
// struct's bytes.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.label; }

class ParseHiveTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ParseHiveTest, ReadsTheValue) {
  const GoodCase& c = GetParam();
  const Hive h = ParseHive(c.text);
  const Key* k = h.Find(c.key);
  // The lookups give null for what is not there, so the test stops here before following the
  // pointer.
  ASSERT_NE(k, nullptr);
  const Value* v = k->Find(c.name);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->type, c.type);
  EXPECT_EQ(v->data, c.data);
}

// The shared start of most cases: header, blank line and one section, to which a case adds its
// value lines.
const Text kHead = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\K]\n";

// Data with a null in it is given with its length, as a Text made from the bare literal would end
// at the first null. A dword is stored lowest byte first: 0000010a becomes 0a 01 00 00. The number
// in hex(...) is the type, itself in hex, so hex(b) gives 0xb, and hex(4) with nothing after it is
// a dword type without data.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseHiveTest,
    ::testing::Values(
        GoodCase{"text", kHead + "\"a\"=\"C:\\\\x \\\"y\\\"\"\n", "Software\\K", "a", kRegSz,
                 Text("C:\\x \"y\"\0", 9)},
        GoodCase{"crlf", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\S]\r\n\"a\"=\"b\"\r\n", "S", "a",
                 kRegSz, Text("b\0", 2)},
        GoodCase{"dword", kHead + "\"n\"=dword:0000010a", "Software\\K", "n", kRegDword,
                 Text("\x0a\x01\x00\x00", 4)},
        GoodCase{"binary", kHead + "\"b\"=hex:de,AD, be ,ef\n", "Software\\K", "b", kRegBinary,
                 "\xde\xad\xbe\xef"},
        GoodCase{"expandable", kHead + "\"e\"=hex(2):25,00\n", "Software\\K", "e", kRegExpandSz,
                 Text("%\0", 2)},
        GoodCase{"any type, wrapped", kHead + "\"q\"=hex(b):01,02,\\\n  03,\\\n   04\n",
                 "Software\\K", "q", 0xb, "\x01\x02\x03\x04"},
        GoodCase{"empty data", kHead + "\"z\"=hex(4):\n", "Software\\K", "z", kRegDword, ""},
        GoodCase{"default value", kHead + "@=\"d\"\n", "Software\\K", "", kRegSz, Text("d\0", 2)},
        GoodCase{"names in any case, later value wins",
                 kHead + "\"Kelbo Path\"=\"1\"\n[hkey_current_user\\SOFTWARE\\k]\n"
                         "\"KELBO PATH\"=\"2\"\n",
                 "software\\K", "kelbo path", kRegSz, Text("2\0", 2)},
        GoodCase{"many values in one key, later value wins",
                 kHead +
                     [] {
                       // Writes twelve values, v1 to v12, each holding its own number as text.
                       Text values;
                       for (int i = 1; i <= 12; ++i) {
                         values += "\"v" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
                       }
                       // Both lines name values already present. "V3" differs in case only and
                       // must replace v3, so the lookup gives "again" and not "3"; v12 even
                       // changes its type.
                       return values + "\"V3\"=\"again\"\n\"v12\"=dword:00000001\n";
                     }(),
                 "Software\\K", "v3", kRegSz, Text("again\0", 6)},
        GoodCase{"comments and blanks", kHead + "; note\n\n  \"c\" = \"v\"  \n", "Software\\K", "c",
                 kRegSz, Text("v\0", 2)}),
    [](const auto& info) { return kelbo::testing::TestName(info.param.label); });

struct BadCase {
  Text text;
  int line;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << "line " << c.line; }

class MalformedHiveTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedHiveTest, NamesTheLine) {
  try {
    ParseHive(GetParam().text);
    // Reached only when nothing was thrown.
    ADD_FAILURE() << "parsed: " << GetParam().text;
  } catch (const EHiveSyntax& e) {
    EXPECT_EQ(e.Line(), GetParam().line) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedHiveTest,
    ::testing::Values(BadCase{"", 1}, BadCase{"REGEDIT5\n", 1},
                      BadCase{"Windows Registry Editor Version 5.00\n", 1},
                      BadCase{"REGEDIT4\n\"a\"=\"b\"\n", 2},
                      BadCase{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\S]\n", 2},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USERX]\n", 2},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S\n", 2},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S\\\\T]\n", 2},
                      BadCase{"REGEDIT4\n[-HKEY_CURRENT_USER\\S]\n", 2},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=\"b\n", 3},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=\"b\\n\"\n", 3},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=\"b\" x\n", 3},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\n\"a\"=dword:123456789\n", 4},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=dword:\n", 3},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:1g\n", 3},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:01,,02\n", 3},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:100\n", 3},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex(2:00\n", 3},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:01,\\\n", 3},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"=-\n", 3},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"a\"\n", 3},
                      BadCase{"REGEDIT4\n[HKEY_CURRENT_USER\\S]\nplain words\n", 3}));

// The values are awkward on purpose: text with a null inside or none at the end, line breaks in a
// name and in data, a dword of one byte, and the largest 32-bit type. They have to come back byte
// for byte, with their types.
TEST(FormatHiveTest, WritesWhatItReadsBack) {
  Hive h;
  const Value values[] = {
      {"Kelbo Path", kRegSz, Text("C:\\\"q\"\0", 7)}, {"", kRegSz, Text("default\0", 8)},
      {"middle null", kRegSz, Text("a\0b\0", 4)},     {"no null", kRegSz, "abc"},
      {"line\rbreak", kRegSz, Text("x\ny\0", 4)},     {"empty", kRegSz, ""},
      {"n", kRegDword, Text("\x01\x02\x03\x04", 4)},  {"short dword", kRegDword, "\x01"},
      {"bin", kRegBinary, Text("\0\xff", 2)},         {"big type", 0xffffffffu, "z"}};
  Key& key = h.FindOrAdd("Software\\Kelbo Dravlon");
  // The values are set before more keys are added, so the test does not rely on the reference
  // outlasting a growing hive.
  for (const Value& v : values) key.Set(v.name, v.type, v.data);
  // The bracket within the name must not be taken for the end of the section line when it is read
  // back.
  h.FindOrAdd("Software\\Other]Name");
  // The empty path is the root itself, a section without a subkey.
  h.FindOrAdd("");
  const Text text = FormatHive(h);
  EXPECT_EQ(ParseHive(text), h) << text;
  // What a person reads in the file stays readable.
  EXPECT_NE(text.find("\"Kelbo Path\"=\"C:\\\\\\\"q\\\"\"\n"), Text::npos) << text;
  // The bytes 01 02 03 04 are lowest first, so as a number they read 04030201.
  EXPECT_NE(text.find("\"n\"=dword:04030201\n"), Text::npos) << text;
}

// Only the Sub section is written, yet the keys above it exist. Find is stricter and gives null
// for a key without a section of its own. "Software\Kelbo" is the start of a longer name, not a
// whole step of the path, so it does not exist.
TEST(HiveTest, AKeyExistsThroughItsOwnSectionOrOneBelow) {
  const Hive h = ParseHive("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kelbo Dravlon\\Sub]\n");
  EXPECT_TRUE(h.Exists("software\\kelbo dravlon"));
  EXPECT_TRUE(h.Exists("Software"));
  EXPECT_TRUE(h.Exists("Software\\Kelbo Dravlon\\Sub"));
  EXPECT_FALSE(h.Exists("Software\\Kelbo"));
  EXPECT_FALSE(h.Exists("Software\\Kelbo Dravlon\\Sub\\Deeper"));
  EXPECT_EQ(h.Find("Software\\Kelbo Dravlon"), nullptr);
}

// Enough keys and values for the indexes to grow several times over.
TEST(HiveTest, EveryKeyAndValueOfALargeHiveIsFoundInAnyCase) {
  constexpr int kKeys = 3000;
  Text text = "REGEDIT4\n";
  for (int i = 0; i < kKeys; ++i) {
    text += "[HKEY_CURRENT_USER\\Software\\Key " + std::to_string(i) + "]\n\"Number\"=\"" +
            std::to_string(i) + "\"\n";
  }
  text += "[HKEY_CURRENT_USER\\Software\\Wide]\n";
  for (int i = 0; i < kKeys; ++i) text += "\"Value " + std::to_string(i) + "\"=dword:00000001\n";
  const Hive h = ParseHive(text);
  // One key per section: 3000 numbered ones and the wide one. "Software", which has no section, is
  // not counted.
  ASSERT_EQ(h.Keys().size(), static_cast<std::size_t>(kKeys + 1));
  const Key* wide = h.Find("SOFTWARE\\WIDE");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->Values().size(), static_cast<std::size_t>(kKeys));
  int missing = 0;
  for (int i = 0; i < kKeys; ++i) {
    const Key* k = h.Find("software\\KEY " + std::to_string(i));
    const Value* v = k == nullptr ? nullptr : k->Find("NUMBER");
    // The stored text ends in a null, so key 7 must hold "7" and one null byte.
    if (v == nullptr || v->data != std::to_string(i) + '\0') ++missing;
    if (wide->Find("value " + std::to_string(i)) == nullptr) ++missing;
  }
  EXPECT_EQ(missing, 0);
  // The numbers run from 0 to 2999, so 3000 and -1 lie just outside and must not be found.
  EXPECT_EQ(h.Find("Software\\Key " + std::to_string(kKeys)), nullptr);
  EXPECT_EQ(wide->Find("Value -1"), nullptr);
}

}  // namespace
}  // namespace kelbo::hive
