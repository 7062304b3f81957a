// The embedded page tree, its lookup and the custom protocol handler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "lumentide_plugin/assets.h"

namespace lumentide::plugin {
namespace {

namespace fs = std::filesystem;

// This copies the response body's bytes into a string, so it can be compared with the text the
// test expects.
std::string body_text(const HttpResponse& response) { return std::string(response.body.begin(), response.body.end()); }

std::string header(const HttpResponse& response, std::string_view name) {
  for (const HttpHeader& h : response.headers) {
    if (h.name == name) return std::string(h.value);
  }
  return "<none>";
}

// Only the request's uri is set before it is handed to serve_editor_asset.
HttpResponse get(std::string uri, const AssetDir& root) {
  HttpRequest request;
  request.uri = std::move(uri);
  return serve_editor_asset(request, root);
}

// A small tree written by hand: index.html, assets/{X.JS, app-1.js, x.js, sub/deep.css}.
constexpr std::uint8_t kIndex[] = {'<', 'p', '>'};
constexpr std::uint8_t kApp[] = {'a', 'p', 'p'};
constexpr std::uint8_t kUpper[] = {'U'};
constexpr std::uint8_t kLower[] = {'l'};
constexpr std::uint8_t kDeep[] = {'d'};
// Paths are full paths from the root. kEmptyFile has an empty byte span.
constexpr AssetFile kIndexFile{"index.html", {kIndex, 3}};
constexpr AssetFile kUpperFile{"assets/X.JS", {kUpper, 1}};
constexpr AssetFile kAppFile{"assets/app-1.js", {kApp, 3}};
constexpr AssetFile kDeepFile{"assets/sub/deep.css", {kDeep, 1}};
constexpr AssetFile kLowerFile{"assets/x.js", {kLower, 1}};
constexpr AssetFile kEmptyFile{"empty", {}};
// Each entry sets only the pointer its kind calls for, and leaves the other null.
constexpr AssetEntry kSubEntries[] = {{AssetKind::File, nullptr, &kDeepFile}};
constexpr AssetDir kSub{"assets/sub", {kSubEntries, 1}};
// Entries are in byte order: upper case sorts before lower case, so "assets/X.JS" comes first and
// "assets/x.js" last, with "assets/sub" in between.
constexpr AssetEntry kAssetEntries[] = {{AssetKind::File, nullptr, &kUpperFile},
                                        {AssetKind::File, nullptr, &kAppFile},
                                        {AssetKind::Directory, &kSub, nullptr},
                                        {AssetKind::File, nullptr, &kLowerFile}};
constexpr AssetDir kAssets{"assets", {kAssetEntries, 4}};
// The root's order is "assets", "empty", "index.html". Its own path is the empty string.
constexpr AssetEntry kRootEntries[] = {{AssetKind::Directory, &kAssets, nullptr},
                                       {AssetKind::File, nullptr, &kEmptyFile},
                                       {AssetKind::File, nullptr, &kIndexFile}};
constexpr AssetDir kRoot{"", {kRootEntries, 3}};

TEST(EditorAssets, RequestPathsTable) {
  struct Case {
    const char* uri;
    int status;
    const char* body;
    const char* type;
  };
  // Empty paths, bare slashes, query strings and a scheme with host all reach index.html. Doubled
  // slashes, a backslash between segments and a trailing slash after a file are all accepted. Path
  // case matters, and an upper-case extension gets the octet-stream type. Directories, percent
  // escapes, a leading backslash and ".." all get 404.
  const Case cases[] = {
      {"", 200, "<p>", "text/html; charset=utf-8"},
      {"/", 200, "<p>", "text/html; charset=utf-8"},
      {"//", 200, "<p>", "text/html; charset=utf-8"},
      {"/index.html?x=1", 200, "<p>", "text/html; charset=utf-8"},
      {"http://lumentide.localhost", 200, "<p>", "text/html; charset=utf-8"},
      {"http://lumentide.localhost/?a=b", 200, "<p>", "text/html; charset=utf-8"},
      {"http://lumentide.localhost/assets/app-1.js", 200, "app", "text/javascript"},
      {"/assets/app-1.js", 200, "app", "text/javascript"},
      {"/assets//app-1.js", 200, "app", "text/javascript"},
      {"/assets\\app-1.js", 200, "app", "text/javascript"},
      {"/assets/x.js/", 200, "l", "text/javascript"},
      {"/assets/X.JS", 200, "U", "application/octet-stream"},
      {"/assets/sub/deep.css", 200, "d", "text/css"},
      {"/empty", 200, "", "application/octet-stream"},
      {"/Index.html", 404, "Not found", "<none>"},
      {"/assets", 404, "Not found", "<none>"},
      {"/assets/", 404, "Not found", "<none>"},
      {"/assets/sub", 404, "Not found", "<none>"},
      {"/missing.js", 404, "Not found", "<none>"},
      {"/%61ssets/x.js", 404, "Not found", "<none>"},
      {"/\\index.html", 404, "Not found", "<none>"},
      {"/assets/../index.html", 404, "Not found", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const HttpResponse response = get(c.uri, kRoot);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(body_text(response), c.body);
    EXPECT_EQ(header(response, "Content-Type"), c.type);
    // Pages also carry their security policy.
    const bool page = c.status == 200 && std::string_view(c.type).starts_with("text/html");
    // A served page carries two headers, Content-Type and Content-Security-Policy. Other served
    // files carry only Content-Type, and a 404 carries none.
    EXPECT_EQ(response.headers.size(), c.status == 200 ? (page ? 2u : 1u) : 0u);
  }
}

TEST(EditorAssets, PagesAllowOnlyTheirOwnOriginWasmAndTheirOwnInlineScripts) {
  // Inline scripts (hashed, whatever their length), a module script (not);
  // the texts whose SHA-256 is known.
  const std::string html =
      "<html><script>abc</script><script type=\"module\" crossorigin src=\"/assets/boot.js\">"
      "</script><script></script><script>"
      "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq</script></html>";
  // The page's text is stored in bytes, which must outlive page and root while the request is
  // served.
  const std::vector<std::uint8_t> bytes(html.begin(), html.end());
  const AssetFile page{"index.html", {bytes.data(), bytes.size()}};
  const AssetEntry entries[] = {{AssetKind::File, nullptr, &page}};
  const AssetDir root{"", {entries, 1}};
  // Each of the three inline scripts gets its own hash, the empty one included. The module script
  // loaded through src gets none.
  EXPECT_EQ(header(get("/", root), "Content-Security-Policy"),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' "
            "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=' "
            "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=' "
            "'sha256-JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE='; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' blob: data:; font-src 'self' data:; "
            "connect-src 'self'; worker-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'");
  // Scripts and other files carry none.
  EXPECT_EQ(header(get("/assets/app-1.js", kRoot), "Content-Security-Policy"), "<none>");
  // The embedded start page names its own inline script.
  const std::string policy = header(get("/", editor_asset_root()), "Content-Security-Policy");
  // Only the policy's fixed opening is checked, because the embedded page's script hashes depend
  // on its build.
  EXPECT_EQ(policy.rfind("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'", 0), 0u);
}

// The body points at the stored array itself, so serving makes no copy.
TEST(EditorAssets, BodiesBorrowTheStoredBytes) { EXPECT_EQ(get("/assets/app-1.js", kRoot).body.data(), kApp); }

TEST(EditorAssets, LookupFindsDirectoriesFirstMatchDepthFirst) {
  // Directories can be found, even with a trailing slash.
  const AssetEntry* dir = find_asset_entry(kRoot, "assets/sub/");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->kind, AssetKind::Directory);
  // Lookup takes full paths from the root only, never a bare file name.
  EXPECT_EQ(find_asset_entry(kRoot, "deep.css"), nullptr);  // full paths only
  EXPECT_EQ(find_asset_entry(kRoot, "assets/sub/deep.css")->file, &kDeepFile);
}

TEST(EditorAssets, ContentTypesByStoredExtension) {
  // Types follow the stored extension and match lower case only. An unknown extension such as .mjs
  // falls back to octet-stream. A name that is just "html" also counts as a page.
  const std::map<std::string, std::string> types = {
      {"a.html", "text/html; charset=utf-8"},
      {"a.js", "text/javascript"},
      {"a.css", "text/css"},
      {"a.wasm", "application/wasm"},
      {"a.json", "application/json"},
      {"a.svg", "image/svg+xml"},
      {"a.png", "image/png"},
      {"a.mjs", "application/octet-stream"},
      {"html", "text/html; charset=utf-8"},
      {"a.HTML", "application/octet-stream"},
  };
  for (const auto& [path, type] : types) EXPECT_EQ(asset_content_type(path), type) << path;
}

// Every file of the built page is served byte for byte with its type, and the
// tree holds nothing else.
void collect(const AssetDir& dir, std::map<std::string, const AssetFile*>& files, std::vector<std::string>& order) {
  // This walks the tree depth first. Every entry's path is recorded in visiting order, and each
  // file is recorded by its path.
  for (const AssetEntry& entry : dir.entries) {
    const std::string path(entry.kind == AssetKind::File ? entry.file->path : entry.dir->path);
    order.push_back(path);
    if (entry.kind == AssetKind::File) {
      files[path] = entry.file;
    } else {
      collect(*entry.dir, files, order);
    }
  }
}

// The whole file is read as binary. An unopenable path gives an empty string.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(EditorAssets, EmbeddedTreeIsThePageBuild) {
  std::map<std::string, const AssetFile*> files;
  std::vector<std::string> order;
  collect(editor_asset_root(), files, order);
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(editor_asset_root().path, "");

