#pragma once

#include "KnownNames.h"

#include "common/Text.h"

#include <optional>
#include <vector>

// Capture the flag's announcements: "X got the RED flag!", "X lost the BLUE flag!",
// "X captured the BLUE flag!", "X returned the RED flag!" (the Quake 1 mod prints its words
// partly in the alternate font; Quake 2's CTF prints the same words).
namespace kelbo::stats {

struct FlagLine {
  enum class Event { PickUp, Loss, Capture, Return };
  Event event = Event::PickUp;
  Text player;  // as the section knows the name
  Text flag;    // "RED" or "BLUE", as read with the alternate font masked
};

// The announcement `line` is, with `names` the names the section knows now; none for any other
// line. The words are compared with the alternate font masked, the name byte for byte.
std::optional<FlagLine> ReadFlagLine(const Text& line, const KnownNames& names);

}  // namespace kelbo::stats
