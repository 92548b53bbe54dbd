#include "PipedSink.h"

#include <cstdint>
#include <new>

namespace kelbo::demo {
namespace {

// Events in a batch, and batches that may wait for the thread before the reader waits too.
constexpr std::size_t kBatchEvents = 512;
constexpr std::size_t kMostWaiting = 2;

enum class Kind : std::uint8_t {
  LevelStart,
  LevelInfo,
  Time,
  PlayerSlot,
  Print,
  Frags,
  Scoreboard,
  Intermission,
  MatchMark,
  OwnUpdate,
  End
};

// The memory an event's texts hold beyond the event itself.
std::size_t Room(const LevelStart& e) {
  return e.map.capacity() + e.title.capacity() + e.gameFolder.capacity();
}
std::size_t Room(const LevelInfo& e) {
  return (e.map ? e.map->capacity() : 0) + (e.title ? e.title->capacity() : 0);
}
std::size_t Room(const PlayerSlot& e) {
  return e.name.capacity() + e.team.capacity() + e.skin.capacity();
}
std::size_t Room(const PrintLine& e) { return e.text.capacity(); }
std::size_t Room(const FragUpdate&) { return 0; }
std::size_t Room(const Scoreboard& e) { return e.entries.capacity() * sizeof e.entries[0]; }
std::size_t Room(const MatchMark& e) { return e.text.capacity(); }
std::size_t Room(const OwnUpdate&) { return 0; }
std::size_t Room(const DemoEnd& e) { return e.cutOffReason.capacity(); }

// What a batch's events of one kind may keep between uses.
constexpr std::size_t kMostKeptRoom = 8 * 1024;

// Events of one kind. A batch is used again once played, and its events are assigned over,
// not made anew, so their texts keep their room and the two threads seldom allocate at all;
// events whose texts have come to hold more than a little are let go.
template <class Event>
class Kept final {
 public:
  void Add(const Event& e) {
    if (used_ < items_.size()) {
      items_[used_] = e;
    } else {
      items_.push_back(e);
    }
    ++used_;
  }
  const Event& operator[](std::size_t i) const { return items_[i]; }
  void Clear() {
    used_ = 0;
    std::size_t room = 0;
    for (const Event& e : items_) room += Room(e);
    if (room > kMostKeptRoom) std::vector<Event>().swap(items_);
  }

 private:
  std::vector<Event> items_;
  std::size_t used_ = 0;
};

}  // namespace

// The events in their order: the kind of each, and each kind's own in a list of their own, so
// that a time (most events) costs a byte and a number.
struct PipedSink::Batch {
  std::vector<Kind> kinds;
  std::vector<double> times;
  Kept<LevelStart> levels;
  Kept<LevelInfo> infos;
  Kept<PlayerSlot> slots;
  Kept<PrintLine> prints;
  Kept<FragUpdate> frags;
  Kept<Scoreboard> boards;
  Kept<MatchMark> marks;
  Kept<OwnUpdate> owns;
  Kept<DemoEnd> ends;

  void Clear() {
    kinds.clear();
    times.clear();
    levels.Clear();
    infos.Clear();
    slots.Clear();
    prints.Clear();
    frags.Clear();
    boards.Clear();
    marks.Clear();
    owns.Clear();
    ends.Clear();
  }

  void PlayInto(EventSink& sink) const {
    std::size_t time = 0, level = 0, info = 0, slot = 0, print = 0, frag = 0, board = 0, mark = 0,
                own = 0, end = 0;
    for (const Kind kind : kinds) {
      switch (kind) {
        case Kind::LevelStart:
          sink.OnLevelStart(levels[level++]);
          break;
        case Kind::LevelInfo:
          sink.OnLevelInfo(infos[info++]);
          break;
        case Kind::Time:
          sink.OnTime(times[time++]);
          break;
        case Kind::PlayerSlot:
          sink.OnPlayerSlot(slots[slot++]);
          break;
        case Kind::Print:
          sink.OnPrint(prints[print++]);
          break;
        case Kind::Frags:
          sink.OnFrags(frags[frag++]);
          break;
        case Kind::Scoreboard:
          sink.OnScoreboard(boards[board++]);
          break;
        case Kind::Intermission:
          sink.OnIntermission();
          break;
        case Kind::MatchMark:
          sink.OnMatchMark(marks[mark++]);
          break;
        case Kind::OwnUpdate:
          sink.OnOwnUpdate(owns[own++]);
          break;
        case Kind::End:
          sink.OnEnd(ends[end++]);
          break;
      }
    }
  }
};

PipedSink::PipedSink(EventSink& target)
    : target_(target), filling_(std::make_unique<Batch>()), thread_([this] { Play(); }) {}

PipedSink::~PipedSink() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  ready_.notify_all();
  thread_.join();
}