  // LUMENTIDE_PAGE_DIR is the build folder of the page, fixed when this test is compiled.
  const fs::path page = LUMENTIDE_PAGE_DIR;
  if (!fs::is_directory(page)) {
    // With no page build, the embedded tree holds only the placeholder start page, and it must
    // still be served.
    ASSERT_EQ(files.size(), 1u);  // the placeholder start page
    EXPECT_EQ(get("/", editor_asset_root()).status, 200);
    return;
  }
  // A page rebuilt with other contents after this test was built is not what
  // it embeds (the start page names every module by its content hash).
  if (files.count("index.html") && fs::exists(page / "index.html") &&
      body_text(get("/", editor_asset_root())) != read_all(page / "index.html")) {
    GTEST_SKIP() << "the page was rebuilt after this test was built";
  }
  std::size_t on_disk = 0;
  // Every regular file on disk must be served byte for byte with its extension's type. The count
  // check after the loop then shows the tree holds no extra files.
  for (const auto& entry : fs::recursive_directory_iterator(page)) {
    if (!entry.is_regular_file()) continue;
    ++on_disk;
    const std::string path = entry.path().lexically_relative(page).generic_string();
    SCOPED_TRACE(path);
    ASSERT_TRUE(files.count(path));
    const HttpResponse response = get("/" + path, editor_asset_root());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(body_text(response), read_all(entry.path()));
    EXPECT_EQ(header(response, "Content-Type"), asset_content_type(path));
  }
  EXPECT_EQ(on_disk, files.size());
  // The start page's body points straight at the embedded index.html bytes.
  EXPECT_EQ(get("/", editor_asset_root()).body.data(), files.at("index.html")->bytes.data());
}

TEST(EditorAssets, EmbeddedEntriesAreInByteOrder) {
  // Within each directory, every path must be strictly greater than the one before it, in
  // std::string order. Strictly greater also rules out duplicates. Subdirectories are checked
  // recursively.
  std::function<void(const AssetDir&)> check = [&](const AssetDir& dir) {
    for (std::size_t i = 0; i < dir.entries.size(); ++i) {
      const auto path = [](const AssetEntry& e) { return e.kind == AssetKind::File ? e.file->path : e.dir->path; };
      if (i > 0) {
        EXPECT_LT(path(dir.entries[i - 1]), path(dir.entries[i]));
      }
      if (dir.entries[i].kind == AssetKind::Directory) check(*dir.entries[i].dir);
    }
  };
  check(editor_asset_root());
}

// The embedder itself: it sorts in byte order and refuses unusual names.
class EmbedderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and test name keep parallel runs and different tests apart. Anything left over from
    // an earlier run is removed first.
    dir_ = fs::temp_directory_path() / ("lumentide-embed-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "page" / "assets");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "page" / name, std::ios::binary) << text;
  }
  // This runs the embedder on the page folder and writes out.cpp, with its error output discarded.
  // The return value is the std::system status, and 0 means success.
  int run() {
    const std::string command = std::string("\"") + LUMENTIDE_EMBED_ASSETS_PATH + "\" \"" + (dir_ / "page").string() +
                                "\" \"" + (dir_ / "out.cpp").string() + "\" 2>/dev/null";
    return std::system(command.c_str());
  }
  fs::path dir_;
};

