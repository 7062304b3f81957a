// A host's scan of the built lumentide.clap, from loading to unloading, and
// the first instance's creation in a freshly loaded library. Each iteration
// loads the library anew (nothing else keeps it loaded in this process).
// Run with --benchmark_repetitions=N for medians.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "lumentide_plugin/clap_abi.h"

namespace {

const void* CLAP_ABI no_extension(const clap_host_t*, const char*) { return nullptr; }
void CLAP_ABI no_request(const clap_host_t*) {}
const clap_host_t kHost = {CLAP_VERSION, nullptr,      "bench",    "",         "",
                           "1.0",        no_extension, no_request, no_request, no_request};

struct Loaded {
  void* library;
  const clap_plugin_entry_t* entry;
  const clap_plugin_factory_t* factory;
};

Loaded load() {
  void* library = ::dlopen(LUMENTIDE_CLAP_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", LUMENTIDE_CLAP_PATH, ::dlerror());
    std::abort();
  }
  const auto* entry = static_cast<const clap_plugin_entry_t*>(::dlsym(library, "clap_entry"));
  entry->init(LUMENTIDE_CLAP_PATH);
  const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  return {library, entry, factory};
}

void unload(const Loaded& loaded) {
  loaded.entry->deinit();
  ::dlclose(loaded.library);
}

// load, entry init, factory, create, init, destroy, deinit, unload.
void BM_FullScan(benchmark::State& state) {
  for (auto _ : state) {
    const Loaded loaded = load();
    const clap_plugin_t* plugin = loaded.factory->create_plugin(loaded.factory, &kHost, "app.lumentide.plugin");
    plugin->init(plugin);
    plugin->destroy(plugin);
    unload(loaded);
  }
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond);

// create_plugin and init of the first instance after the library was loaded.
void BM_FirstInstanceCreation(benchmark::State& state) {
  for (auto _ : state) {
    const Loaded loaded = load();
    const auto start = std::chrono::steady_clock::now();
    const clap_plugin_t* plugin = loaded.factory->create_plugin(loaded.factory, &kHost, "app.lumentide.plugin");
    plugin->init(plugin);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    plugin->destroy(plugin);
    unload(loaded);
  }
}
BENCHMARK(BM_FirstInstanceCreation)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
