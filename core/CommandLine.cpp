#include "CommandLine.h"

namespace kelbo {

Text BuildCommandLine(const OptionSet& options, const Text& AnalyzerPath,
                      const Text& AnalyzerConfigFile) {
  const auto on = [&options](Switch s) { return options.Checked(s); };
  Text line = AnalyzerPath;
  line += ' ';
  line += options.OpenDialog1FileName();

  // Plain tokens in their fixed order.
  struct Token {
    Switch when;
    const char* text;
  };
  constexpr Token kPlain[] = {
      {Switch::CheckBox13, " /a"}, {Switch::CheckBox14, " /ag"},   {Switch::CheckBox1, " /ah"},
      {Switch::CheckBox2, " /al"}, {Switch::CheckBox12, " /h"},    {Switch::CheckBox7, " /nk"},
      {Switch::CheckBox6, " /nc"}, {Switch::CheckBox8, " /s"},     {Switch::CheckBox9, " /w"},
      {Switch::CheckBox5, " /d"},  {Switch::CheckBox21, " /temp"}, {Switch::CheckBox22, " /nz"},
  };
  for (const Token& token : kPlain) {
    if (on(token.when)) line += token.text;
  }

  if (on(Switch::CheckBox3)) line += " /b" + options.GetText(Field::Edit1);
  line += " /c:";
  line += on(Switch::CheckBox4) ? options.GetText(Field::Edit2) : AnalyzerConfigFile;
  if (on(Switch::CheckBox11)) line += " /t" + options.GetText(Field::Edit3);

  if (on(Switch::CheckBox10)) {
    Text kinds;
    if (on(Switch::CheckBox17)) kinds += 'i';
    if (on(Switch::CheckBox18)) kinds += 'c';
    if (on(Switch::CheckBox19)) kinds += 'h';
    if (!kinds.empty()) line += " /l" + kinds;
  }
  if (on(Switch::CheckBox15)) {
    Text kinds;
    if (on(Switch::CheckBox16)) kinds += 'k';
    if (on(Switch::CheckBox20)) kinds += 't';
    if (!kinds.empty()) line += " /g" + kinds + "+";
  }
  return line;
}

}  // namespace kelbo
