/*
 * Looks up host names for addresses on a background thread, using c-ares, so that the scan's
 * thread need not wait for DNS. Submit answers at once from this run's results or the cache, or
 * else queues the address and wakes the thread; Run sends the queries, polls the sockets and
 * applies the deadlines. Results go through Conclude, which puts them under the mutex into ready,
 * where Collect takes them. Once the thread has started, it alone uses the two c-ares channels
 * until it is joined. A second, synchronous implementation at the end resolves inside Submit.
 */
#include "engine/AsyncResolver.h"

#include <ares.h>
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/HostNameCache.h"
#include "engine/Text.h"

namespace tervane {

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock time for the cache, whose entries can outlive the process; deadlines use the steady
// clock, which does not jump when the system time is set.
int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// The name a PTR query asks for: "4.3.2.1.in-addr.arpa", or the reversed
// nibbles of an IPv6 address under "ip6.arpa".
std::string ReverseName(const unsigned char* bytes, size_t length) {
  std::string name;
  if (length == 4) {
    for (int i = 3; i >= 0; --i) name += std::to_string(bytes[i]) + ".";
    return name + "in-addr.arpa";
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = length; i-- > 0;) {
    // The low nibble goes first because the whole address is reversed: a last byte of 0x1a starts
    // the name with "a.1.".
    name += kHex[bytes[i] & 15];
    name += '.';
    name += kHex[bytes[i] >> 4];
    name += '.';
  }
  return name + "ip6.arpa";
}

void InitLibraryOnce() {
  // The static runs the initialization once per process, even with several threads, and keeps its
  // status, so a failure is thrown again on each later call.
  static const int status = ares_library_init(ARES_LIB_INIT_ALL);
  if (status != ARES_SUCCESS) throw Error(std::string("DNS resolver: ") + ares_strerror(status));
}

}  // namespace

// Returns the form that ares_set_servers_ports_csv takes, always with a port and with brackets
// around IPv6. "ADDR:0053" comes back as "ADDR:53". Host names are refused, because inet_pton
// accepts only numeric addresses.
std::string ParseDnsServer(std::string_view text) {
  std::string message = "'";
  message.append(text).append("' is not a DNS server address (ADDR or ADDR:PORT)");
  const Error bad(message);
  std::string address(text);
  std::string port = "53";
  if (!text.empty() && text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string_view::npos) throw bad;
    address.assign(text.substr(1, close - 1));
    std::string_view after = text.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') throw bad;
      port = std::string(after.substr(1));
    }
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    // Exactly one colon separates address and port. Two or more mean a bare IPv6 address, which
    // needs brackets to carry a port.
    size_t colon = text.find(':');
    address = std::string(text.substr(0, colon));
    port = std::string(text.substr(colon + 1));
  }
  if (port.empty() || port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw bad;
  // At most five digits reach stoi, so the largest value is 99999; it cannot overflow and is left
  // to the range check.
  const int portNumber = std::stoi(port);
  if (portNumber < 1 || portNumber > 65535) throw bad;
  unsigned char bytes[sizeof(in6_addr)];
  if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return address + ":" + std::to_string(portNumber);
  if (inet_pton(AF_INET6, address.c_str(), bytes) == 1)
    return "[" + address + "]:" + std::to_string(portNumber);
  throw bad;
}

// Lives on the heap behind state_, so its address stays fixed for the thread and for the queries
// that point back to it.
struct AsyncResolver::State {
  // One per query handed to c-ares; c-ares gives it back to the callback.
  struct Query {
    State* state;
    // An id, not a pointer into active: a reply that comes after the deadline simply finds no
    // entry.
    uint64_t id;
    int family;
    unsigned char bytes[sizeof(in6_addr)];
  };

  DnsSettings settings;
  HostNameCache* cache;
  ares_channel channel = nullptr;       // DNS only
  ares_channel hostsChannel = nullptr;  // the hosts file only
  int wakeFd = -1;
  std::thread thread;

