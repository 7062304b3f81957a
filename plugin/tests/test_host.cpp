/*
 * Runs the plug-in library in-process under a small CLAP host. entry() loads the shared library
 * once, EntryScope brackets init and deinit and holds the factory, and Plugin creates instances
 * against a Host whose callbacks record log lines, rescans, dirty marks, timers and file
 * descriptors. EventList and OutputEvents lay out event lists in aligned storage, and Block wires
 * them with per-channel float buffers into one clap_process_t. OStream and IStream move bytes in
 * chunks with settable failures. Host::turn stands in for a main loop, and Plugin::process serves
 * requested main-thread callbacks after each block.
 */
#include "test_host.h"

#include <dirent.h>
#include <signal.h>
#include <dlfcn.h>
#include <unistd.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testhost {

namespace {
// A function-local static starts from the LUMENTIDE_CLAP_PATH macro on first use and can then be
// replaced through set_library_path.
std::string& library_path_slot() {
  static std::string path = LUMENTIDE_CLAP_PATH;
  return path;
}
}  // namespace

const std::string& library_path() { return library_path_slot(); }
// entry() opens the library only once, so a new path only picks the library if set before the
// first entry() call. Later it only changes the string EntryScope passes to init.
void set_library_path(std::string path) { library_path_slot() = std::move(path); }

const clap_plugin_entry_t& entry() {
  // The lambda runs once for the whole process. RTLD_NOW resolves every symbol at load, so
  // unresolved symbols fail here with dlerror's text. The handle is never closed.
  static const clap_plugin_entry_t* loaded = [] {
    void* lib = dlopen(library_path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      std::fprintf(stderr, "cannot load %s: %s\n", library_path().c_str(), dlerror());
      std::abort();
    }
    auto* e = static_cast<const clap_plugin_entry_t*>(dlsym(lib, "clap_entry"));
    if (e == nullptr) std::abort();
    return e;  // stays loaded for the whole run
  }();
  return *loaded;
}

// Each scope calls init on construction and deinit on destruction, so a scope opened inside
// another calls init a second time.
EntryScope::EntryScope() {
  entry().init(library_path().c_str());
  factory_ = static_cast<const clap_plugin_factory_t*>(entry().get_factory(CLAP_PLUGIN_FACTORY_ID));
}

EntryScope::~EntryScope() { entry().deinit(); }

// ---- Host ---------------------------------------------------------------

Host::Host() {
  // host_data is this Host, and the callback pointers are the static members below.
  host_ = clap_host_t{CLAP_VERSION, this,          "test host",     "lumentide tests", "",
                      "1.0",        get_extension, request_restart, request_process,   request_callback};
  // The extension tables are filled here once. get_extension decides on each call whether to hand
  // them out.
  log_ext_.log = log_message;
  params_ext_ = clap_host_params_t{rescan, clear, request_flush};
  state_ext_ = clap_host_state_t{mark_dirty};
  timer_ext_ = clap_host_timer_support_t{register_timer, unregister_timer};
  fd_ext_ = clap_host_posix_fd_support_t{register_fd, modify_fd, unregister_fd};
}

// Ids come from next_timer_, counting up and never reused. The first due time is one period from
// now. A null id pointer registers nothing.
bool CLAP_ABI Host::register_timer(const clap_host_t* host, uint32_t period_ms, clap_id* id) {
  Host& h = self(host);
  if (id == nullptr) return false;
  *id = h.next_timer_++;
  h.timers_.push_back({*id, period_ms, std::chrono::steady_clock::now() + std::chrono::milliseconds(period_ms)});
  return true;
}

bool CLAP_ABI Host::unregister_timer(const clap_host_t* host, clap_id id) {
  Host& h = self(host);
  for (auto it = h.timers_.begin(); it != h.timers_.end(); ++it) {
    if (it->id == id) {
      h.timers_.erase(it);
      return true;
    }
  }
  return false;
}

bool CLAP_ABI Host::register_fd(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags) {
  Host& h = self(host);
  for (const Fd& watched : h.fds_) {
    // A second registration of the same descriptor fails and keeps the first flags.
    if (watched.fd == fd) return false;  // registered twice
  }
  h.fds_.push_back({fd, flags});
  return true;
}

bool CLAP_ABI Host::modify_fd(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags) {
  for (Fd& watched : self(host).fds_) {
    if (watched.fd == fd) {
      watched.flags = flags;
      return true;
    }
  }
  return false;
}

