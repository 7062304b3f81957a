/*
 * Publishes the library's CLAP entry points. entry_init and entry_deinit keep a per-process count
 * of init calls under a mutex. entry_get_factory hands out the constant factory records only while
 * that count is above zero. The plugin factory offers one descriptor and builds instances through
 * create_plugin_instance. The AUv2 info factory fills the type and subtype codes for index 0. A
 * host must call init before get_factory, and each deinit balances one init.
 */
#include "lumentide_plugin/entry.h"

#include "lumentide_plugin/clap_layer.h"
#include "lumentide_plugin/instance.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>

namespace lumentide::plugin {
namespace {

// CLAP feature lists end with a null entry, which is how a host finds the end of the array.
const char* const kFeatures[] = {"instrument", "synthesizer", "stereo", nullptr};

// The records handed to hosts are constant data of the library, so that no
// pointer a host keeps (factory, descriptor, texts) can dangle after deinit;
// the holder below only decides whether get_factory answers them.
const clap_plugin_descriptor_t kDescriptor = {
    kClapVersion,
    kPluginId,
    "Lumentide",
    "Kestrelwick",
    "https://lumentide.app",
    "",
    "",
    "1.0.0",
    "",
    const_cast<const char**>(kFeatures),
};

// Both factory ids are matched with same_id in entry_get_factory; any other id gets nullptr.
constexpr std::string_view kPluginFactoryId = "clap.plugin-factory";
constexpr std::string_view kAuv2FactoryId = "clap.plugin-factory-info-as-auv2.draft0";

// Declared ahead so that kPluginFactory and kAuv2Factory below can take their addresses before the
// definitions.
uint32_t CLAP_ABI factory_plugin_count(const clap_plugin_factory_t* factory) noexcept;
const clap_plugin_descriptor_t* CLAP_ABI factory_descriptor(const clap_plugin_factory_t* factory,
                                                            uint32_t index) noexcept;
const clap_plugin_t* CLAP_ABI factory_create(const clap_plugin_factory_t* factory, const clap_host_t* host,
                                             const char* plugin_id) noexcept;
bool CLAP_ABI auv2_info(const clap_plugin_factory_as_auv2_t* factory, uint32_t index,
                        clap_plugin_info_as_auv2_t* info) noexcept;

const clap_plugin_factory_t kPluginFactory = {
    factory_plugin_count,
    factory_descriptor,
    factory_create,
};

const clap_plugin_factory_as_auv2_t kAuv2Factory = {
    "Kwck",
    "Kestrelwick",
    auv2_info,
};

// Each code is four characters plus a terminator, copied as a whole into the host's record by
// auv2_info.
constexpr clap_plugin_info_as_auv2_t kAuv2Info = {{'a', 'u', 'm', 'u', '\0'}, {'L', 'm', 'T', 'd', '\0'}};

// One per process: whether the entry is built, and how many init calls it has
// seen since then. Guarded by `lock`.
struct EntryHolder {
  std::mutex lock;
  bool built = false;
  uint64_t init_count = 0;
};

// A function-local static is built on first use with thread-safe initialisation, so init, deinit
// and get_factory share one holder whatever order they come in.
EntryHolder& holder() noexcept {
  static EntryHolder instance;
  return instance;
}

const char* const kNullFactoryText = "Plugin factory method was called with null clap_plugin_factory pointer";

// Every factory callback refuses a null factory with a log line. The count is fixed at 1 to match
// the single descriptor at index 0.
uint32_t CLAP_ABI factory_plugin_count(const clap_plugin_factory_t* factory) noexcept {
  if (factory == nullptr) {
    log_factory_error(kNullFactoryText);
    return 0;
  }
  return 1;
}

const clap_plugin_descriptor_t* CLAP_ABI factory_descriptor(const clap_plugin_factory_t* factory,
                                                            uint32_t index) noexcept {
  if (factory == nullptr) {
    log_factory_error(kNullFactoryText);
    return nullptr;
  }
  // Only index 0 names a descriptor; index 1 or above gives nullptr without a log line.
  return index == 0 ? &kDescriptor : nullptr;
}

const clap_plugin_t* CLAP_ABI factory_create(const clap_plugin_factory_t* factory, const clap_host_t* host,
                                             const char* plugin_id) noexcept {
  if (factory == nullptr) {
    log_factory_error(kNullFactoryText);
    return nullptr;
  }
  if (host == nullptr) {
    log_factory_error("Plugin factory method was called with null clap_host pointer");
    return nullptr;
  }
  if (plugin_id == nullptr) {
    log_factory_error("Plugin factory method was called with null plugin_id pointer");
    return nullptr;
  }
  // An unknown plugin id returns nullptr quietly, unlike the null arguments above.
  if (!same_id(plugin_id, kPluginId)) return nullptr;
  // The callback is noexcept, so an exception escaping creation would terminate the process; it is
  // turned into a logged nullptr instead.
  try {
    return create_plugin_instance(host, &kDescriptor);
  } catch (...) {
    log_factory_error("Plugin factory panicked");
    return nullptr;
  }
}

bool CLAP_ABI auv2_info(const clap_plugin_factory_as_auv2_t* factory, uint32_t index,
                        clap_plugin_info_as_auv2_t* info) noexcept {
  // On a refused call the host's record is left untouched.
  if (factory == nullptr || index != 0 || info == nullptr) return false;
  std::memcpy(info->au_type, kAuv2Info.au_type, sizeof info->au_type);
  std::memcpy(info->au_subt, kAuv2Info.au_subt, sizeof info->au_subt);
  return true;
}

}  // namespace

const clap_plugin_descriptor_t& plugin_descriptor() noexcept { return kDescriptor; }

// The first call sets built and a count of 1, and each later call adds one. For example, init,
// init, deinit leaves the count at 1, so the factories are still served. It never fails.
bool entry_init(const char* /*plugin_path*/) noexcept {
  EntryHolder& h = holder();
  std::lock_guard<std::mutex> guard(h.lock);
  if (h.built) {
    ++h.init_count;
    return true;
  }
  h.built = true;
  h.init_count = 1;
  return true;
}

// A deinit with no matching init does nothing. Only the deinit that brings the count from 1 clears
// built.
void entry_deinit() noexcept {
  EntryHolder& h = holder();
  std::lock_guard<std::mutex> guard(h.lock);
  if (!h.built) return;
  if (h.init_count > 1) {
    --h.init_count;
    return;
  }
  h.built = false;
  h.init_count = 0;
}

// A null id is refused before the lock is taken. Outside an init/deinit span every id gets
// nullptr.
const void* entry_get_factory(const char* factory_id) noexcept {
  if (factory_id == nullptr) return nullptr;
  EntryHolder& h = holder();
  std::lock_guard<std::mutex> guard(h.lock);
  if (!h.built) return nullptr;
  if (same_id(factory_id, kPluginFactoryId)) return &kPluginFactory;
  if (same_id(factory_id, kAuv2FactoryId)) return &kAuv2Factory;
  return nullptr;
}

}  // namespace lumentide::plugin
