#pragma once
// Request and response records of the web view's custom protocol.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumentide::plugin {

struct HttpRequest {
  std::string method = "GET";
  std::string uri;  // full address or bare path, with query
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

struct HttpHeader {
  std::string_view name;
  std::string_view value;
};

// A response borrows its header texts and body from static data of the library.
struct HttpResponse {
  int status = 200;
  std::vector<HttpHeader> headers;
  std::span<const std::uint8_t> body;
};

}  // namespace lumentide::plugin
