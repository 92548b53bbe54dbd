#include "CommandLine.h"

#include "common/Switches.h"

namespace kelbo {
namespace {

// The field whose text follows a switch's token.
Field FieldAfter(Switch s) {
  switch (s) {
    case Switch::CheckBox3:
      return Field::Edit1;
    case Switch::CheckBox4:
      return Field::Edit2;
    default:
      return Field::Edit3;  // CheckBox11
  }
}

}  // namespace

Text BuildCommandLine(const OptionSet& options, const Text& AnalyzerPath,
                      const Text& AnalyzerConfigFile) {
  const auto on = [&options](Switch s) { return options.Checked(s); };
  Text line = AnalyzerPath;
  line += ' ';
  line += options.OpenDialog1FileName();

  // The tokens in the table's order, each only when its switch asks for it.
  for (const SwitchWords& words : kSwitchTable) {
    switch (words.shape) {
      case TokenShape::Flag:
        if (on(words.control)) line += words.token;
        break;
      case TokenShape::Value:
        if (on(words.control)) line += words.token + options.GetText(FieldAfter(words.control));
        break;
      case TokenShape::Path:
        // Always there: the user's own file, or the one configured beside the analyzer.
        line += words.token;
        line += on(words.control) ? options.GetText(FieldAfter(words.control)) : AnalyzerConfigFile;
        break;
      case TokenShape::Kinds: {
        if (!on(words.control)) break;
        Text letters;
        for (const SwitchWords& kind : KindsOf(words.control)) {
          if (on(kind.control)) letters += kind.letter;
        }
        if (letters.empty()) break;  // no kind checked: no token at all
        line += words.token + letters;
        if (words.close != 0) line += words.close;
        break;
      }
      case TokenShape::Kind:  // a letter of the token before it
        break;
    }
  }
  return line;
}

}  // namespace kelbo
