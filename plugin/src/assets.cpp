// Lookup in the embedded page tree and the custom protocol handler.
#include "lumentide_plugin/assets.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "lumentide/base64.hpp"
#include "sha256.h"

namespace lumentide::plugin {
namespace {

// Both forward and back slashes count as separators.
constexpr bool is_separator(char c) { return c == '/' || c == '\\'; }

// Walks the components of a path, skipping empty ones.
class Components {
 public:
  explicit Components(std::string_view path) : rest_(path) {}

  // Next component, or empty when there is none left.
  std::string_view next() {
    // Leading separators are skipped, so "a//b/" yields "a", "b", then "". The empty result means
    // no components remain.
    std::size_t start = 0;
    while (start < rest_.size() && is_separator(rest_[start])) ++start;
    std::size_t end = start;
    while (end < rest_.size() && !is_separator(rest_[end])) ++end;
    std::string_view part = rest_.substr(start, end - start);
    rest_.remove_prefix(end);
    return part;
  }

 private:
  std::string_view rest_;
};

// A rooted path ("\x" or "/x") is never equal to a stored relative path.
bool same_path(std::string_view stored, std::string_view wanted) {
  const bool stored_rooted = !stored.empty() && is_separator(stored.front());
  const bool wanted_rooted = !wanted.empty() && is_separator(wanted.front());
  // Components are compared one by one, so "img//a.png" equals "img/a.png" and a trailing
  // separator is ignored. The comparison is case-sensitive.
  if (stored_rooted != wanted_rooted) return false;
  Components a(stored);
  Components b(wanted);
  for (;;) {
    std::string_view x = a.next();
    std::string_view y = b.next();
    if (x != y) return false;
    if (x.empty()) return true;
  }
}

constexpr std::string_view kNotFound = "Not found";

struct TypeRow {
  std::string_view extension;
  std::string_view type;
};

// The html row must stay first: serve_editor_asset compares against kTypes[0].type to decide
// whether to add the security policy.
constexpr std::array<TypeRow, 7> kTypes{{
    {"html", "text/html; charset=utf-8"},
    {"js", "text/javascript"},
    {"css", "text/css"},
    {"wasm", "application/wasm"},
    {"json", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
}};

// The policy of every page the tree serves: its own origin only, WebAssembly
// compiled from its own module, and no scripts inline but the page's own.
constexpr std::string_view kPolicyBefore = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
constexpr std::string_view kPolicyAfter =
    "; style-src 'self' 'unsafe-inline'; img-src 'self' blob: data:; font-src 'self' data:; "
    "connect-src 'self'; worker-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'";

// The contents of the page's inline scripts (script elements without "src").
std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  std::size_t at = 0;
  // The search resumes at each closing tag. A tag containing " src=" is skipped; for the rest, the
  // text between '>' and "</script>" is kept. A missing '>' or closing tag ends the scan.
  while ((at = html.find("<script", at)) != std::string_view::npos) {
    const std::size_t open_end = html.find('>', at);
    if (open_end == std::string_view::npos) break;
    const std::size_t close = html.find("</script>", open_end);
    if (close == std::string_view::npos) break;
    const std::string_view tag = html.substr(at, open_end - at);
    if (tag.find(" src=") == std::string_view::npos) scripts.push_back(html.substr(open_end + 1, close - open_end - 1));
    at = close;
  }
  return scripts;
}

std::string policy_for(std::string_view html) {
  std::string policy(kPolicyBefore);
  for (const std::string_view script : inline_scripts(html)) {
    // Each inline script is hashed with SHA-256 and base64-encoded into a 'sha256-…' source, added
    // to script-src in page order.
    const auto digest = sha256({reinterpret_cast<const std::uint8_t*>(script.data()), script.size()});
    policy += " 'sha256-" + encode_base64(digest) + "'";
  }
  policy += kPolicyAfter;
  return policy;
}

// Each page's policy, made once: the tree is static, and a response borrows
// its header texts.
std::string_view page_policy(const AssetFile& page) {
  static std::mutex lock;
  static std::map<const AssetFile*, std::unique_ptr<const std::string>> made;
  const std::lock_guard<std::mutex> guard(lock);
  // The cache is keyed by the file's address. unique_ptr keeps each string at a fixed address as
  // the map grows, so returned views stay valid. The mutex serializes concurrent first uses.
  std::unique_ptr<const std::string>& policy = made[&page];
  if (!policy) {
    policy = std::make_unique<const std::string>(
        policy_for({reinterpret_cast<const char*>(page.bytes.data()), page.bytes.size()}));
  }
  return *policy;
}

}  // namespace

std::string_view page_security_policy(const AssetFile& page) { return page_policy(page); }

const AssetEntry* find_asset_entry(const AssetDir& dir, std::string_view path) {
  // The search is depth-first and the first match wins: each entry's own path is tested before
  // descending into a directory.
  for (const AssetEntry& entry : dir.entries) {
    const std::string_view entry_path = entry.kind == AssetKind::Directory ? entry.dir->path : entry.file->path;
    if (same_path(entry_path, path)) return &entry;
    if (entry.kind == AssetKind::Directory) {
      if (const AssetEntry* found = find_asset_entry(*entry.dir, path)) return found;
    }
  }
  return nullptr;
}

std::string_view request_path(std::string_view uri) {
  std::string_view rest = uri;
  const std::size_t scheme_end = rest.find("://");
  if (scheme_end != std::string_view::npos && rest.find_first_of("/?") > scheme_end) {
    rest.remove_prefix(scheme_end + 3);
    const std::size_t path_start = rest.find_first_of("/?");
    rest = path_start == std::string_view::npos ? std::string_view{} : rest.substr(path_start);
  }
  const std::size_t query = rest.find('?');
  if (query != std::string_view::npos) rest = rest.substr(0, query);
  if (rest.empty() && scheme_end != std::string_view::npos) return "/";
  return rest;
}

std::string_view asset_content_type(std::string_view stored_path) {
  const std::size_t dot = stored_path.rfind('.');
  // The extension is compared case-sensitively after the last dot. With no dot, the whole path is
  // compared. Anything unknown is served as octet-stream.
  const std::string_view extension = dot == std::string_view::npos ? stored_path : stored_path.substr(dot + 1);
  for (const TypeRow& row : kTypes) {
    if (row.extension == extension) return row.type;
  }
  return "application/octet-stream";
}

HttpResponse serve_editor_asset(const HttpRequest& request, const AssetDir& root) {
  std::string_view path = request_path(request.uri);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) path = "index.html";

  const AssetEntry* entry = find_asset_entry(root, path);
  // Directories are answered like missing files: 404 with "Not found".
  if (entry == nullptr || entry->kind != AssetKind::File) {
    HttpResponse response;
    response.status = 404;
    response.body = {reinterpret_cast<const std::uint8_t*>(kNotFound.data()), kNotFound.size()};
    return response;
  }
  HttpResponse response;
  response.status = 200;
  const std::string_view type = asset_content_type(entry->file->path);
  response.headers.push_back({"Content-Type", type});
  if (type == kTypes[0].type) response.headers.push_back({"Content-Security-Policy", page_policy(*entry->file)});
  // The headers hold views into static texts and the cached policy, so nothing is allocated for
  // them.
  response.body = entry->file->bytes;
  return response;
}

HttpResponse serve_editor_asset(const HttpRequest& request) { return serve_editor_asset(request, editor_asset_root()); }

}  // namespace lumentide::plugin