bool CLAP_ABI Host::unregister_fd(const clap_host_t* host, int fd) {
  Host& h = self(host);
  for (auto it = h.fds_.begin(); it != h.fds_.end(); ++it) {
    if (it->fd == fd) {
      h.fds_.erase(it);
      return true;
    }
  }
  return false;
}

std::vector<Host::Timer> Host::timers() const { return timers_; }

// Waits until wait runs out or the earliest timer is due, whichever is sooner, polling the
// registered descriptors meanwhile. It then calls the plug-in for each ready descriptor and each
// due timer, timing every call into longest_call. It returns how many calls it made. With wait at
// 100 ms and a timer due in 20 ms, poll times out after about 20 ms.
int Host::turn(const clap_plugin_t* plugin, std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  const auto now = Clock::now();
  auto until = now + wait;
  for (const Timer& timer : timers_) until = std::min(until, timer.due);
  std::vector<pollfd> watch;
  for (const Fd& fd : fds_) {
    short events = 0;
    if ((fd.flags & CLAP_POSIX_FD_READ) != 0) events |= POLLIN;
    if ((fd.flags & CLAP_POSIX_FD_WRITE) != 0) events |= POLLOUT;
    watch.push_back({fd.fd, events, 0});
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
  ::poll(watch.data(), watch.size(), static_cast<int>(std::max<std::int64_t>(0, left.count())));

  int calls = 0;
  const auto timed = [&](auto&& call) {
    const auto start = Clock::now();
    call();
    longest_call = std::max<std::chrono::nanoseconds>(longest_call, Clock::now() - start);
    ++calls;
  };
  const auto* fd_support =
      static_cast<const clap_plugin_posix_fd_support_t*>(plugin->get_extension(plugin, CLAP_EXT_POSIX_FD_SUPPORT));
  for (const pollfd& ready : watch) {
    // Descriptors with no events, or a plug-in without fd support, get no call.
    if (ready.revents == 0 || fd_support == nullptr) continue;
    // Still watched? An earlier call may have changed the set.
    bool watched = false;
    // A descriptor unregistered by an earlier on_fd in this turn is skipped.
    for (const Fd& fd : fds_) watched = watched || fd.fd == ready.fd;
    if (!watched) continue;
    clap_posix_fd_flags_t flags = 0;
    // A hang-up is reported as readable, so the plug-in finds end of file by reading.
    if ((ready.revents & (POLLIN | POLLHUP)) != 0) flags |= CLAP_POSIX_FD_READ;
    if ((ready.revents & POLLOUT) != 0) flags |= CLAP_POSIX_FD_WRITE;
    if ((ready.revents & (POLLERR | POLLNVAL)) != 0) flags |= CLAP_POSIX_FD_ERROR;
    timed([&] { fd_support->on_fd(plugin, ready.fd, flags); });
  }
  const auto* timer_support =
      static_cast<const clap_plugin_timer_support_t*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
  const auto fired = Clock::now();
  // Loops over a copy, because on_timer may register or unregister timers and so change timers_.
  for (const Timer& timer : std::vector<Timer>(timers_)) {
    if (timer.due > fired || timer_support == nullptr) continue;
    for (Timer& kept : timers_) {
      // The next due time counts from this firing, not from the old due time, so a late turn fires
      // a timer once rather than catching up. A period of 0 is treated as 1 ms.
      if (kept.id == timer.id) kept.due = fired + std::chrono::milliseconds(std::max<uint32_t>(kept.period_ms, 1));
    }
    timed([&] { timer_support->on_timer(plugin, timer.id); });
  }
  return calls;
}

// Fires every registered timer once, due or not, without rescheduling any, over a copy of the
// list.
void Host::fire_timers(const clap_plugin_t* plugin) {
  const auto* support =
      static_cast<const clap_plugin_timer_support_t*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
  if (support == nullptr) return;
  for (const Timer& timer : std::vector<Timer>(timers_)) support->on_timer(plugin, timer.id);
}

const void* CLAP_ABI Host::get_extension(const clap_host_t* host, const char* id) {
  Host& h = self(host);
  // Each extension is offered only while its offer_ flag is set, so tests can hide one from the
  // plug-in.
  if (std::strcmp(id, CLAP_EXT_LOG) == 0 && h.offer_log) return &h.log_ext_;
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0 && h.offer_params) return &h.params_ext_;
  if (std::strcmp(id, CLAP_EXT_STATE) == 0 && h.offer_state) return &h.state_ext_;
  if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0 && h.offer_timers) return &h.timer_ext_;
  if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0 && h.offer_fds) return &h.fd_ext_;
  return nullptr;
}