  // Shared between the scan's thread and the lookup thread.
  mutable std::mutex mutex;
  std::condition_variable answered;
  bool stopping = false;
  std::unordered_set<std::string> submitted;                          // texts
  std::unordered_map<std::string, std::vector<std::string>> waiting;  // canonical address -> texts
  std::unordered_map<std::string, std::string> known;                 // canonical address -> name, this run
  // Canonical addresses not yet sent, in the order submitted, with the time
  // by which they must be answered (the timeout counts from submission, so
  // waiting for a free slot never makes the scan wait longer).
  struct Pending {
    std::string canonical;
    Clock::time_point deadline;
  };
  std::deque<Pending> queue;
  std::vector<HostAnswer> ready;
  // Mirrors ready.size() so that Ready can poll without taking the mutex; it must be updated
  // wherever ready changes.
  std::atomic<size_t> readyCount{0};
  // Texts submitted but not yet collected, so answers waiting in ready still count.
  size_t outstanding = 0;
  Counts counts;
  std::function<void()> notify;

  // The lookup thread's own.
  size_t inFlight = 0;
  uint64_t nextId = 0;
  std::unordered_map<uint64_t, std::string> active;              // unanswered queries
  std::deque<std::pair<Clock::time_point, uint64_t>> deadlines;  // in the order sent, which is by deadline
  bool answeredNow = false;

  // The eventfd keeps its count until it is read, so a wake sent before the thread reaches poll is
  // not lost, and several wakes merge into one.
  void Wake() const {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
  }

  // Called with mutex held.
  void Answer(const std::string& text, std::string name) {
    ready.push_back(HostAnswer{text, std::move(name)});
    readyCount.store(ready.size(), std::memory_order_release);
  }

  // Ends one query, by reply or by deadline, whichever comes first. Must be called without the
  // mutex, which Conclude takes.
  void Finish(uint64_t id, std::string name, bool lasting, bool timedOut) {
    auto it = active.find(id);
    if (it == active.end()) return;  // answered already (its time ran out)
    const std::string canonical = std::move(it->second);
    active.erase(it);
    Conclude(canonical, std::move(name), lasting, timedOut);
  }

  void Conclude(const std::string& canonical, std::string name, bool lasting, bool timedOut) {
    {
      // Moving an address from waiting to known in one locked step means that Submit finds it in
      // one or the other, so no text is left without an answer. The cache is touched under the
      // same mutex because Submit reads it from the other thread.
      std::lock_guard lock(mutex);
      if (timedOut) ++counts.timedOut;
      if (cache && lasting) cache->Put(canonical, name, Now());
      auto w = waiting.find(canonical);
      if (w != waiting.end()) {
        for (const std::string& text : w->second) Answer(text, name);
        waiting.erase(w);
      }
      // Comes last because it moves the name away. Empty names are kept too, so an address that
      // failed is not asked again in this run.
      known[canonical] = std::move(name);
    }
    answered.notify_all();
    answeredNow = true;
  }

  static void OnAnswer(void* arg, int status, int /*timeouts*/, unsigned char* reply, int length) {
    std::unique_ptr<Query> query(static_cast<Query*>(arg));
    State* s = query->state;
    // Happens while the destructor destroys the channel: the query is freed, but no result is
    // recorded.
    if (status == ARES_EDESTRUCTION) return;
    // The slot is freed here and not in Finish, so a query past its deadline still counts against
    // maxInFlight until c-ares lets go of it.
    --s->inFlight;
    std::string name;
    if (status == ARES_SUCCESS) {
      hostent* host = nullptr;
      const int size = query->family == AF_INET ? sizeof(in_addr) : sizeof(in6_addr);
      // The parse result replaces the status, so a malformed reply counts as a failure and is kept
      // out of the cache.
      status = ares_parse_ptr_reply(reply, length, query->bytes, size, query->family, &host);
      if (status == ARES_SUCCESS && host && host->h_name) name = host->h_name;
      if (host) ares_free_hostent(host);
    }
    // A name, or the server's word that none exists, holds for later scans;
    // a failure or silence of the server does not.
    const bool lasting = status == ARES_SUCCESS || status == ARES_ENOTFOUND || status == ARES_ENODATA;
    s->Finish(query->id, std::move(name), lasting, status == ARES_ETIMEOUT);
  }