void PipedSink::OnLevelStart(const LevelStart& e) {
  filling_->kinds.push_back(Kind::LevelStart);
  filling_->levels.Add(e);
  Added();
}
void PipedSink::OnLevelInfo(const LevelInfo& e) {
  filling_->kinds.push_back(Kind::LevelInfo);
  filling_->infos.Add(e);
  Added();
}
void PipedSink::OnTime(double seconds) {
  filling_->kinds.push_back(Kind::Time);
  filling_->times.push_back(seconds);
  Added();
}
void PipedSink::OnPlayerSlot(const PlayerSlot& e) {
  filling_->kinds.push_back(Kind::PlayerSlot);
  filling_->slots.Add(e);
  Added();
}
void PipedSink::OnPrint(const PrintLine& e) {
  filling_->kinds.push_back(Kind::Print);
  filling_->prints.Add(e);
  Added();
}
void PipedSink::OnFrags(const FragUpdate& e) {
  filling_->kinds.push_back(Kind::Frags);
  filling_->frags.Add(e);
  Added();
}
void PipedSink::OnScoreboard(const Scoreboard& e) {
  filling_->kinds.push_back(Kind::Scoreboard);
  filling_->boards.Add(e);
  Added();
}
void PipedSink::OnIntermission() {
  filling_->kinds.push_back(Kind::Intermission);
  Added();
}
void PipedSink::OnMatchMark(const MatchMark& e) {
  filling_->kinds.push_back(Kind::MatchMark);
  filling_->marks.Add(e);
  Added();
}
void PipedSink::OnOwnUpdate(const OwnUpdate& e) {
  filling_->kinds.push_back(Kind::OwnUpdate);
  filling_->owns.Add(e);
  Added();
}
void PipedSink::OnEnd(const DemoEnd& e) {
  filling_->kinds.push_back(Kind::End);
  filling_->ends.Add(e);
  Added();
}

void PipedSink::Added() {
  if (filling_->kinds.size() >= kBatchEvents) Hand();
}

void PipedSink::Hand() {
  std::unique_lock<std::mutex> lock(mutex_);
  moved_.wait(lock, [this] { return waiting_.size() < kMostWaiting || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  waiting_.push_back(std::move(filling_));
  if (spare_.empty()) {
    filling_ = std::make_unique<Batch>();
  } else {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  ready_.notify_one();
}

void PipedSink::Drain() {
  if (!filling_->kinds.empty()) Hand();
  std::unique_lock<std::mutex> lock(mutex_);
  moved_.wait(lock, [this] { return (waiting_.empty() && !playing_) || failure_; });
  if (failure_) std::rethrow_exception(failure_);
}

void PipedSink::Play() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
    if (stop_) return;
    std::unique_ptr<Batch> batch = std::move(waiting_.front());
    waiting_.pop_front();
    playing_ = true;
    lock.unlock();
    std::exception_ptr thrown;
    try {
      batch->PlayInto(target_);
    } catch (...) {
      thrown = std::current_exception();
    }
    batch->Clear();
    lock.lock();
    playing_ = false;
    try {
      spare_.push_back(std::move(batch));
    } catch (const std::bad_alloc&) {
      // No room to keep it for the next batch: it goes, and a new one is made when needed.
    }
    if (thrown) {
      failure_ = thrown;
      waiting_.clear();
    }
    moved_.notify_all();
    if (failure_) return;
  }
}

}  // namespace kelbo::demo