void CLAP_ABI Host::request_process(const clap_host_t* host) { ++self(host).process_requests; }
void CLAP_ABI Host::request_callback(const clap_host_t* host) { ++self(host).callback_requests; }
void CLAP_ABI Host::request_flush(const clap_host_t* host) { ++self(host).flush_requests; }
void CLAP_ABI Host::mark_dirty(const clap_host_t* host) {
  Host& h = self(host);
  // Flags any call made off main_thread_, so tests can check which thread marks the state dirty.
  if (std::this_thread::get_id() != h.main_thread_) h.dirty_off_main_thread = true;
  ++h.dirty_marks;
}

void CLAP_ABI Host::rescan(const clap_host_t* host, clap_param_rescan_flags flags) {
  ++self(host).rescans;
  self(host).last_rescan_flags = flags;
}

void CLAP_ABI Host::log_message(const clap_host_t* host, clap_log_severity s, const char* m) {
  Host& h = self(host);
  // The mutex guards lines_, since log calls may come from any thread.
  std::lock_guard<std::mutex> guard(h.mutex_);
  h.lines_.push_back({s, m});
}

std::vector<LogLine> Host::log() const {
  std::lock_guard<std::mutex> guard(mutex_);
  // Returns a copy taken under the lock, so readers never see the vector while it grows.
  return lines_;
}

std::vector<std::string> Host::log_texts() const {
  std::vector<std::string> texts;
  for (const auto& line : log()) texts.push_back(line.text);
  return texts;
}

void Host::clear_log() {
  std::lock_guard<std::mutex> guard(mutex_);
  lines_.clear();
}

// ---- events ---------------------------------------------------------------

EventList::EventList() : list_{this, size_of, get} { storage_.resize(4096); }

// raw reserves the aligned slot and writes the header. The whole event is then copied over that
// slot.
template <class T>
void EventList::push(const T& event) {
  raw(event.header, sizeof(T));
  std::memcpy(reinterpret_cast<char*>(storage_.data()) + offsets_.back(), &event, sizeof(T));
}

void EventList::raw(const clap_event_header_t& header, std::size_t total_size) {
  // Each slot is rounded up to a multiple of max_align_t's alignment. With alignment 16, a 40-byte
  // event takes 48 bytes and the next event starts aligned.
  const std::size_t align = alignof(std::max_align_t);
  // A declared size below the header, such as 8, still reserves room for the full header.
  const std::size_t size = std::max(total_size, sizeof header);
  const std::size_t room = (size + align - 1) / align * align;
  // Capacity is storage_.size() * align bytes, from the 4096 elements set in the constructor. A
  // full list throws rather than writing past the storage.
  if ((used_ + room) > storage_.size() * align) throw std::length_error("event list full");
  char* at = reinterpret_cast<char*>(storage_.data()) + used_;
  // The slot is zeroed first, so padding and any bytes past the header of a raw event read as
  // zeros.
  std::memset(at, 0, room);
  std::memcpy(at, &header, sizeof header);
  offsets_.push_back(used_);
  used_ += room;
}

// Only the bookkeeping is reset, and the storage is kept for reuse. The hole is cleared too.
void EventList::clear() {
  offsets_.clear();
  used_ = 0;
  hole_ = 0;
}

void EventList::note_on(uint32_t time, int16_t key, double velocity) {
  clap_event_note_t e{};
  e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
  // -1 is the CLAP wildcard for an unspecified note id. The parameter event below uses it also for
  // port, channel and key.
  e.note_id = -1;
  e.port_index = 0;
  e.channel = 0;
  e.key = key;
  e.velocity = velocity;
  push(e);
}

void EventList::note_off(uint32_t time, int16_t key) {
  clap_event_note_t e{};
  e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_OFF, 0};
  e.note_id = -1;
  e.key = key;
  push(e);
}

void EventList::param(uint32_t time, clap_id id, double value) {
  clap_event_param_value_t e{};
  e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  e.param_id = id;
  e.note_id = -1;
  e.port_index = -1;
  e.channel = -1;
  e.key = -1;
  e.value = value;
  push(e);
}