  // The hosts file, as the system consults it before DNS. c-ares reads it
  // within the call; an answer that still comes later is dropped.
  struct HostsAnswer {
    bool done = false, abandoned = false;
    std::string name;
  };
  // Whoever comes second frees the object: Send if the callback has already run, otherwise this
  // callback.
  static void OnHostsAnswer(void* arg, int status, int, hostent* host) {
    auto* answer = static_cast<HostsAnswer*>(arg);
    if (answer->abandoned) return delete answer;
    answer->done = true;
    if (status == ARES_SUCCESS && host && host->h_name) answer->name = host->h_name;
  }

  // Tries the hosts file first and asks DNS only if that gives no name. Must be called without the
  // mutex, as both paths lock it.
  void Send(const std::string& canonical, Clock::time_point deadline) {
    unsigned char bytes[sizeof(in6_addr)];
    int family = AF_INET;
    size_t length = sizeof(in_addr);
    if (inet_pton(AF_INET, canonical.c_str(), bytes) != 1) {
      inet_pton(AF_INET6, canonical.c_str(), bytes);
      family = AF_INET6;
      length = sizeof(in6_addr);
    }
    const uint64_t id = nextId++;
    active.emplace(id, canonical);

    auto* hosts = new HostsAnswer;
    ares_gethostbyaddr(hostsChannel, bytes, static_cast<int>(length), family, &State::OnHostsAnswer, hosts);
    if (hosts->done) {
      std::string name = std::move(hosts->name);
      delete hosts;
      // The name is kept for this run but not written to the cache, and no DNS query is counted.
      if (!name.empty()) return Finish(id, std::move(name), false, false);
    } else {
      hosts->abandoned = true;
    }

    {
      std::lock_guard lock(mutex);
      ++counts.asked;
    }
    deadlines.emplace_back(deadline, id);
    // Counted before ares_query, which may call back before it returns; decrementing from 0 would
    // wrap around. For the same reason, query must not be used after the call, since the callback
    // frees it.
    ++inFlight;
    auto* query = new Query{this, id, family, {}};
    std::copy(bytes, bytes + length, query->bytes);
    ares_query(channel, ReverseName(bytes, length).c_str(), C_IN, T_PTR, &State::OnAnswer, query);
  }

  // Each round takes work under the mutex, handles it unlocked, fires the notification, then
  // sleeps in poll until a socket, a wake or the next deadline.
  void Run() {
    std::vector<Pending> toSend, expired;
    for (;;) {
      Clock::time_point now = Clock::now();
      std::optional<Clock::time_point> queuedUntil;
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        // These addresses ran out of time while waiting for a slot; they count as timed out but
        // were not asked. All share one timeout, so the front of the queue is the earliest.
        while (!queue.empty() && queue.front().deadline <= now) {
          expired.push_back(std::move(queue.front()));
          queue.pop_front();
        }
        // toSend is included because inFlight grows only later, in Send.
        while (!queue.empty() && inFlight + toSend.size() < settings.maxInFlight) {
          toSend.push_back(std::move(queue.front()));
          queue.pop_front();
        }
        if (!queue.empty()) queuedUntil = queue.front().deadline;
      }
      for (Pending& p : expired) Conclude(p.canonical, "", false, true);
      expired.clear();
      for (const Pending& p : toSend) Send(p.canonical, p.deadline);
      toSend.clear();

      now = Clock::now();
      while (!deadlines.empty() && deadlines.front().first <= now) {
        // Does nothing for a query that has been answered already, as its id is gone from active.
        Finish(deadlines.front().second, "", false, true);
        deadlines.pop_front();
      }
      while (!deadlines.empty() && !active.count(deadlines.front().second)) deadlines.pop_front();
      if (answeredNow) {
        answeredNow = false;
        std::function<void()> call;
        {
          std::lock_guard lock(mutex);
          // Copied under the lock but called outside it, so the callback may use Submit or Collect
          // without deadlock. One call covers all the answers since the last.
          call = notify;
        }
        if (call) call();
      }

      ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
      const int mask = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
      pollfd fds[ARES_GETSOCK_MAXNUM + 1];
      nfds_t count = 0;
      fds[count++] = pollfd{wakeFd, POLLIN, 0};
      for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
        short events = 0;
        if (ARES_GETSOCK_READABLE(mask, i)) events |= POLLIN;
        if (ARES_GETSOCK_WRITABLE(mask, i)) events |= POLLOUT;
        if (events) fds[count++] = pollfd{sockets[i], events, 0};
      }
      // Sleeps at most 200 ms, or less if c-ares has a timer due sooner.
      timeval longest{0, 200000}, next;
      const timeval* aresNext = ares_timeout(channel, &longest, &next);
      // Rounded up, so that poll does not return just before the timer and spin: 1500 microseconds
      // become 2 ms.
      auto wait = std::chrono::milliseconds(aresNext->tv_sec * 1000 + (aresNext->tv_usec + 999) / 1000);
      for (auto until :
           {deadlines.empty() ? std::optional<Clock::time_point>() : deadlines.front().first, queuedUntil})
        if (until) wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()));
      // A deadline already past gives a negative value, which poll would take as waiting without
      // limit.
      wait = std::max(wait, std::chrono::milliseconds(0));
      if (poll(fds, count, static_cast<int>(wait.count())) < 0 && errno != EINTR) std::this_thread::yield();

      if (fds[0].revents & POLLIN) {
        uint64_t drained;
        // Reading resets the counter; otherwise poll would return at once in each round.
        [[maybe_unused]] ssize_t n = read(wakeFd, &drained, sizeof drained);
      }
      for (nfds_t i = 1; i < count; ++i) {
        if (!fds[i].revents) continue;
        // Errors and hang-ups are passed on as readable, so that c-ares reads the socket and finds
        // the failure itself.
        const bool in = fds[i].revents & (POLLIN | POLLERR | POLLHUP);
        const bool out = fds[i].revents & POLLOUT;
        ares_process_fd(channel, in ? fds[i].fd : ARES_SOCKET_BAD, out ? fds[i].fd : ARES_SOCKET_BAD);
      }
      ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);  // the queries whose time is up
    }
  }
};

