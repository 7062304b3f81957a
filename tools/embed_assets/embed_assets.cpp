// Turns the page build folder into a C++ source holding it as a static, sorted tree.
//
//   lumentide-embed-assets <page folder> <output .cpp> [<depfile>]
//
// A missing page folder gives a one-page placeholder. File and folder names must
// use only the characters A-Z a-z 0-9 . _ -; any other name fails the build.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Node {
  std::string path;  // from the root, "/" between components
  bool is_dir = false;
  std::vector<unsigned char> bytes;
  std::vector<Node> children;
};

struct Failure {
  std::string text;
};

constexpr const char* kPlaceholder =
    "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"UTF-8\"><title>Lumentide</title></head>"
    "<body><p>The editor page was not built into this library.</p></body></html>\n";

bool valid_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

std::vector<unsigned char> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Failure{"cannot open " + file.string()};
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure{"cannot read " + file.string()};
  return bytes;
}

void scan(const fs::path& folder, Node& dir, std::vector<fs::path>& inputs) {
  inputs.push_back(folder);
  std::vector<fs::directory_entry> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry);
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!valid_name(name)) {
      throw Failure{"the page build holds a name outside [A-Za-z0-9._-]: " + entry.path().string()};
    }
    Node child;
    child.path = dir.path.empty() ? name : dir.path + "/" + name;
    const fs::file_status status = entry.symlink_status();
    if (fs::is_directory(status)) {
      child.is_dir = true;
      scan(entry.path(), child, inputs);
    } else if (fs::is_regular_file(status)) {
      child.bytes = read_file(entry.path());
      inputs.push_back(entry.path());
    } else {
      throw Failure{"not a plain file or folder: " + entry.path().string()};
    }
    dir.children.push_back(std::move(child));
  }
  std::sort(dir.children.begin(), dir.children.end(), [](const Node& a, const Node& b) { return a.path < b.path; });
}

std::string cpp_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

class Writer {
 public:
  // Emits the node's definitions (children first) and returns its symbol.
  std::string emit(const Node& node) {
    const std::string id = std::to_string(counter_++);
    if (!node.is_dir) {
      const std::string bytes = "kBytes" + id;
      if (!node.bytes.empty()) {
        out_ << "alignas(16) constexpr std::uint8_t " << bytes << "[] = {";
        for (std::size_t i = 0; i < node.bytes.size(); ++i) {
          if (i % 24 == 0) out_ << "\n";
          out_ << static_cast<unsigned>(node.bytes[i]) << ",";
        }
        out_ << "\n};\n";
      }
      const std::string file = "kFile" + id;
      out_ << "constexpr AssetFile " << file << "{" << cpp_string(node.path) << ", "
           << (node.bytes.empty() ? std::string("{}") : "{" + bytes + ", " + std::to_string(node.bytes.size()) + "}")
           << "};\n";
      return "AssetEntry{AssetKind::File, nullptr, &" + file + "}";
    }
    std::vector<std::string> entries;
    for (const Node& child : node.children) entries.push_back(emit(child));
    const std::string list = "kEntries" + id;
    if (!entries.empty()) {
      out_ << "constexpr AssetEntry " << list << "[] = {\n";
      for (const std::string& entry : entries) out_ << "    " << entry << ",\n";
      out_ << "};\n";
    }
    const std::string dir = "kDir" + id;
    out_ << "constexpr AssetDir " << dir << "{" << cpp_string(node.path) << ", "
         << (entries.empty() ? std::string("{}") : "{" + list + ", " + std::to_string(entries.size()) + "}") << "};\n";
    last_dir_ = dir;
    return "AssetEntry{AssetKind::Directory, &" + dir + ", nullptr}";
  }

  std::string source(const Node& root) {
    out_ << "// Generated from the page build; do not edit.\n"
         << "#include <cstdint>\n\n#include \"lumentide_plugin/assets.h\"\n\n"
         << "namespace lumentide::plugin {\nnamespace {\n\n";
    emit(root);
    out_ << "\n}  // namespace\n\nconst AssetDir& editor_asset_root() { return " << last_dir_
         << "; }\n\n}  // namespace lumentide::plugin\n";
    return out_.str();
  }

 private:
  std::ostringstream out_;
  int counter_ = 0;
  std::string last_dir_;
};

std::string depfile_escape(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

void write_if_changed(const fs::path& file, const std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (in) {
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (old == text) return;
  }
  in.close();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw Failure{"cannot write " + file.string()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <page folder> <output .cpp> [<depfile>]\n", argv[0]);
    return 2;
  }
  try {
    const fs::path input = argv[1];
    const fs::path output = argv[2];
    Node root;
    root.is_dir = true;
    std::vector<fs::path> inputs;
    std::error_code error;
    if (fs::is_directory(input, error)) {
      scan(input, root, inputs);
    } else {
      // The parent folder's time changes when the page build appears.
      inputs.push_back(fs::absolute(input).parent_path());
      Node page;
      page.path = "index.html";
      const std::string text = kPlaceholder;
      page.bytes.assign(text.begin(), text.end());
      root.children.push_back(std::move(page));
    }
    write_if_changed(output, Writer().source(root));
    if (argc == 4) {
      std::string deps = depfile_escape(output.string()) + ":";
      for (const fs::path& path : inputs) deps += " \\\n  " + depfile_escape(fs::absolute(path).string());
      deps += "\n";
      write_if_changed(argv[3], deps);
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "lumentide-embed-assets: %s\n", failure.text.c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lumentide-embed-assets: %s\n", error.what());
    return 1;
  }
  return 0;
}
