#include "Usage.h"

#include "common/AnalyzerFacts.h"
#include "common/Switches.h"

namespace kelbo::app {

namespace {

// The synopsis wraps before this width, its later lines under the first token.
constexpr std::size_t kSynopsisWidth = 88;
// The option list's words start in this column after its two blanks.
constexpr std::size_t kOptionColumn = 11;

// A token as the help writes it: without its blank, its value named.
Text Written(const SwitchWords& words) {
  Text out = Typed(words) + words.value;
  if (words.close != 0) out += words.close;
  return out;
}

// "[/a]", "[/bX]", "/c:CONFIG" (always there), "[/l{i,c,h}]".
Text InSynopsis(const SwitchWords& words) {
  Text out = Typed(words);
  switch (words.shape) {
    case TokenShape::Path:
      return out + words.value;
    case TokenShape::Kinds: {
      Text letters;
      for (const SwitchWords& kind : KindsOf(words.control)) {
        if (!letters.empty()) letters += ',';
        letters += kind.letter;
      }
      out += "{" + letters + "}";
      if (words.close != 0) out += words.close;
      break;
    }
    default:
      out += words.value;
      break;
  }
  return "[" + out + "]";
}

Text Synopsis() {
  const Text lead = Text("Usage: ") + kAnalyzerFileName + " ";
  Text out = lead + "DEMO";
  std::size_t lineStart = 0;
  for (const SwitchWords& words : kSwitchTable) {
    if (words.shape == TokenShape::Kind) continue;
    const Text item = InSynopsis(words);
    if (out.size() - lineStart + 1 + item.size() > kSynopsisWidth) {
      out += '\n';
      lineStart = out.size();
      out += Text(lead.size(), ' ');
    } else {
      out += ' ';
    }
    out += item;
  }
  return out + "\n       " + kAnalyzerFileName + " --help | --version\n";
}

Text OptionLine(const Text& written, const Text& help) {
  Text line = "  " + written;
  line.append(written.size() < kOptionColumn ? kOptionColumn - written.size() : 1, ' ');
  return line + help + "\n";
}

Text OptionList() {
  Text out;
  for (const SwitchWords& words : kSwitchTable) {
    if (words.shape == TokenShape::Kind) continue;
    Text help = words.help;
    if (words.shape == TokenShape::Kinds) {
      const char* separator = " ";
      for (const SwitchWords& kind : KindsOf(words.control)) {
        help += separator;
        help += kind.letter;
        help += Text(" ") + kind.help;
        separator = ", ";
      }
    }
    out += OptionLine(Written(words), help);
  }
  return out + OptionLine("--help", "print this text") +
         OptionLine("--version", "print the version");
}

Text Usage() {
  return Synopsis() +
         "\n"
         "Reads a Quake (.dem), QuakeWorld (.qwd) or Quake 2 (.dm2) demo and writes what is "
         "asked\n"
         "for next to it. Nothing is quoted; the tokens come in this order, each at most once, "
         "and\n"
         "/c: is always there (its path may be empty).\n"
         "\n" +
         OptionList() +
         "\n"
         "NAME is the demo's file name without its extension; the files go into the demo's\n"
         "folder, or with /temp into the temporary folder.\n"
         "\n"
         "Exit status: 0 done, 2 unreadable command line, 3 unusable demo, 4 unusable\n"
         "configuration file (or one over 1 MiB), 5 results not written. More in kelbo1.exe(1).\n";
}

}  // namespace

std::optional<Text> UsageAnswer(int argc, const char* const* argv) {
  // The front end always passes a demo and a /c: token after the program, so a line of one
  // argument is never one it composed: answering here leaves all of those to the grammar.
  if (argc != 2) return std::nullopt;
  const Text argument = argv[1];
  if (argument == "--help") return Usage();
  if (argument == "--version") return Text("kelbo1.exe (Kelbo Dravlon) " KELBO_VERSION "\n");
  return std::nullopt;
}

}  // namespace kelbo::app
