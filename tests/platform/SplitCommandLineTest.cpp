/*
 * Checks how SplitCommandLine cuts a command line into arguments, using a table of lines with the
 * pieces expected from each. The program name at the front follows simpler rules than the
 * arguments behind it, so the table has separate rows for the two. A single parameterised test
 * compares a row's pieces with the function's result, and each row is reported as a test of its
 * own.
 */
#include "platform/StartAndWait.h"

#include <gtest/gtest.h>

namespace kelbo {
namespace {

struct SplitCase {
  const char* name;
  // The whole line, program name first. An empty line, or one with a leading blank, still has a
  // program name, which is then empty.
  Text line;
  // After the program name, backslashes before a quote are halved: four of them give two and the
  // quote groups, while three give one and a literal quote.
  std::vector<Text> args;
};

// Raw strings keep the backslashes and quotes readable as the command line has them.
const SplitCase kCases[] = {
    {"Empty", "", {""}},
    {"ProgramOnly", "kelbo1.exe", {"kelbo1.exe"}},
    {"BlanksAndTabsSeparate", "p a\tb  \t c", {"p", "a", "b", "c"}},
    {"TrailingBlanksAddNothing", "p a  \t", {"p", "a"}},
    {"LeadingBlankGivesEmptyProgram", " a b", {"", "a", "b"}},
    {"OtherWhitespaceIsPlain", "p a\nb a\vb", {"p", "a\nb", "a\vb"}},
    {"UnquotedPathsWithBlanksFallApart",
     "/opt/my tools/kelbo1.exe /home/u/my demos/a b.dem /c:/opt/my tools/kelbo1.cfg",
     {"/opt/my", "tools/kelbo1.exe", "/home/u/my", "demos/a", "b.dem", "/c:/opt/my",
      "tools/kelbo1.cfg"}},
    {"WindowsPathsKeepBackslashes",
     R"(C:\Kelbo\kelbo1.exe C:\Demos\e1m1.dem /c:C:\Kelbo\kelbo1.cfg)",
     {R"(C:\Kelbo\kelbo1.exe)", R"(C:\Demos\e1m1.dem)", R"(/c:C:\Kelbo\kelbo1.cfg)"}},
    // The program name: quotes only group, backslashes are never special.
    {"QuotedProgramName",
     R"("C:\Program Files\kelbo1.exe" x)",
     {R"(C:\Program Files\kelbo1.exe)", "x"}},
    {"ProgramNameQuotesInTheMiddle", R"(a"b c"d e)", {"ab cd", "e"}},
    {"ProgramNameBackslashQuoteDoesNotEscape", R"(a\"b c" d)", {R"(a\b c)", "d"}},
    {"ProgramNameDoubledQuotesAreEmpty", R"(""a b)", {"a", "b"}},
    {"ProgramNameUnclosedQuoteRunsToEnd", R"("a b c)", {"a b c"}},
    {"ProgramNameTrailingBackslashes", R"(a\\ b)", {R"(a\\)", "b"}},
    // Arguments after the program name.
    {"QuotedBlanks", R"(p "a b c" d e)", {"p", "a b c", "d", "e"}},
    {"EscapedQuoteAndQuotedBackslash", R"(p "ab\"c" "\\" d)", {"p", R"(ab"c)", R"(\)", "d"}},
    {"BackslashesWithoutQuoteAreLiteral", R"(p a\\\b d"e f"g h)", {"p", R"(a\\\b)", "de fg", "h"}},
    {"OddBackslashesBeforeQuote", R"(p a\\\"b c d)", {"p", R"(a\"b)", "c", "d"}},
    {"EvenBackslashesBeforeQuote", R"(p a\\\\"b c" d e)", {"p", R"(a\\b c)", "d", "e"}},
    {"SingleBackslashQuote", R"(p \")", {"p", R"(")"}},
    {"TrailingBackslashesStay", R"(p a\\ b\)", {"p", R"(a\\)", R"(b\)"}},
    {"DoubledQuoteInsideQuotesStaysQuoted", R"(p a"b"" c d)", {"p", R"(ab" c d)"}},
    {"TwoDoubledQuotesInsideQuotes", R"(p "a""""b" c)", {"p", R"(a""b)", "c"}},
    {"DoubledQuoteOutsideQuotesIsEmpty", R"(p "" b)", {"p", "", "b"}},
    {"FourQuotesOutside", R"(p """" x)", {"p", R"(")", "x"}},
    {"QuoteClosesAtEnd", R"(p "a b)", {"p", "a b"}},
    {"QuotedTabKept", "p \"a\tb\"", {"p", "a\tb"}},
    {"QuotedRunThenUnquotedText", R"(p "a b"c d)", {"p", "a bc", "d"}},
    {"EvenBackslashesThenDoubledQuoteInside", R"(p "a\\"" b")", {"p", R"(a\" b)"}},
};

// GoogleTest picks this up by the argument type and shows the line itself in its messages.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.line; }

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, GivesTheArgumentsTheCRuntimeWould) {
  // Order and number of pieces count as well, so a lost empty argument fails: p "" b must give
  // three.
  EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().args) << "line: " << GetParam().line;
}

// GoogleTest requires names that are unique within the suite and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SplitCommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return Text(info.param.name); });

}  // namespace
}  // namespace kelbo
