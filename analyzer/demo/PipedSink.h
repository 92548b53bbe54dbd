#pragma once

#include "DemoEvents.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelbo::demo {

// Hands a reader's events to a sink on a thread of its own, in their order, so a sink that
// counts reads alongside the reader instead of after it. Events travel in batches, and no more
// than a few batches wait at a time, so memory stays flat however long the demo is.
class PipedSink final : public EventSink {
 public:
  explicit PipedSink(EventSink& target);
  // Stops the thread; events still waiting are dropped (the read failed).
  ~PipedSink() override;
  PipedSink(const PipedSink&) = delete;
  PipedSink& operator=(const PipedSink&) = delete;

  void OnLevelStart(const LevelStart& e) override;
  void OnLevelInfo(const LevelInfo& e) override;
  void OnTime(double seconds) override;
  void OnPlayerSlot(const PlayerSlot& e) override;
  void OnPrint(const PrintLine& e) override;
  void OnFrags(const FragUpdate& e) override;
  void OnScoreboard(const Scoreboard& e) override;
  void OnIntermission() override;
  void OnMatchMark(const MatchMark& e) override;
  void OnOwnUpdate(const OwnUpdate& e) override;
  void OnEnd(const DemoEnd& e) override;

  // Returns once the target has had every event sent so far. What the target threw is thrown
  // here (or by the event that finds it so), and the target gets nothing after it.
  void Drain();

 private:
  struct Batch;
  void Added();
  void Hand();
  void Play();

  EventSink& target_;
  std::unique_ptr<Batch> filling_;
  std::mutex mutex_;
  std::condition_variable ready_;  // a batch waits, or the thread is to stop
  std::condition_variable moved_;  // a batch was played
  std::deque<std::unique_ptr<Batch>> waiting_;
  std::vector<std::unique_ptr<Batch>> spare_;
  bool playing_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace kelbo::demo