AsyncResolver::AsyncResolver(const DnsSettings& settings, HostNameCache* cache)
    : state_(std::make_unique<State>()) {
  InitLibraryOnce();
  State& s = *state_;
  s.settings = settings;
  s.settings.maxInFlight = std::max<size_t>(1, settings.maxInFlight);
  s.settings.timeout = std::max(settings.timeout, std::chrono::milliseconds(1));
  s.cache = cache;
  // Parsed before the channels exist, so a bad address can throw with nothing to release.
  const std::string server = settings.server.empty() ? std::string() : ParseDnsServer(settings.server);

  const int tries = std::max(1, settings.retries + 1);
  ares_options options{};
  options.tries = tries;
  // Splits the time for an address among its tries: 2000 ms with 1 retry gives 2 tries of 1000 ms.
  // The deadline kept by Run still limits the whole.
  options.timeout = static_cast<int>(std::max<int64_t>(1, s.settings.timeout.count() / tries));
  // Hundreds of answers may arrive together.
  options.socket_receive_buffer_size = 1 << 20;
  options.flags = ARES_FLAG_NOSEARCH;
  const int mask = ARES_OPT_TRIES | ARES_OPT_TIMEOUTMS | ARES_OPT_SOCK_RCVBUF | ARES_OPT_FLAGS;
  int status = ares_init_options(&s.channel, &options, mask);
  if (status != ARES_SUCCESS) throw Error(std::string("DNS resolver: ") + ares_strerror(status));
  ares_options hostsOnly{};
  // "f" limits lookups to the hosts file, so this channel sends no DNS queries.
  hostsOnly.lookups = const_cast<char*>("f");
  status = ares_init_options(&s.hostsChannel, &hostsOnly, ARES_OPT_LOOKUPS);
  if (status != ARES_SUCCESS) {
    ares_destroy(s.channel);
    throw Error(std::string("DNS resolver: ") + ares_strerror(status));
  }
  if (!server.empty()) status = ares_set_servers_ports_csv(s.channel, server.c_str());
  if (status == ARES_SUCCESS) {
    s.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The code only carries the eventfd failure to the shared cleanup below, needed because the
    // destructor does not run when a constructor throws.
    if (s.wakeFd < 0) status = ARES_ENOMEM;
  }
  if (status != ARES_SUCCESS) {
    ares_destroy(s.channel);
    ares_destroy(s.hostsChannel);
    throw Error(std::string("DNS resolver: ") + ares_strerror(status));
  }
  // Started last, when all that Run reads has been set.
  s.thread = std::thread([&s] { s.Run(); });
}

