#include "engine/CheckedLines.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "engine/LineRules.h"

namespace tervane {

namespace {

// A byte buffer that grows without writing the new bytes first (a read
// fills them; zeroing 4 MiB per block would cost as much as the read).
class ByteBuffer {
 public:
  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  void resize(size_t size) {
    if (size > capacity_) {
      // Room for a block and the unfinished line carried into the next
      // one, so that a buffer going round the slots is not replaced (and
      // its fresh pages faulted in) block after block.
      size_t capacity = std::max(size + size / 8, capacity_ * 2);
      std::unique_ptr<char[]> bigger(new char[capacity]);
      if (size_) std::memcpy(bigger.get(), data_.get(), size_);
      data_ = std::move(bigger);
      capacity_ = capacity;
    }
    size_ = size;
  }
  void assign(const char* begin, const char* end) {
    size_t n = static_cast<size_t>(end - begin);
    resize(n);
    if (n) std::memmove(data_.get(), begin, n);
  }
  void swap(ByteBuffer& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  operator std::string_view() const { return std::string_view(data_.get(), size_); }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

}  // namespace

void CheckBlock(std::string_view bytes, const LineChecker& checker, const FieldMap& map,
                CheckedBlock& block) {
  block.lineCount = 0;
  block.unreadable = 0;
  block.alerts.clear();
  thread_local LineChecker::Batch batch;
  thread_local std::vector<LineChecker::Fired> fired;
  batch.Clear();
  // Each line is looked at a few lines before it is checked (LookAhead), so
  // that the memo's entries of the lines in between arrive meanwhile.
  constexpr uint32_t kAhead = 8;
  struct Pending {
    std::string_view line;
    LineChecker::Ahead ahead;
  } pending[kAhead];
  auto check = [&](const Pending& p) {
    // A W3C directive line ("#Fields: ...") is no request: the deep checks,
    // which judge a request's shape, leave it alone.
    const Verdict verdict = checker.CheckLine(p.line, p.ahead, map, p.line[0] != '#', batch, block.lineCount);
    if (verdict.Fires()) block.alerts.push_back({block.lineCount, p.line, verdict, nullptr});
    ++block.lineCount;
  };
  LineSplitter splitter(bytes);
  std::string_view line;
  uint32_t seen = 0;
  while (splitter.Next(line)) {
    if (seen >= kAhead) check(pending[seen % kAhead]);
    pending[seen % kAhead] = {line, checker.LookAhead(line, map)};
    ++seen;
  }
  for (uint32_t i = seen > kAhead ? seen - kAhead : 0; i < seen; ++i) check(pending[i % kAhead]);
  checker.FinishBatch(batch, map, fired);
  if (fired.empty()) return;
  for (const LineChecker::Fired& f : fired) block.alerts.push_back({f.lineIndex, f.line, f.verdict, nullptr});
  std::stable_sort(
      block.alerts.begin(), block.alerts.end(),
      [](const CheckedBlock::Alert& a, const CheckedBlock::Alert& b) { return a.line < b.line; });
}

void CheckBlock(std::string_view bytes, const LineChecker& checker, const LogFormat& format,
                std::string_view fieldsAtStart, CheckedBlock& block) {
  if (format.kind() == LogFormat::Kind::kPositions)
    return CheckBlock(bytes, checker, format.positions(), block);
  block.lineCount = 0;
  block.unreadable = 0;
  block.alerts.clear();
  ReadContext context(format);
  context.SetFieldsDirective(fieldsAtStart);
  LineFields f;
  LineSplitter splitter(bytes);
  std::string_view line;
  for (; splitter.Next(line); ++block.lineCount) {
    switch (format.Read(line, f, context)) {
      case LineKind::kDirective:
        continue;
      case LineKind::kUnreadable:
        ++block.unreadable;
        continue;
      case LineKind::kRequest:
        break;
    }
    const Verdict verdict = checker.CheckFields(f.method, f.request);
    if (!verdict.Fires()) continue;
    // The fields outlive the line's reading: the alert is recorded later, on the scan's thread.
    auto kept = std::make_shared<CheckedBlock::Fields>(CheckedBlock::Fields{
        std::string(f.date), std::string(f.time), std::string(f.client), std::string(f.method),
        std::string(f.request), std::string(f.version), std::string(f.status)});
    block.alerts.push_back({block.lineCount, line, verdict, std::move(kept)});
  }
}

// Blocks go round a ring of slots: the reader thread fills slot k % size
// with block k, workers check filled slots, and Next() hands them out in
// order. The reader may be blocked in a read (a pipe that stays open) when
// the scan ends; it then finishes on its own, holding the pipeline alive.
struct CheckedLines::Pipeline : std::enable_shared_from_this<Pipeline> {
  struct Slot {
    enum State { kFree, kFilled, kChecking, kChecked } state = kFree;
    uint64_t sequence = 0;
    ByteBuffer bytes;
    CheckedBlock block;
    std::exception_ptr error;  // a read error after the bytes before it
    bool last = false;
    std::string fieldsAtStart;  // W3C: the "#Fields:" line in force where the block starts
  };

