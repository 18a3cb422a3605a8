/*
 * Answers host-name lookups from a table that worker threads fill from a queue. One mutex guards
 * the table, the queue and the stop flag, and is released around each inner lookup so that several
 * can run at once. An entry in the table marks an address as asked for, and its done flag marks
 * the name as ready.
 */
#include "engine/PrefetchResolver.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tervane {

struct PrefetchResolver::State {
  struct Answer {
    bool done = false;
    std::string name;
  };
  Resolver& inner;
  std::mutex mutex;
  std::condition_variable changed;
  std::unordered_map<std::string, Answer> answers;
  std::deque<std::string> queue;
  bool stopping = false;
  std::vector<std::thread> threads;

  explicit State(Resolver& r) : inner(r) {}

  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || !queue.empty(); });
      // Tested before the queue is, so addresses still queued at destruction are dropped.
      if (stopping) return;
      std::string address = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      std::string name = inner.ResolveHostName(address);
      lock.lock();
      Answer& answer = answers[address];
      answer.name = std::move(name);
      answer.done = true;
      changed.notify_all();
    }
  }
};

PrefetchResolver::PrefetchResolver(Resolver& inner, unsigned threads)
    : state_(std::make_unique<State>(inner)) {
  for (unsigned i = 0; i < threads; ++i) state_->threads.emplace_back([s = state_.get()] { s->Work(); });
}

PrefetchResolver::~PrefetchResolver() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->changed.notify_all();
  // The threads hold a raw pointer to the state, so they must end before it is freed.
  for (std::thread& t : state_->threads) t.join();
}

void PrefetchResolver::Prefetch(const std::string& address) {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->answers.emplace(address, State::Answer{}).second) return;
    state_->queue.push_back(address);
  }
  state_->changed.notify_one();
}

std::string PrefetchResolver::ResolveHostName(const std::string& address) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  // This also registers an address nobody prefetched, so a later Prefetch skips it and a
  // concurrent caller waits for this lookup.
  const bool asked = !s.answers.try_emplace(address).second;
  auto queued = std::find(s.queue.begin(), s.queue.end(), address);
  if (!asked || queued != s.queue.end()) {
    // Not asked for, or not started yet: look it up here rather than wait behind the queue.
    if (queued != s.queue.end()) s.queue.erase(queued);
    lock.unlock();
    std::string name = s.inner.ResolveHostName(address);
    lock.lock();
    State::Answer& answer = s.answers[address];
    answer.name = name;
    answer.done = true;
    s.changed.notify_all();
    return name;
  }
  // Asked for and no longer queued: another thread is looking it up, or the answer is there and
  // this returns at once.
  s.changed.wait(lock, [&] { return s.answers[address].done; });
  return s.answers[address].name;
}

}  // namespace tervane
