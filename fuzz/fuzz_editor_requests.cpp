// The editor host's readers of page input: custom-protocol addresses, reply
// scripts around message texts, and file names in the system's encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lumencore/utf8.hpp"
#include "lumentide_plugin/assets.h"
#include "lumentide_plugin/editor.h"
#include "lumentide_plugin/picked_files.h"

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

  if (!lumencore::is_valid_utf8(utf8_lossy(text))) std::abort();
  return 0;
}
