#include "analyzer/cli/RawCommandLine.h"

#include <gtest/gtest.h>

namespace kelbo {
namespace {

// Started by hand on POSIX, with no line left by the front end: the words joined again.
#ifndef _WIN32
TEST(CommandLine, ArgumentsJoinedWithSingleBlanks) {
  char a0[] = "/opt/Kelbo";
  char a1[] = "Dravlon/kelbo1.exe";
  char a2[] = "/c:";
  char* argv[] = {a0, a1, a2, nullptr};
  EXPECT_EQ(cli::RawCommandLine(3, argv), "/opt/Kelbo Dravlon/kelbo1.exe /c:");
  EXPECT_EQ(cli::RawCommandLine(1, argv), "/opt/Kelbo");
}
#endif

}  // namespace
}  // namespace kelbo