// The thread must be joined before the channels and the wake descriptor go, as it uses them
// without a lock. Addresses still queued are dropped unanswered.
AsyncResolver::~AsyncResolver() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.Wake();
  s.thread.join();
  ares_destroy(s.channel);  // calls back every unanswered query, which frees it
  ares_destroy(s.hostsChannel);
  close(s.wakeFd);
}

void AsyncResolver::SetNotify(std::function<void()> notify) {
  std::lock_guard lock(state_->mutex);
  state_->notify = std::move(notify);
}

// Each distinct text is answered once; repeats are ignored. Texts with the same canonical form
// share one query: the first queues it, later ones only join the waiting list, and Conclude
// answers them all.
void AsyncResolver::Submit(const std::string& address) {
  State& s = *state_;
  bool send = false;
  {
    std::lock_guard lock(s.mutex);
    if (!s.submitted.insert(address).second) return;
    ++s.outstanding;
    const std::string canonical = CanonicalAddress(address);
    // A text without a canonical form gets an empty name at once, so it still yields an answer to
    // collect.
    if (canonical.empty()) return s.Answer(address, "");
    if (auto k = s.known.find(canonical); k != s.known.end()) return s.Answer(address, k->second);
    if (s.cache) {
      if (const HostNameCache::Entry* entry = s.cache->Find(canonical, Now())) {
        s.known[canonical] = entry->name;
        return s.Answer(address, entry->name);
      }
    }
    auto [w, added] = s.waiting.try_emplace(canonical);
    w->second.push_back(address);
    if (added) {
      s.queue.push_back({canonical, Clock::now() + s.settings.timeout});
      send = true;
    }
  }
  if (send) s.Wake();
}

bool AsyncResolver::Ready() const { return state_->readyCount.load(std::memory_order_acquire) != 0; }

std::vector<HostAnswer> AsyncResolver::Collect() {
  State& s = *state_;
  std::vector<HostAnswer> out;
  std::lock_guard lock(s.mutex);
  out.swap(s.ready);
  s.readyCount.store(0, std::memory_order_release);
  s.outstanding -= out.size();
  return out;
}

size_t AsyncResolver::Outstanding() const {
  std::lock_guard lock(state_->mutex);
  return state_->outstanding;
}

// Returns at once if answers are ready and false if none came in time; it leaves them for Collect.
bool AsyncResolver::WaitForAnswers(std::chrono::milliseconds wait) {
  std::unique_lock lock(state_->mutex);
  return state_->answered.wait_for(lock, wait, [this] { return !state_->ready.empty(); });
}

AsyncResolver::Counts AsyncResolver::GetCounts() const {
  std::lock_guard lock(state_->mutex);
  return state_->counts;
}

namespace {

// Runs the given function inside Submit, on the caller's thread, once per distinct address.
class Immediate : public HostNameLookups {
 public:
  explicit Immediate(std::function<std::string(const std::string&)> resolve) : resolve_(std::move(resolve)) {}
  void Submit(const std::string& address) override {
    if (submitted_.insert(address).second) ready_.push_back(HostAnswer{address, resolve_(address)});
  }
  bool Ready() const override { return !ready_.empty(); }
  std::vector<HostAnswer> Collect() override { return std::exchange(ready_, {}); }
  // Nothing is ever in progress between calls, so only uncollected answers are outstanding, and
  // waiting could not bring more.
  size_t Outstanding() const override { return ready_.size(); }
  bool WaitForAnswers(std::chrono::milliseconds) override { return Ready(); }

 private:
  std::function<std::string(const std::string&)> resolve_;
  std::unordered_set<std::string> submitted_;
  std::vector<HostAnswer> ready_;
};

}  // namespace

std::unique_ptr<HostNameLookups> ImmediateLookups(std::function<std::string(const std::string&)> resolve) {
  return std::make_unique<Immediate>(std::move(resolve));
}

}  // namespace tervane