void EventList::midi(uint32_t time, uint8_t status, uint8_t d1, uint8_t d2) {
  clap_event_midi_t e{};
  e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
  e.data[0] = status;
  e.data[1] = d1;
  e.data[2] = d2;
  push(e);
}

uint32_t CLAP_ABI EventList::size_of(const clap_input_events_t* list) {
  return static_cast<const EventList*>(list->ctx)->size();
}

const clap_event_header_t* CLAP_ABI EventList::get(const clap_input_events_t* list, uint32_t i) {
  const auto* self = static_cast<const EventList*>(list->ctx);
  // Indices past the end read as null. So do indices at or after the hole. hole_ 0 means no hole,
  // so a hole cannot start at index 0.
  if (i >= self->offsets_.size()) return nullptr;
  if (self->hole_ != 0 && i >= self->hole_) return nullptr;
  return reinterpret_cast<const clap_event_header_t*>(reinterpret_cast<const char*>(self->storage_.data()) +
                                                      self->offsets_[i]);
}

OutputEvents::OutputEvents() : list_{this, try_push} {}

// Every call is counted, refused ones too. With refuse set all pushes fail. Otherwise every event
// is accepted, but only parameter-value events of exactly their struct size are kept.
bool CLAP_ABI OutputEvents::try_push(const clap_output_events_t* list, const clap_event_header_t* e) {
  auto* self = static_cast<OutputEvents*>(list->ctx);
  ++self->pushes;
  if (self->refuse) return false;
  if (e->type == CLAP_EVENT_PARAM_VALUE && e->size == sizeof(clap_event_param_value_t)) {
    clap_event_param_value_t copy;
    std::memcpy(&copy, e, sizeof copy);
    self->params.push_back(copy);
  }
  return true;
}

// ---- audio ------------------------------------------------------------------

Block::Block(uint32_t frames, uint32_t channels) : samples_(channels, std::vector<float>(frames, 0.0f)) {
  // Pointers into each channel's vector. samples_ is never resized after this, so they stay valid
  // for the block's life.
  for (auto& s : samples_) pointers_.push_back(s.data());
  output_.data32 = pointers_.data();
  output_.data64 = nullptr;
  output_.channel_count = channels;
  // A steady_time of -1 tells the plug-in no steady time is available.
  process_.steady_time = -1;
  process_.frames_count = frames;
  process_.transport = nullptr;
  process_.audio_inputs = nullptr;
  process_.audio_inputs_count = 0;
  process_.audio_outputs = &output_;
  process_.audio_outputs_count = 1;
  // The block's own event lists are wired in, so tests add events to block.events and read
  // block.out.
  process_.in_events = events.clap();
  process_.out_events = out.clap();
}

void Block::fill(float value) {
  for (auto& s : samples_) std::fill(s.begin(), s.end(), value);
}

// ---- streams ------------------------------------------------------------------

OStream::OStream(std::size_t chunk) : stream_{this, write}, chunk_(chunk) {}

// Each call is counted. fail_with takes precedence over stall. Otherwise at most chunk_ bytes are
// taken, so a chunk of 1 makes every write accept one byte.
int64_t CLAP_ABI OStream::write(const clap_ostream_t* s, const void* buffer, uint64_t size) {
  auto* self = static_cast<OStream*>(s->ctx);
  ++self->writes;
  if (self->fail_with != 0) return self->fail_with;
  if (self->stall) return 0;
  const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(size, self->chunk_));
  self->bytes.append(static_cast<const char*>(buffer), n);
  return static_cast<int64_t>(n);
}

IStream::IStream(std::string data, std::size_t chunk) : stream_{this, read}, data_(std::move(data)), chunk_(chunk) {}

// Reads fail once pos_ has reached fail_after, and a read at the end of the data returns 0.
// Otherwise a read returns the smallest of chunk_, the bytes left and the size asked.
int64_t CLAP_ABI IStream::read(const clap_istream_t* s, void* buffer, uint64_t size) {
  auto* self = static_cast<IStream*>(s->ctx);
  ++self->reads;
  if (self->fail_with != 0 && self->pos_ >= self->fail_after) return self->fail_with;
  std::size_t n = std::min<std::size_t>(self->data_.size() - self->pos_, self->chunk_);
  n = static_cast<std::size_t>(std::min<uint64_t>(n, size));
  std::memcpy(buffer, self->data_.data() + self->pos_, n);
  self->pos_ += n;
  return static_cast<int64_t>(n);
}

