#include "analyzer/cli/OptionValues.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelbo {
namespace {

struct MistypedCase {
  Text configFile;
  std::vector<Text> warnings;
};

Text NotAnOption(const Text& piece, const Text& meant) {
  return "`" + piece + "` is not an option; did you mean `" + meant + "`?";
}

Text ReadAsPath(const Text& piece) {
  return "`" + piece +
         "` was read as part of the configuration path: it is out of its order, or something "
         "after it is not an option (see --help)";
}

// A token mistyped after /c: becomes part of the configuration path; the run says which piece
// it took for a path and what it most likely meant. Pieces that name folders, and slashes
// before anything of ours, are paths and pass without a word.
TEST(MistypedTokens, ArePointedOutWithWhatTheyMeant) {
  const MistypedCase cases[] = {
      {"/tmp/k.cfg", {}},
      {"", {}},
      {"/tmp/k.cfg /gk", {NotAnOption("/gk", "/gk+")}},
      {"/tmp/k.cfg /gtk+", {NotAnOption("/gtk+", "/gkt+")}},
      {"/tmp/k.cfg /lhi", {NotAnOption("/lhi", "/lih")}},
      {"/tmp/k.cfg /lx", {NotAnOption("/lx", "/lich")}},
      {"/tmp/k.cfg /t100", {NotAnOption("/t100", "/t10")}},
      {"/tmp/k.cfg /b22", {NotAnOption("/b22", "/b2")}},
      {"/tmp/k.cfg /tem", {NotAnOption("/tem", "/temp")}},
      {"/tmp/k.cfg /nkc", {NotAnOption("/nkc", "/nk")}},
      {"/tmp/k.cfg /h", {ReadAsPath("/h")}},
      {"/tmp/k.cfg /gkt+ /li", {ReadAsPath("/gkt+"), ReadAsPath("/li")}},
      {"/tmp/x /gk /lhi", {NotAnOption("/gk", "/gk+"), NotAnOption("/lhi", "/lih")}},
      {"/tmp/k.cfg /g\x01", {NotAnOption("/g\\x01", "/gkt+")}},
      {"/srv/my /home/k.cfg", {}},
      {"C:\\My Configs /a\\k.cfg", {}},
      {"/tmp/k.cfg /x /1 /", {}},
      {"/h", {}},
  };
  for (const MistypedCase& c : cases) {
    cli::AnalyzerRequest request;
    request.configFile = c.configFile;
    EXPECT_EQ(cli::ReadOptionValues(request).warnings, c.warnings) << c.configFile;
  }
}

}  // namespace
}  // namespace kelbo
