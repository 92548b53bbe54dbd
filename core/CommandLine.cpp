#include "CommandLine.h"

#include "common/AnalyzerFacts.h"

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
      {Switch::CheckBox13, token::kOpenAll},
      {Switch::CheckBox14, token::kOpenGraphs},
      {Switch::CheckBox1, token::kOpenHtml},
      {Switch::CheckBox2, token::kOpenLogs},
      {Switch::CheckBox12, token::kHtml},
      {Switch::CheckBox7, token::kNoKillcharts},
      {Switch::CheckBox6, token::kNoClanInfo},
      {Switch::CheckBox8, token::kSingleDemo},
      {Switch::CheckBox9, token::kWeaponKillcharts},
      {Switch::CheckBox5, token::kKeepNullplayers},
      {Switch::CheckBox21, token::kTempFolder},
      {Switch::CheckBox22, token::kAlignLeft},
  };
  for (const Token& token : kPlain) {
    if (on(token.when)) line += token.text;
  }

  if (on(Switch::CheckBox3)) line += token::kChartType + options.GetText(Field::Edit1);
  line += token::kConfigFile;
  line += on(Switch::CheckBox4) ? options.GetText(Field::Edit2) : AnalyzerConfigFile;
  if (on(Switch::CheckBox11)) line += token::kTopPlayers + options.GetText(Field::Edit3);

  if (on(Switch::CheckBox10)) {
    Text kinds;
    if (on(Switch::CheckBox17)) kinds += kind::kKelboLog;
    if (on(Switch::CheckBox18)) kinds += kind::kConsoleLog;
    if (on(Switch::CheckBox19)) kinds += kind::kHtmlLog;
    if (!kinds.empty()) line += token::kLogs + kinds;
  }
  if (on(Switch::CheckBox15)) {
    Text kinds;
    if (on(Switch::CheckBox16)) kinds += kind::kWaysKills;
    if (on(Switch::CheckBox20)) kinds += kind::kKillsTime;
    if (!kinds.empty()) line += token::kGraphs + kinds + token::kGraphsEnd;
  }
  return line;
}

}  // namespace kelbo
