// The editor platform in use: the build's own (its platform folder), or one a
// test or tool put in its place.
#include "lumentide_plugin/editor_platform.h"

#include "lumentide_plugin/native_platform.h"

namespace lumentide::plugin {
namespace {

// Main thread only, like every gui call.
std::shared_ptr<const EditorPlatform>& current_platform() {
  static std::shared_ptr<const EditorPlatform> platform;
  return platform;
}

}  // namespace

std::shared_ptr<const EditorPlatform> editor_platform() {
  const auto& platform = current_platform();
  return platform ? platform : builtin_editor_platform();
}

void set_editor_platform(std::shared_ptr<const EditorPlatform> platform) { current_platform() = std::move(platform); }

}  // namespace lumentide::plugin
