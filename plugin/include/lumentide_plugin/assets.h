#pragma once
// The editor page compiled into the library, and the custom protocol that serves it.
#include <cstdint>
#include <span>
#include <string_view>

#include "lumentide_plugin/http.h"

namespace lumentide::plugin {

struct AssetDir;

struct AssetFile {
  std::string_view path;  // full path from the root, "/" between components
  std::span<const std::uint8_t> bytes;
};

enum class AssetKind : std::uint8_t { Directory = 0, File = 1 };

// A tagged entry: `dir` is set for Directory, `file` for File.
struct AssetEntry {
  AssetKind kind;
  const AssetDir* dir;
  const AssetFile* file;
};

// Entries are sorted by path in byte order.
struct AssetDir {
  std::string_view path;
  std::span<const AssetEntry> entries;
};

// The root of the embedded page build (generated at build time).
const AssetDir& editor_asset_root();

// Compares paths component by component ("/" and "\" both separate; repeated
// and trailing separators do not count; case counts). First match depth first.
const AssetEntry* find_asset_entry(const AssetDir& dir, std::string_view path);

// The path part of a request address: text before any "?", "/" when empty.
std::string_view request_path(std::string_view uri);

// Content type for a stored file path, from the text after its last ".".
std::string_view asset_content_type(std::string_view stored_path);

// The Content-Security-Policy an HTML page of the tree is served with: its
// own origin only, WebAssembly from its own module, its own inline scripts
// (by their SHA-256) and no others.
std::string_view page_security_policy(const AssetFile& page);

// Serves one request on the custom protocol from `root` (HTML pages with
// their Content-Security-Policy).
HttpResponse serve_editor_asset(const HttpRequest& request, const AssetDir& root);
HttpResponse serve_editor_asset(const HttpRequest& request);

}  // namespace lumentide::plugin
