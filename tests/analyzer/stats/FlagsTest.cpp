/*
 * Reads capture-the-flag announcements against a table of known names and checks the event, the
 * player and the flag's colour. The rows that must read use names that overlap the announcement's
 * own words, and the others differ from a real announcement by one detail, so a looser match would
 * show.
 */
#include "analyzer/stats/Flags.h"

#include <gtest/gtest.h>

namespace kelbo::stats {
namespace {

using Event = FlagLine::Event;

// Sets the high bit of each character, which gives the alternate font: "B" is 0x42 and becomes
// 0xC2.
Text Alternate(const Text& plain) {
  Text out;
  for (char c : plain) out += static_cast<char>(c | 0x80);
  return out;
}

// The announcements of capture the flag, with the names the section knows; the words may come
// in the alternate font, the name is compared byte for byte.
TEST(FlagLines, ReadTheEventThePlayerAndTheFlag) {
  // "Ann got" starts with another known name and runs into the verb, and "Bob the" ends in a word
  // of the announcement. The last name is "Bob" with the high bits set, so a plain "Bob" stays
  // unknown.
  const KnownNames names({"Ann", "Ann got", "Bob the", "\xC2\xEF\xE2"});
  struct Case {
    Text line;
    // When this is false the fields after it are mere filler and are not compared.
    bool read;
    Event event;
    Text player, flag;
  };
  // In "Ann got got the RED flag!" taking "Ann" leaves " got got the", which fits nothing; taking
  // "Ann got" leaves " got the RED flag!", which does. A colour written in the alternate font is
  // still reported in plain letters.
  const Case cases[] = {
      {"Ann got the RED flag!", true, Event::PickUp, "Ann", "RED"},
      {"Ann lost the BLUE flag!", true, Event::Loss, "Ann", "BLUE"},
      {"Ann captured the BLUE flag!", true, Event::Capture, "Ann", "BLUE"},
      {"Ann returned the RED flag!", true, Event::Return, "Ann", "RED"},
      {"Ann got got the RED flag!", true, Event::PickUp, "Ann got", "RED"},
      {"Bob the returned the RED flag!", true, Event::Return, "Bob the", "RED"},
      {"Ann" + Alternate(" captured") + " the " + Alternate("BLUE") + " flag!", true,
       Event::Capture, "Ann", "BLUE"},
      {"\xC2\xEF\xE2 got the RED flag!", true, Event::PickUp, "\xC2\xEF\xE2", "RED"},
      // Unknown names, other flags, more words: none.
      {"Bob got the RED flag!", false, Event::PickUp, "", ""},
      {"Ann got the GREEN flag!", false, Event::PickUp, "", ""},
      {"Ann got the RED flag", false, Event::PickUp, "", ""},
      {"Ann got the RED flag! twice", false, Event::PickUp, "", ""},
      {"Ann defends the RED flag!", false, Event::PickUp, "", ""},
      {"Ann: I got the RED flag!", false, Event::PickUp, "", ""},
  };
  for (const Case& c : cases) {
    const std::optional<FlagLine> f = ReadFlagLine(c.line, names);
    // Stops at the first wrong row, since f must not be dereferenced when it is empty.
    ASSERT_EQ(f.has_value(), c.read) << c.line;
    if (!f) continue;
    EXPECT_EQ(f->event, c.event) << c.line;
    EXPECT_EQ(f->player, c.player) << c.line;
    EXPECT_EQ(f->flag, c.flag) << c.line;
  }
}

}  // namespace
}  // namespace kelbo::stats
