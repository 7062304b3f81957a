// The library as a host's scanner sees it: what it links, what loading it
// starts, and many load-scan-unload cycles in one process. Runs in a process
// of its own, which never keeps the library loaded between cycles (it uses
// the test host's streams only, never its loaded entry).
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "lumentide_plugin/clap_abi.h"
#include "test_host.h"

namespace {

// Threads of this process now.
int thread_count() {
  int count = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
    ::closedir(tasks);
  }
  return count;
}

bool library_mapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("lumentide.clap") != std::string::npos) return true;
  }
  return false;
}

std::string command_output(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> chunk;
    while (const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), got);
    ::pclose(pipe);
  }
  return output;
}

const void* CLAP_ABI no_extension(const clap_host_t*, const char*) { return nullptr; }
void CLAP_ABI no_request(const clap_host_t*) {}
const clap_host_t kHost = {CLAP_VERSION, nullptr,      "scanner",  "",         "",
                           "1.0",        no_extension, no_request, no_request, no_request};

// Saves the instance's state and loads it back, which prepares its table anew.
bool reload_state(const clap_plugin_t* plugin) {
  const auto* state = static_cast<const clap_plugin_state_t*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
  if (state == nullptr) return false;
  testhost::OStream out;
  if (!state->save(plugin, out.clap())) return false;
  testhost::IStream in(out.bytes);
  return state->load(plugin, in.clap());
}

// What a host's scan does: load, entry init, factory, create and init an
// instance, destroy it, deinit, unload; with `with_state`, the instance also
// saves and loads its state, as when a project opens. False when a step failed.
bool scan_once(bool with_state = false) {
  void* library = ::dlopen(LUMENTIDE_CLAP_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  const auto* entry = static_cast<const clap_plugin_entry_t*>(::dlsym(library, "clap_entry"));
  bool ok = entry != nullptr && entry->init(LUMENTIDE_CLAP_PATH);
  if (ok) {
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    const clap_plugin_t* plugin =
        factory != nullptr ? factory->create_plugin(factory, &kHost, "app.lumentide.plugin") : nullptr;
    ok = plugin != nullptr && plugin->init(plugin) && (!with_state || reload_state(plugin));
    if (plugin != nullptr) plugin->destroy(plugin);
    entry->deinit();
  }
  ::dlclose(library);
  return ok;
}

TEST(LibraryLoad, LinksNothingOfTheEditorsLibraries) {
  const std::string dynamic = command_output("readelf -d '" LUMENTIDE_CLAP_PATH "'");
  ASSERT_NE(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
  const std::regex editor_library("NEEDED.*lib(gtk|gdk|webkit|javascriptcore|gst|glib|gobject|gio|soup)",
                                  std::regex::icase);
  EXPECT_FALSE(std::regex_search(dynamic, editor_library)) << dynamic;
}

#ifdef LUMENTIDE_PROBE_CLAP_PATH
bool file_holds(const char* path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !bytes.empty() && bytes.find(text) != std::string::npos;
}

TEST(LibraryLoad, TheShippedEditorProgramHasNoTestProbe) {
  // The tests' build of the editor's program answers the variable; the one
  // compiled into the shipped library has no trace of it.
  EXPECT_TRUE(file_holds(LUMENTIDE_PROBE_CLAP_PATH, "LUMENTIDE_EDITOR_PROBE"));
  EXPECT_FALSE(file_holds(LUMENTIDE_CLAP_PATH, "LUMENTIDE_EDITOR_PROBE"));
}
#endif

TEST(LibraryLoad, LoadingAndScanningStartNoThread) {
  const int before = thread_count();
  void* library = ::dlopen(LUMENTIDE_CLAP_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  EXPECT_EQ(thread_count(), before);
  ::dlclose(library);
  ASSERT_TRUE(scan_once());
  EXPECT_EQ(thread_count(), before);
}

TEST(LibraryLoad, TwoHundredScansInOneProcess) {
  const int threads = thread_count();
  for (int cycle = 0; cycle < 200; ++cycle) {
    // Every other cycle loads a state too, which runs the table preparation
    // (and its transforms) on this thread.
    ASSERT_TRUE(scan_once(cycle % 2 == 1)) << cycle;
    // Unloaded for real each time (nothing pins it), and nothing of it runs on.
    ASSERT_FALSE(library_mapped()) << cycle;
    ASSERT_EQ(thread_count(), threads) << cycle;
    // A stray thread of the library would wake in unmapped code now.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace
