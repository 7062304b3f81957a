// The editor host's readers of page input: custom-protocol addresses, reply
// scripts around message texts, and file names in the system's encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lumentide_plugin/assets.h"
#include "lumentide_plugin/editor.h"
#include "lumentide_plugin/picked_files.h"

namespace {

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t n = b < 0x80 ? 1 : b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumentide::plugin;
  const std::string text(reinterpret_cast<const char*>(data), size);

  HttpRequest request;
  request.uri = text;
  const HttpResponse response = serve_editor_asset(request);
  if (response.status != 200 && response.status != 404) std::abort();
  if (response.status == 404 && !response.headers.empty()) std::abort();

  const std::string script = reply_script(text);
  if (script.find("\xE2\x80\xA8") != std::string::npos || script.find("\xE2\x80\xA9") != std::string::npos) {
    std::abort();
  }

  if (!valid_utf8(utf8_lossy(text))) std::abort();
  return 0;
}