  std::unique_ptr<LogInput> input;
  const LineChecker* checker;
  const FieldMap map;
  const LogFormat* format = nullptr;  // nullptr: positions of map
  std::string fieldsInForce;          // reader thread: the last "#Fields:" line read so far
  const size_t blockSize;
  std::vector<Slot> slots;
  std::mutex mutex;
  // Each thread waits on its own signal, so that a change wakes only the
  // thread it concerns: the reader for a freed slot, a worker for a filled
  // one, the scan's thread for a checked one (and the reader's end).
  std::condition_variable slotFreed, slotFilled, slotChecked;
  bool stopping = false, readerDone = false;
  bool sawEnd = false;  // the last read found the end of the input
  uint64_t nextRead = 0, nextCheck = 0, nextOut = 0;
  ByteBuffer carry;  // the unfinished line after the last block's cut
  std::thread reader;
  std::vector<std::thread> workers;
  Slot* handedOut = nullptr;

  Pipeline(std::unique_ptr<LogInput> in, const LineChecker& c, const FieldMap& m, size_t size,
           unsigned threads)
      : input(std::move(in)), checker(&c), map(m), blockSize(size) {
    // Enough blocks in flight that the checks go on while the window's thread
    // paints (a few milliseconds now and then): 2 MiB per thread, and 4 MiB.
    slots.resize(4 * threads + 8);
  }

  void Start(unsigned threads) {
    reader = std::thread([self = shared_from_this()] { self->ReadLoop(); });
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back([this] { CheckLoop(); });
  }

  void Stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    slotFreed.notify_all();
    slotFilled.notify_all();
    for (std::thread& t : workers) t.join();
    std::unique_lock lock(mutex);
    if (slotChecked.wait_for(lock, std::chrono::milliseconds(200), [&] { return readerDone; })) {
      lock.unlock();
      reader.join();
    } else {
      reader.detach();  // blocked in a read; it keeps the pipeline alive until it returns
    }
  }

  // Reads the next block's bytes into slot, outside the lock.
  void Fill(Slot& slot) {
    slot.bytes.swap(carry);
    carry.clear();
    slot.error = nullptr;
    slot.last = false;
    size_t have = 0;
    try {
      for (;;) {
        have = slot.bytes.size();
        size_t want = std::max(blockSize, have / 2);
        slot.bytes.resize(have + want);
        size_t n = input->Read(slot.bytes.data() + have, want);
        slot.bytes.resize(have + n);
        const char* begin = slot.bytes.data();
        if (n == 0) {
          // The end for now. Lines may still be appended to a growing log:
          // hand out what there is, and look again once it is all consumed.
          slot.last = slot.bytes.empty();
          sawEnd = !slot.last;
          return;
        }
        // A stream's lines are passed on as soon as they are whole, so that
        // alerts show while its writer is still writing.
        if (slot.bytes.size() < blockSize && !input->Streaming()) continue;
        if (const char* cut = FindLastLineEnd(begin, slot.bytes.size())) {
          carry.assign(cut + 1, begin + slot.bytes.size());
          slot.bytes.resize(static_cast<size_t>(cut + 1 - begin));
          return;
        }
        // One line longer than a block: read on until it ends.
      }
    } catch (...) {
      // The lines that ended before the failure are checked; the broken one is not.
      slot.error = std::current_exception();
      slot.last = true;
      slot.bytes.resize(have);
      const char* cut = FindLastLineEnd(slot.bytes.data(), slot.bytes.size());
      slot.bytes.resize(cut ? static_cast<size_t>(cut + 1 - slot.bytes.data()) : 0);
    }
  }

