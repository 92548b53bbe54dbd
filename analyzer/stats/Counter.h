#pragma once

#include "Flags.h"
#include "KnownNames.h"
#include "Match.h"
#include "Obituary.h"
#include "OwnStats.h"
#include "SpoolStore.h"
#include "Story.h"
#include "analyzer/demo/DemoEvents.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kelbo::stats {

// Counts one demo from its events: every level start opens a section; death messages are read
// against the names the section holds at that moment; frags from the death messages are checked
// against each player's scoreboard change.
class DemoCounter final : public demo::EventSink {
 public:
  struct Options {
    bool keepConsole = true;  // keep every printed line for the console text
    // Where the kept lines wait until the console logs are written; without one, in memory.
    std::shared_ptr<SpoolStore> spools;
    std::vector<KillText> killTexts;  // the configuration's own kill texts
  };
  DemoCounter(Text file, Options options);
  explicit DemoCounter(Text file) : DemoCounter(std::move(file), Options{}) {}
  ~DemoCounter() override;

  void OnLevelStart(const demo::LevelStart& start) override;
  void OnLevelInfo(const demo::LevelInfo& info) override;
  void OnTime(double seconds) override;
  void OnPlayerSlot(const demo::PlayerSlot& slot) override;
  void OnPrint(const demo::PrintLine& line) override;
  void OnFrags(const demo::FragUpdate& update) override;
  void OnScoreboard(const demo::Scoreboard& board) override;
  void OnIntermission() override;
  void OnOwnUpdate(const demo::OwnUpdate& update) override;
  void OnEnd(const demo::DemoEnd& end) override;

  // The demo as counted so far; call once, after the last event.
  Demo Finish();

 private:
  struct Live;
  struct Point;
  struct Stint;
  struct Scored;
  static Point ZeroAtJoin(const Stint& st);
  void StartSection();
  void CloseSection();
  void CloseStints(double end);  // time in game up to `end` for those still in
  void CheckFrags();             // death messages against the scoreboard, warnings where apart
  bool EndsInAReset(const Stint& st) const;  // Quake 2's drop to 0 after the last death
  void FoldStints(Live& l);                  // closed stints taken together
  void FillVictimTables();
  void AssignTeams();  // each player's team where the section has teams, and their totals
  int PlayerFor(const Text& name);  // a player without a slot, found or added
  int AddPlayer(const Text& name);  // a new player of the section, joining now
  void Rename(int player, const Text& name);
  void Score(int player, int value);
  void Apply(const Obituary& o);
  void ApplyFlag(const FlagLine& f);
  bool SameTeam(int a, int b) const;     // as the section tells teams at this moment
  int OnlyTeammateOf(int victim) const;  // -1 for none or several
  bool TeamGame() const;
  void NoteFragChange(int player, int change);
  void BoundLine(int player);  // the player's timeline thinned once it grows long
  std::optional<int> HolderOf(const Text& name);
  void Warn(Text message);
  double ConsoleTime() const;  // the demo's time for a console line now
  ConsoleLine::Kind CountLine(const Text& text);
  bool EndsInsideAName(const Text& text) const;
  bool AnnouncesASpectator(const Text& entered) const;
  void KeepConsoleLine(double time, ConsoleLine::Kind kind, const Text& text);
  void CountHeldLine();  // the held line alone, when what follows does not go on with it

  Text file_;
  Options options_;
  Demo demo_;
  bool open_ = false;
  bool leveled_ = false;  // the open section had its level start
  std::optional<double> lastTime_;
  DemoFormat format_ = DemoFormat::Quake1;
  int teamplay_ = -1;
  bool teamKillSeen_ = false;
  bool flagSeen_ = false;  // a capture-the-flag announcement
  // The kill the last death message was, for a carrier's loss of the flag that follows it.
  struct LastKill {
    int killer = -1, victim = -1;
    std::uint64_t instant = 0;
    int obituaries = 0;
  };
  std::optional<LastKill> lastKill_;
  double now_ = 0;
  // Seconds since the section's first time stamp, 0 before it.
  double SectionClock() const {
    return now_ > sectionStart_.value_or(now_) ? now_ - *sectionStart_ : 0.0;
  }
  std::uint64_t instant_ = 0;              // grows whenever the clock moves
  std::uint64_t sectionStartInstant_ = 0;  // the instant of the section's first time stamp
  // The console's clock runs from the demo's first time stamp on across the levels, each of
  // which may start its own clock again: `demoStart_` is where the running level's clock stood
  // when the console's stood at `consoleBase_`.
  std::optional<double> demoStart_, sectionStart_;
  double consoleBase_ = 0;
  double lastStamp_ = 0;       // the last time stamp after 0
  bool levelChanged_ = false;  // a level started, and its clock has not yet sent a stamp
  double sectionEnd_ = 0;
  int obituaries_ = 0;                          // death messages counted in the section
  int warnings_ = 0;                            // warnings given in the section
  std::vector<Live> live_;                      // beside the section's players
  std::map<Text, std::vector<int>> byName_;     // the section's players by name, in order
  std::map<int, int> slots_;                    // slot -> player
  std::map<int, std::pair<int, int>> pending_;  // frags for a slot not yet named, deaths then
  std::vector<int> announced_;                  // players without a slot the demo announced
  KnownNames known_;                // the names of the slots' holders and of those announced
  std::map<int, Text> spectators_;  // slot -> the name of the spectator in it
  std::map<Text, bool> ambiguousWarned_;
  // A line that ends where a name's line break falls, waiting for the line that goes on.
  struct HeldLine {
    Text text;
    double time = 0;
  };
  std::optional<HeldLine> held_;
  std::map<Text, int> nameFrags_;  // death messages' frags by name, for slots sharing one
  StoryCounter story_;             // the section's kills and deaths in order
};

}  // namespace kelbo::stats