// ---- plug-in ----------------------------------------------------------------------

Plugin::Plugin(const EntryScope& scope, Host& host, bool init)
    : plugin_(scope.factory()->create_plugin(scope.factory(), host.clap(), "app.lumentide.plugin")), host_(&host) {
  // Both failures throw, so a Plugin object always holds a created instance.
  if (plugin_ == nullptr) throw std::runtime_error("create_plugin failed");
  if (init && !plugin_->init(plugin_)) throw std::runtime_error("init failed");
}

Plugin::~Plugin() { destroy(); }

// plugin_ is nulled after destroy, so a second call, such as the destructor after an explicit
// destroy, does nothing.
void Plugin::destroy() {
  if (plugin_ != nullptr) plugin_->destroy(plugin_);
  plugin_ = nullptr;
}

const clap_plugin_params_t* Plugin::params() const {
  return static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
}
const clap_plugin_state_t* Plugin::state() const {
  return static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
}
const clap_plugin_audio_ports_t* Plugin::audio_ports() const {
  return static_cast<const clap_plugin_audio_ports_t*>(plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
}
const clap_plugin_note_ports_t* Plugin::note_ports() const {
  return static_cast<const clap_plugin_note_ports_t*>(plugin_->get_extension(plugin_, CLAP_EXT_NOTE_PORTS));
}

// Activates with the given rate, a minimum of 1 frame and the given maximum per block.
bool Plugin::activate(double rate, uint32_t max_frames) { return plugin_->activate(plugin_, rate, 1, max_frames); }

clap_process_status Plugin::process(Block& block) {
  const clap_process_status status = plugin_->process(plugin_, &block.process());
  // After each block, the main-thread callbacks the plug-in asked for are run, as a host main loop
  // would.
  serve_callbacks();
  return status;
}

void Plugin::serve_callbacks() {
  // callbacks_served_ trails the host's request count, so each request gets one on_main_thread
  // call. Requests made during those calls are served in the same loop.
  while (callbacks_served_ < host_->callback_requests.load()) {
    ++callbacks_served_;
    plugin_->on_main_thread(plugin_);
  }
}

double Plugin::value(clap_id id) const {
  // v starts as NaN, so if get_value leaves it unwritten, such as for an unknown id, the result is
  // NaN.
  double v = std::nan("");
  params()->get_value(plugin_, id, &v);
  return v;
}

std::string Plugin::save() const {
  OStream stream;
  // A failed save throws, so callers can use the returned bytes without a check.
  if (!state()->save(plugin_, stream.clap())) throw std::runtime_error("save failed");
  return stream.bytes;
}

bool Plugin::load(const std::string& bytes) const {
  IStream stream(bytes);
  return state()->load(plugin_, stream.clap());
}

const clap_plugin_gui_t* gui_of(const clap_plugin_t* plugin) {
  return static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
}

// Scans /proc for processes whose parent is this process, mapping each pid to the one-letter state
// field of its stat line.
std::map<int, char> child_processes() {
  std::map<int, char> children;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return children;
  const int self = static_cast<int>(::getpid());
  while (const dirent* entry = ::readdir(proc)) {
    // Non-numeric entries such as "self" give 0 from atoi and are skipped.
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold spaces and parentheses.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    // Everything after the last ')' starts with the state and the parent pid. For "12 (a) b) S 34
    // ...", rest is " S 34 ..." and parent is 34.
    std::istringstream rest(line.substr(close + 1));
    char state = '?';
    int parent = 0;
    rest >> state >> parent;
    if (parent == self) children[pid] = state;
  }
  ::closedir(proc);
  return children;
}

// The process is stopped for the object's whole lifetime and continued when it is destroyed.
StoppedProcess::StoppedProcess(int pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }

StoppedProcess::~StoppedProcess() { ::kill(pid_, SIGCONT); }

// The largest absolute sample over [from, to), with to clipped to the size; an empty range gives
// 0.
float peak(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  float p = 0.0f;
  to = std::min(to, samples.size());
  for (std::size_t i = from; i < to; ++i) p = std::max(p, std::fabs(samples[i]));
  return p;
}

}  // namespace testhost