TEST_F(EmbedderTest, SortsByBytesUpperCaseFirst) {
  write("index.html", "x");
  write("app-icon.png", "y");
  write("Zeta.txt", "z");
  write("assets/b.js", "b");
  write("assets/B.css", "c");
  ASSERT_EQ(run(), 0);
  const std::string out = read_all(dir_ / "out.cpp");
  const auto at = [&](const char* text) { return out.find(text); };
  // "B.css" is written before "b.js" because upper case comes first in byte order.
  EXPECT_LT(at("\"assets/B.css\""), at("\"assets/b.js\""));
  // Root entries in order: Zeta.txt, app-icon.png, assets, index.html.
  const std::size_t root = out.rfind("[] = {");
  ASSERT_NE(root, std::string::npos);
  const std::string list = out.substr(root);
  EXPECT_NE(list.find("AssetKind::File"), std::string::npos);
  EXPECT_LT(at("\"Zeta.txt\""), at("\"app-icon.png\""));
}

TEST_F(EmbedderTest, RefusesNamesOutsideTheSafeSet) {
  // The names hold a space, non-ASCII bytes, "+", a quote and "$". Each must make the embedder
  // fail on its own, so each is removed before the next one is tried.
  for (const char* name : {"a b.js", "caf\xC3\xA9.js", "x+y.css", "q'.js", "x$.js"}) {
    SCOPED_TRACE(name);
    write(name, "x");
    EXPECT_NE(run(), 0);
    fs::remove(dir_ / "page" / name);
  }
  // Letters, digits, "-", "_" and "." make up a name that is accepted.
  write("ok-1_2.js", "x");
  EXPECT_EQ(run(), 0);
}

}  // namespace
}  // namespace lumentide::plugin