  void ReadLoop() {
    for (;;) {
      Slot* slot;
      {
        std::unique_lock lock(mutex);
        slotFreed.wait(lock, [&] {
          return stopping ||
                 (slots[nextRead % slots.size()].state == Slot::kFree && (!sawEnd || nextOut == nextRead));
        });
        sawEnd = false;
        if (stopping) break;
        slot = &slots[nextRead % slots.size()];
      }
      Fill(*slot);
      if (format && format->Stateful()) {
        // Directives change how later lines read: each block learns the one
        // in force at its start, so blocks can still be read in parallel.
        slot->fieldsAtStart = fieldsInForce;
        if (std::string_view last = LastFieldsDirective(slot->bytes); !last.empty()) fieldsInForce = last;
      }
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        slot->sequence = nextRead++;
        slot->state = Slot::kFilled;
      }
      slotFilled.notify_one();
      if (slot->last) break;
    }
    {
      std::lock_guard lock(mutex);
      readerDone = true;
    }
    slotChecked.notify_all();
  }

  void CheckLoop() {
    for (;;) {
      Slot* slot;
      {
        std::unique_lock lock(mutex);
        slotFilled.wait(lock, [&] {
          return stopping || (nextCheck < nextRead && slots[nextCheck % slots.size()].state == Slot::kFilled);
        });
        if (stopping) return;
        slot = &slots[nextCheck++ % slots.size()];
        slot->state = Slot::kChecking;
      }
      if (format)
        CheckBlock(slot->bytes, *checker, *format, slot->fieldsAtStart, slot->block);
      else
        CheckBlock(slot->bytes, *checker, map, slot->block);
      {
        std::lock_guard lock(mutex);
        slot->state = Slot::kChecked;
      }
      slotChecked.notify_all();
    }
  }

  // Frees the slot handed out last; rethrows its error once its lines are done.
  bool Release(std::unique_lock<std::mutex>& lock) {
    if (!handedOut) return false;
    Slot* slot = handedOut;
    handedOut = nullptr;
    bool last = slot->last;
    std::exception_ptr error = slot->error;
    slot->state = Slot::kFree;
    ++nextOut;
    lock.unlock();
    slotFreed.notify_all();
    if (error) std::rethrow_exception(error);
    lock.lock();
    return last;
  }
};

CheckedLines::CheckedLines(std::unique_ptr<LogInput> input, const LineChecker& checker, const FieldMap& map,
                           unsigned threads, size_t blockSize) {
  threads = std::max(1u, threads);
  pipeline_ = std::make_shared<Pipeline>(std::move(input), checker, map, blockSize, threads);
  pipeline_->Start(threads);
}

CheckedLines::CheckedLines(std::unique_ptr<LogInput> input, const LineChecker& checker,
                           const LogFormat& format, unsigned threads, size_t blockSize) {
  threads = std::max(1u, threads);
  pipeline_ = std::make_shared<Pipeline>(std::move(input), checker, format.positions(), blockSize, threads);
  if (format.kind() != LogFormat::Kind::kPositions) pipeline_->format = &format;
  pipeline_->Start(threads);
}

CheckedLines::~CheckedLines() { pipeline_->Stop(); }

const CheckedBlock* CheckedLines::Next(const std::function<bool()>& whileWaiting) {
  Pipeline& p = *pipeline_;
  std::unique_lock lock(p.mutex);
  if (p.Release(lock)) return nullptr;
  Pipeline::Slot& slot = p.slots[p.nextOut % p.slots.size()];
  auto ready = [&] { return slot.state == Pipeline::Slot::kChecked && slot.sequence == p.nextOut; };
  while (!ready()) {
    if (!whileWaiting) {
      p.slotChecked.wait(lock, ready);
      break;
    }
    if (p.slotChecked.wait_for(lock, std::chrono::milliseconds(15), ready)) break;
    lock.unlock();
    bool giveUp = whileWaiting();
    lock.lock();
    if (giveUp) {
      abandoned_ = true;
      return nullptr;
    }
  }
  p.handedOut = &slot;
  if (slot.block.lineCount == 0 && (slot.error || slot.last)) {
    lock.unlock();
    return Next(whileWaiting);  // nothing to hand out: its end or its error
  }
  return &slot.block;
}

}  // namespace tervane
