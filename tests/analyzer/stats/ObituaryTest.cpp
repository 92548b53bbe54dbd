/*
 * Feeds single console lines to the obituary reader and checks whether each is a death, and if so
 * its kind, killer, victim, weapon and cost. The reader gets the game, the line and the names
 * known at that moment, and the outcome tells a death it could read from one with unknown names
 * and from a line that is no death. The main table runs as a parameterized suite over one shared
 * set of awkward names; the tests after it use kill texts from a configuration, alternate-font
 * words, changed name tables and notes printed after a name. AnnouncedName is checked apart, as it
 * takes a name from a line without any table.
 */
#include "analyzer/stats/Obituary.h"

#include <gtest/gtest.h>

namespace kelbo::stats {
namespace {

using Outcome = ObituaryReading::Outcome;
// Short forms that keep the table rows narrow. Rows that are not read also carry kKill, but only
// to fill the field: the test returns before it compares the kind.
constexpr DeathKind kKill = DeathKind::Kill;
constexpr DeathKind kTeam = DeathKind::TeamKill;
constexpr DeathKind kSelf = DeathKind::Suicide;
constexpr DeathKind kWorld = DeathKind::WorldDeath;

// Names a hostile server could hold at once: blanks, a pattern's own words, prefixes of each
// other, markup, the alternate font.
const KnownNames kNames({
    "Ranger",
    "Ranger Two",
    "was nailed by",
    "a",
    "<script>alert(1)</script>&\"",
    "Bob's",
    "\xC2\xEF\xE2",  // "Bob" in the alternate font
    "Eve rides",
});

// One line and what it must read as. The fields after the outcome count only when that is Read.
struct Case {
  // The same words can mean different things in different games, so the game is part of the input.
  DemoFormat game;
  Text line;
  Outcome outcome;
  DeathKind kind;
  // An empty name means that the reading must leave it empty too. World and self deaths have no
  // killer, most team kills have no victim, and "was telefragged by his teammate" has a victim but
  // no killer.
  Text killer, victim, weapon;
  // Left out of nearly every row. "Ranger suicides" in Quake 1 sets it to 2, while "Ranger
  // suicides." in Quake 2 keeps the default of 1.
  int cost = 1;
};

// Shows the console line itself when a case fails, which matters because these cases have no names
// of their own.
void PrintTo(const Case& c, std::ostream* os) { *os << c.line; }

// The hard rows are those where a name looks like part of the message. "Eve rides rides Ranger's
// rocket" splits into "Eve rides", " rides ", "Ranger" and "'s rocket"; splitting at the first "
// rides " would leave the unknown name "Eve". "Ranger eats Bob's's pineapple" gives the killer
// "Bob's", since only the second "'s" belongs to the message. The order of the names also depends
// on the text: the victim comes first in "was nailed by", the killer in "rips" and "squishes".
const Case kCases[] = {
    // Quake 1 and QuakeWorld kills, each weapon's text.
    {DemoFormat::Quake1, "Ranger was ax-murdered by a", Outcome::Read, kKill, "a", "Ranger", "axe"},
    {DemoFormat::Quake1, "Ranger chewed on Ranger Two's boomstick", Outcome::Read, kKill,
     "Ranger Two", "Ranger", "shotgun"},
    {DemoFormat::Quake1, "Ranger Two ate 2 loads of Ranger's buckshot", Outcome::Read, kKill,
     "Ranger", "Ranger Two", "super shotgun"},
    {DemoFormat::Quake1, "was nailed by was nailed by Ranger", Outcome::Read, kKill, "Ranger",
     "was nailed by", "nailgun"},
    {DemoFormat::Quake1, "Ranger was nailed by was nailed by", Outcome::Read, kKill,
     "was nailed by", "Ranger", "nailgun"},
    {DemoFormat::Quake1, "a was punctured by Ranger Two", Outcome::Read, kKill, "Ranger Two", "a",
     "super nailgun"},
    {DemoFormat::Quake1, "Ranger eats Bob's's pineapple", Outcome::Read, kKill, "Bob's", "Ranger",
     "grenade launcher"},
    {DemoFormat::Quake1, "Ranger was gibbed by a's grenade", Outcome::Read, kKill, "a", "Ranger",
     "grenade launcher"},
    {DemoFormat::Quake1, "Eve rides rides Ranger's rocket", Outcome::Read, kKill, "Ranger",
     "Eve rides", "rocket launcher"},
    {DemoFormat::Quake1, "Ranger rides Eve rides's rocket", Outcome::Read, kKill, "Eve rides",
     "Ranger", "rocket launcher"},
    {DemoFormat::Quake1, "Ranger was gibbed by \xC2\xEF\xE2's rocket", Outcome::Read, kKill,
     "\xC2\xEF\xE2", "Ranger", "rocket launcher"},
    {DemoFormat::Quake1, "<script>alert(1)</script>&\" was brutalized by Ranger's quad rocket",
     Outcome::Read, kKill, "Ranger", "<script>alert(1)</script>&\"", "quad rocket"},
    {DemoFormat::Quake1, "Ranger was smeared by a's quad rocket", Outcome::Read, kKill, "a",
     "Ranger", "quad rocket"},
    {DemoFormat::QuakeWorld, "Ranger rips Ranger Two a new one", Outcome::Read, kKill, "Ranger",
     "Ranger Two", "quad rocket"},
    {DemoFormat::Quake1, "Ranger accepts a's shaft", Outcome::Read, kKill, "a", "Ranger",
     "lightning gun"},
    {DemoFormat::Quake1, "Ranger accepts a's discharge", Outcome::Read, kKill, "a", "Ranger",
     "lightning gun"},
    {DemoFormat::Quake1, "Ranger was telefragged by Ranger Two", Outcome::Read, kKill, "Ranger Two",
     "Ranger", "telefrag"},
    {DemoFormat::QuakeWorld, "Ranger Two squishes Ranger", Outcome::Read, kKill, "Ranger Two",
     "Ranger", "squish"},
    // Team kills name only the killer.
    {DemoFormat::Quake1, "Ranger Two mows down a teammate", Outcome::Read, kTeam, "Ranger Two", "",
     ""},
    {DemoFormat::Quake1, "a checks his glasses", Outcome::Read, kTeam, "a", "", ""},
    {DemoFormat::Quake1, "Ranger gets a frag for the other team", Outcome::Read, kTeam, "Ranger",
     "", ""},
    {DemoFormat::QuakeWorld, "Ranger loses another friend", Outcome::Read, kTeam, "Ranger", "", ""},
    {DemoFormat::QuakeWorld, "Ranger squished a teammate", Outcome::Read, kTeam, "Ranger", "", ""},
    // Self and world deaths; "suicides" costs two.
    {DemoFormat::Quake1, "Ranger Two becomes bored with life", Outcome::Read, kSelf, "",
     "Ranger Two", "rocket launcher"},
    {DemoFormat::Quake1, "Ranger tries to put the pin back in", Outcome::Read, kSelf, "", "Ranger",
     "grenade launcher"},
    {DemoFormat::Quake1, "a discharges into the water.", Outcome::Read, kSelf, "", "a",
     "lightning gun"},
    {DemoFormat::Quake1, "Ranger suicides", Outcome::Read, kSelf, "", "Ranger", "suicide", 2},
    {DemoFormat::Quake1, "Satan's power deflects Ranger's telefrag", Outcome::Read, kWorld, "",
     "Ranger", "Satan's power"},
    {DemoFormat::Quake1, "Ranger was telefragged by a's Satan's power", Outcome::Read, kWorld, "",
     "Ranger", "Satan's power"},
    {DemoFormat::Quake1, "Ranger Two visits the Volcano God", Outcome::Read, kWorld, "",
     "Ranger Two", "lava"},
    {DemoFormat::Quake1, "was nailed by fell to his death", Outcome::Read, kWorld, "",
     "was nailed by", "falling"},
    {DemoFormat::Quake1, "Ranger was shot by a Grunt", Outcome::Read, kWorld, "", "Ranger",
     "monster"},
    {DemoFormat::Quake1, "Ranger died", Outcome::Read, kWorld, "", "Ranger", "world"},
    // A league server mod's own texts.
    {DemoFormat::QuakeWorld, "Ranger Two discovers blast radius", Outcome::Read, kSelf, "",
     "Ranger Two", "rocket launcher"},
    {DemoFormat::QuakeWorld, "a cratered", Outcome::Read, kWorld, "", "a", "falling"},
    {DemoFormat::QuakeWorld, "Ranger gets a natural disaster from Ranger Two", Outcome::Read, kKill,
     "Ranger Two", "Ranger", kUnknownWeapon},
    {DemoFormat::QuakeWorld, "Ranger was telefragged by his teammate", Outcome::Read, kTeam, "",
     "Ranger", "telefrag"},
    // One name as killer and victim: two players who share it, never a suicide.
    {DemoFormat::Quake1, "Ranger was telefragged by Ranger", Outcome::Read, kKill, "Ranger",
     "Ranger", "telefrag"},
    {DemoFormat::QuakeWorld, "a rides a's rocket", Outcome::Read, kKill, "a", "a",
     "rocket launcher"},
    {DemoFormat::Quake2, "Ranger Two was railed by Ranger Two", Outcome::Read, kKill, "Ranger Two",
     "Ranger Two", "railgun"},
    // Mods' own kill texts between two known names.
    {DemoFormat::Quake1, "Ranger was cremated by Ranger Two", Outcome::Read, kKill, "Ranger Two",
     "Ranger", kUnknownWeapon},
    {DemoFormat::QuakeWorld, "Ranger got a's severed head", Outcome::Read, kKill, "a", "Ranger",
     kUnknownWeapon},
    // A victim whose name was emptied as they left: the kill is still the killer's.
    {DemoFormat::Quake1, " was cremated by Ranger Two", Outcome::Read, kKill, "Ranger Two", "",
     kUnknownWeapon},
    {DemoFormat::Quake1, " was nailed by a", Outcome::Read, kKill, "a", "", "nailgun"},
    // Capture-the-flag's announcements have a mod kill's shape and are none.
    {DemoFormat::QuakeWorld, "Ranger defends a's flag carrier", Outcome::NotAnObituary, kKill, "",
     "", ""},
    // Death messages of names the section does not know: warned about, never guessed.
    {DemoFormat::Quake1, "Stranger was nailed by Ranger", Outcome::UnknownNames, kKill, "", "", ""},
    {DemoFormat::Quake1, "Stranger becomes bored with life", Outcome::UnknownNames, kKill, "", "",
     ""},
    {DemoFormat::Quake2, "Stranger was railed by Other", Outcome::UnknownNames, kKill, "", "", ""},
    // Lines that are no deaths.
    {DemoFormat::Quake1, "Ranger entered the game", Outcome::NotAnObituary, kKill, "", "", ""},
    {DemoFormat::Quake1, "Ranger left the game with 3 frags", Outcome::NotAnObituary, kKill, "", "",
     ""},
    {DemoFormat::Quake2, "Ranger disconnected", Outcome::NotAnObituary, kKill, "", "", ""},
    // Quake 2: "V msg K msg2", self and world deaths with a full stop.
    {DemoFormat::Quake2, "Ranger was blasted by Ranger Two", Outcome::Read, kKill, "Ranger Two",
     "Ranger", "blaster"},
    {DemoFormat::Quake2, "Ranger Two was blown away by Ranger's super shotgun", Outcome::Read,
     kKill, "Ranger", "Ranger Two", "super shotgun"},
    {DemoFormat::Quake2, "a was cut in half by was nailed by's chaingun", Outcome::Read, kKill,
     "was nailed by", "a", "chaingun"},
    {DemoFormat::Quake2, "Ranger ate a's rocket", Outcome::Read, kKill, "a", "Ranger",
     "rocket launcher"},
    {DemoFormat::Quake2, "Ranger almost dodged Ranger Two's rocket", Outcome::Read, kKill,
     "Ranger Two", "Ranger", "rocket launcher"},
    {DemoFormat::Quake2, "<script>alert(1)</script>&\" was railed by Ranger", Outcome::Read, kKill,
     "Ranger", "<script>alert(1)</script>&\"", "railgun"},
    {DemoFormat::Quake2, "Ranger saw the pretty lights from a's BFG", Outcome::Read, kKill, "a",
     "Ranger", "BFG"},
    {DemoFormat::Quake2, "Ranger was disintegrated by a's BFG blast", Outcome::Read, kKill, "a",
     "Ranger", "BFG"},
    {DemoFormat::Quake2, "Ranger feels a's pain", Outcome::Read, kKill, "a", "Ranger",
     "hand grenade"},
    {DemoFormat::Quake2, "Ranger tried to invade a's personal space", Outcome::Read, kKill, "a",
     "Ranger", "telefrag"},
    {DemoFormat::Quake2, "Ranger suicides.", Outcome::Read, kSelf, "", "Ranger", "suicide"},
    {DemoFormat::Quake2, "Ranger Two tripped on her own grenade.", Outcome::Read, kSelf, "",
     "Ranger Two", "grenade launcher"},
    {DemoFormat::Quake2, "a blew itself up.", Outcome::Read, kSelf, "", "a", "rocket launcher"},
    {DemoFormat::Quake2, "Ranger cratered.", Outcome::Read, kWorld, "", "Ranger", "falling"},
    {DemoFormat::Quake2, "Ranger does a back flip into the lava.", Outcome::Read, kWorld, "",
     "Ranger", "lava"},
    {DemoFormat::Quake2, "Ranger died.", Outcome::Read, kWorld, "", "Ranger", "world"},
};

class ObituaryTest : public ::testing::TestWithParam<Case> {};

TEST_P(ObituaryTest, ReadsKillerVictimWeaponAndKind) {
  const Case& c = GetParam();
  // One call holds the whole input. The reader sees no earlier lines, so a row passes or fails
  // whatever its neighbours do.
  const ObituaryReading r = ReadObituary(c.game, c.line, kNames);
  // An ASSERT, because the fields below say nothing useful once the outcome is wrong.
  ASSERT_EQ(r.outcome, c.outcome);
  // Without a read death there is no obituary to compare.
  if (c.outcome != Outcome::Read) return;
  // The kind is checked apart from the names because they do not settle it: "a rides a's rocket"
  // has one name on both sides and must still be a kill, and "Ranger was telefragged by a's
  // Satan's power" mentions a second player and must be a world death.
  EXPECT_EQ(r.obituary.kind, c.kind);
  EXPECT_EQ(r.obituary.killer, c.killer);
  EXPECT_EQ(r.obituary.victim, c.victim);
  // Mods' texts that fit only by their shape, with a known name at both ends, must give
  // kUnknownWeapon and not a guess from the words.
  EXPECT_EQ(r.obituary.weapon, c.weapon);
  EXPECT_EQ(r.obituary.cost, c.cost);
}

// No naming function is given, so GoogleTest numbers the cases from 0. A row put in the middle
// shifts the numbers of those after it, which matters to anyone who filters by number.
INSTANTIATE_TEST_SUITE_P(Lines, ObituaryTest, ::testing::ValuesIn(kCases));

// The same words in the alternate font still read; only names are compared byte for byte.
// The configuration's kill texts: a translated mod's, either name first, a weapon or none.
TEST(Obituary, TheConfigurationsKillTextsRead) {
  // A kill text is three pieces around two names: before the first, between them and after the
  // second. The flag says whether the first name is the victim's. In "<Bob's> was Ranger by <the
  // way>" the third text takes "Bob's" between "<" and "> was " and "Ranger" before " by <the
  // way>", so Bob's is the victim; the second text has the flag off, so in "Eve rides slices a in
  // two" the first name is the killer.
  const KillText own[] = {
      {"", " foi metralhado por ", "", true, "machinegun"},
      {"", " slices ", " in two", false, kUnknownWeapon},
      {"<", "> was ", " by <the way>", true, kUnknownWeapon},
  };
  // Has no kind, since a configured text can only describe a kill here and the loop expects that
  // of every line it reads.
  struct OwnCase {
    Text line;
    Outcome outcome;
    Text killer, victim, weapon;
  };
  // The last two rows mark the border between the two failures. "Stranger foi metralhado por
  // Ranger" fits the text but holds an unknown name, so it is reported as such; "Ranger foi
  // metralhado" lacks the " por " and a second name, so it fits no text at all.
  const OwnCase cases[] = {
      {"Ranger foi metralhado por Ranger Two", Outcome::Read, "Ranger Two", "Ranger", "machinegun"},
      {"Eve rides slices a in two", Outcome::Read, "Eve rides", "a", kUnknownWeapon},
      {"<Bob's> was Ranger by <the way>", Outcome::Read, "Ranger", "Bob's", kUnknownWeapon},
      // The game's own texts come first.
      {"Ranger was nailed by a", Outcome::Read, "a", "Ranger", "nailgun"},
      {"Stranger foi metralhado por Ranger", Outcome::UnknownNames, "", "", ""},
      {"Ranger foi metralhado", Outcome::NotAnObituary, "", "", ""},
  };
  for (const OwnCase& c : cases) {
    // The configured texts are an extra argument on top of the game's own. The nailgun row shows
    // that both are tried in one call.
    const ObituaryReading r = ReadObituary(DemoFormat::QuakeWorld, c.line, kNames, own);
    EXPECT_EQ(r.outcome, c.outcome) << c.line;
    // Skips the comparison of names for rows that are not read, and the loop goes on to the next
    // one.
    if (c.outcome != Outcome::Read) continue;
    EXPECT_EQ(r.obituary.kind, kKill) << c.line;
    EXPECT_EQ(r.obituary.killer, c.killer) << c.line;
    EXPECT_EQ(r.obituary.victim, c.victim) << c.line;
    // The weapon comes straight from the matching text: "machinegun" for the first, kUnknownWeapon
    // for those that name none.
    EXPECT_EQ(r.obituary.weapon, c.weapon) << c.line;
  }
  // Without them the translated line is no death.
  EXPECT_EQ(ReadObituary(DemoFormat::QuakeWorld, cases[0].line, kNames).outcome,
            Outcome::NotAnObituary);
}

TEST(Obituary, PatternWordsInTheAlternateFontStillRead) {
  Text line = "Ranger";
  // Only the words between the names get the high bit, the blanks included: "w" turns from 0x77
  // into 0xF7 and a blank from 0x20 into 0xA0. The two names are added in plain bytes, as they
  // stand in the table, because a name with altered bytes would no longer match.
  for (char c : Text(" was nailed by ")) line += static_cast<char>(c | 0x80);
  line += "a";
  const ObituaryReading r = ReadObituary(DemoFormat::Quake1, line, kNames);
  // The names are read below only if the line was, so a failure here stops the test.
  ASSERT_EQ(r.outcome, Outcome::Read);
  EXPECT_EQ(r.obituary.killer, "a");
  EXPECT_EQ(r.obituary.victim, "Ranger");
  // "Bob" in the plain font is not the alternate-font Bob.
  EXPECT_EQ(ReadObituary(DemoFormat::Quake1, "Ranger was nailed by Bob", kNames).outcome,
            Outcome::UnknownNames);
}

TEST(Obituary, NamesOnlyCountWhileTheSectionKnowsThem) {
  // Ranger renamed to Ranger Two: only the new name is in the table now.
  const KnownNames now({"Ranger Two", "a"});
  // "Ranger Two" must be taken as a whole, although the name that used to be known is its
  // beginning.
  const ObituaryReading r = ReadObituary(DemoFormat::Quake1, "Ranger Two was nailed by a", now);
  ASSERT_EQ(r.outcome, Outcome::Read);
  EXPECT_EQ(r.obituary.victim, "Ranger Two");
  // The message is recognized but "Ranger" is now only the start of a known name, and a start is
  // not enough. The result is unknown names and not a line without a death, so the caller can
  // still tell that somebody died.
  EXPECT_EQ(ReadObituary(DemoFormat::Quake1, "Ranger was nailed by a", now).outcome,
            Outcome::UnknownNames);
}

TEST(Obituary, AnnouncedNames) {
  const std::pair<Text, Text> cases[] = {
      {"Bot Zero entered the game", "Bot Zero"},
      {"entered the game", ""},
      {"Ranger was nailed by a", ""},
      // Bot mods say more after the name or after the words.
      {"Bot Zero entered the game (added by Ranger)", "Bot Zero"},
      {"Bot Zero (skill 3) entered the game.", "Bot Zero"},
      {"Bot Zero entered the game.", "Bot Zero"},
      {"Bot Zero, skill 1 has joined the game on Ranger's team", "Bot Zero"},
      {"Bot, Zero, skill 12 has joined the game on Ranger's team", "Bot, Zero"},
      // A name that holds the words, and words in the alternate font.
      {"I entered the game entered the game", "I entered the game"},
      {"Bot\xA0Zero\xE5ntered the game", ""},
      {"Bot\xA0Zero\xA0\xE5ntered the game", "Bot\xA0Zero"},
      // More that is no note: not an announcement.
      {"Bot Zero entered the game and left", ""},
      {"Bot Zero, skill has joined the game", ""},
      {"Bot Zero (skill x) entered the game", "Bot Zero (skill x)"},
  };
  for (const auto& [line, name] : cases) {
    // The table is run for Quake 1 only; the line is streamed so that a failure shows which row it
    // was.
    EXPECT_EQ(AnnouncedName(DemoFormat::Quake1, line), name) << line;
  }
}

// A death line may carry the note bot mods print after a name: the name still reads.
TEST(Obituary, ANoteAfterANameIsNoPartOfIt) {
  // The third name contains what looks like a note, so a reader that simply strips notes first
  // would lose it.
  const KnownNames names({"Bot", "Ranger", "Bot (skill 2) fan"});
  // Hides the larger Case at the top inside this test; the kind, weapon and cost are not looked at
  // here.
  struct Case {
    DemoFormat game;
    Text line, killer, victim;
  };
  // A note may stand between a name and the words, or between a name and its "'s", as in "Bot
  // (skill 1)'s boomstick". In "Bot (skill 2) fan was nailed by Ranger" reading "Bot" plus a note
  // would leave " fan was nailed by", which fits no message, so the victim is the full name. The
  // killer of the last row stays empty because it is a death by one's own hand.
  const Case cases[] = {
      {DemoFormat::Quake1, "Bot (skill 1) chewed on Ranger's boomstick", "Ranger", "Bot"},
      {DemoFormat::Quake1, "Ranger chewed on Bot (skill 1)'s boomstick", "Bot", "Ranger"},
      {DemoFormat::Quake1, "Bot (skill 1) was nailed by Ranger (skill 3)", "Ranger", "Bot"},
      {DemoFormat::Quake2, "Ranger was railed by Bot (skill 2)", "Bot", "Ranger"},
      {DemoFormat::Quake1, "Bot (skill 2) fan was nailed by Ranger", "Ranger", "Bot (skill 2) fan"},
      {DemoFormat::Quake1, "Bot (skill 1) becomes bored with life", "", "Bot"},
  };
  for (const Case& c : cases) {
    const ObituaryReading r = ReadObituary(c.game, c.line, names);
    // Each line here must be read, so there is no outcome in the table, and the first that is not
    // ends the test.
    ASSERT_EQ(r.outcome, Outcome::Read) << c.line;
    EXPECT_EQ(r.obituary.killer, c.killer) << c.line;
    EXPECT_EQ(r.obituary.victim, c.victim) << c.line;
  }
}

}  // namespace
}  // namespace kelbo::stats
