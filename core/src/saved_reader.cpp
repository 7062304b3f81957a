// Streaming reader of the saved-state document on nlohmann's SAX interface:
// members are checked as they arrive, skipped members are never stored, and
// each fault is described with the line and column where it was found.
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "lumentide/base64.hpp"
#include "lumentide/json_reader.hpp"
#include "lumentide/json_writer.hpp"
#include "lumentide/long_strings.hpp"
#include "lumentide/saved_document.hpp"
#include "lumentide/size_budget.hpp"

namespace lumentide {

// Parses the digits straight to float first. On overflow or underflow, from_chars reports an error
// and leaves the float unset. The text is then parsed as a double: a magnitude above the largest
// float becomes a signed infinity, and anything smaller is narrowed, so "1e-50" becomes zero or a
// subnormal.
float f32_from_number_text(std::string_view text) {
  float f = 0.0f;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto r = std::from_chars(first, last, f);
  if (r.ec == std::errc() && r.ptr == last) return f;
  // Out of float range: decide from the double value, or, beyond that too, from
  // the exponent's sign.
  double d = 0.0;
  const auto rd = std::from_chars(first, last, d);
  // When a parse fails the result is not assigned, so the sign is taken from the text.
  const bool negative = !text.empty() && text[0] == '-';
  if (rd.ec == std::errc() && rd.ptr == last) {
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
      return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(d);
  }
  const auto e = text.find_first_of("eE");
  // The text is beyond double range as well. A negative exponent means the value is too small, so
  // "1e-400" gives 0. A positive one gives infinity, so "-1e400" gives -infinity.
  const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
  if (tiny) return negative ? -0.0f : 0.0f;
  return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
}

// Accepts one optional '+' and then digits only, rejecting a value once it passes 32 bits. For
// example, "+42" gives 42, "007" gives 7, and "", "+", "-1" and "4294967296" give none. The 64-bit
// accumulator cannot wrap, because it is checked after every digit.
std::optional<std::uint32_t> param_id_from_key(std::string_view key) {
  if (!key.empty() && key[0] == '+') key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

namespace {

using json = nlohmann::json;

// Slot is what the next value is expected to be. Its numeric value also serves as the bit position
// in Frame::seen, through bit(); all twelve slots fit in an unsigned.
enum class Slot { Saved, Version, Params, ParamValue, Table, Name, FrameSize, Rows, Layers, Data, Skip, TooMany };

// FrameKind is the kind of container open at each level of the handler's stack. Skip marks a
// container that is read but not stored.
enum class FrameKind { SavedObject, SavedArray, ParamsObject, TableObject, TableArray, Skip };

struct Frame {
  FrameKind kind;
  std::size_t count = 0;     // elements seen (arrays)
  unsigned seen = 0;         // bit per known member seen (objects)
  Slot member = Slot::Skip;  // slot of the member whose key came last (objects)
};

constexpr unsigned bit(Slot s) { return 1u << static_cast<unsigned>(s); }

// Gives the member names used in duplicate and missing field messages. It gives "" for slots that
// are not object members.
const char* field_name(Slot s) {
  switch (s) {
    case Slot::Version: return "version";
    case Slot::Params: return "params";
    case Slot::Table: return "table";
    case Slot::Name: return "name";
    case Slot::FrameSize: return "frameSize";
    case Slot::Rows: return "rows";
    case Slot::Layers: return "layers";
    case Slot::Data: return "data";
    default: return "";
  }
}

// Gives the wording after "expected" in type errors for each slot.
const char* expectation(Slot s) {
  switch (s) {
    case Slot::Saved: return "struct Saved";
    case Slot::Version: return "u32";
    case Slot::Params: return "a map";
    case Slot::ParamValue: return "f32";
    case Slot::Table: return "struct TableData";
    case Slot::Name: return "a string";
    case Slot::FrameSize:
    case Slot::Rows:
    case Slot::Layers: return "u64";
    case Slot::Data: return "a base64 string";
    default: return "a value";
  }
}

// Handles the SAX callbacks from nlohmann. Each open container pushes a Frame, next_slot says what
// the coming value is for, and value() routes it into `doc`. The first fault is stored in `error`,
// and returning false stops the parse.
class SavedHandler {
 public:
  // With `strings`, long strings are read in place (and a fault is only
  // noticed: its description comes from reading again the ordinary way).
  SavedHandler(std::string_view text, const std::size_t* consumed, LongStrings* strings = nullptr)
      : text_(text), consumed_(consumed), strings_(strings) {}

  SavedDocument doc;
  std::string error;

  // Only the table slot takes null, which leaves the document without a table. Null anywhere else
  // is a type error.
  bool null() {
    return value("null", [&](Slot s) {
      if (s == Slot::Table) {
        doc.table.reset();
        return true;
      }
      return false;
    });
  }
  // No slot takes a boolean, so one is a type error unless it falls in a skipped member.
  bool boolean(bool v) {
    return value(v ? "boolean `true`" : "boolean `false`", [](Slot) { return false; });
  }

  // "version" must fit 32 bits: 4294967296 is reported as an invalid value, not an invalid type.
  // Parameter values are narrowed to float, and the sizes are stored as they are.
  bool number_unsigned(json::number_unsigned_t v) {
    std::string found = "integer `";
    JsonWriter(found).u64(v);
    found += '`';
    return value(found, [&](Slot s) {
      switch (s) {
        case Slot::Version:
          if (v > std::numeric_limits<std::uint32_t>::max()) return fail_value(found, "u32");
          doc.version = static_cast<std::uint32_t>(v);
          return true;
        case Slot::ParamValue: return param(static_cast<float>(v));
        case Slot::FrameSize: table().frame_size = v; return true;
        case Slot::Rows: table().rows = v; return true;
        case Slot::Layers: table().layers = v; return true;
        default: return false;
      }
    });
  }
  // A negative number in "version" or a size field gets an "invalid value" message, since the kind
  // is right and the range is wrong.
  bool number_integer(json::number_integer_t v) {
    // Only texts with a minus sign arrive here.
    std::string found = "integer `";
    JsonWriter(found).i64(v);
    found += '`';
    return value(found, [&](Slot s) {
      switch (s) {
        case Slot::ParamValue: return param(static_cast<float>(v));
        case Slot::Version: return fail_value(found, "u32");
        case Slot::FrameSize:
        case Slot::Rows:
        case Slot::Layers: return fail_value(found, "u64");
        default: return false;
      }
    });
  }
  // The number's own text is parsed to float, so the digits are rounded once rather than first to
  // double and then to float.
  bool number_float(json::number_float_t, const std::string& text) {
    return value("floating point `" + text + "`", [&](Slot s) {
      if (s == Slot::ParamValue) return param(f32_from_number_text(text));
      return false;
    });
  }
  // When reading in place, take() gives a long string's characters from the document text, with no
  // copy. Otherwise a string of up to 64 characters is quoted into the error text, as in: invalid
  // type: string "abc", expected u64.
  bool string(std::string& v) {
    if (strings_ != nullptr) {
      if (const auto in_place = strings_->take()) return text("string", *in_place, nullptr);
    }
    std::string found = "string";
    if (v.size() <= 64) {
      found.push_back(' ');
      JsonWriter(found).string(v);
    }
    return text(found, v, &v);
  }
  bool binary(json::binary_t&) { return fail("unexpected binary value"); }

  // A table is created before its members arrive, so that table() has something to fill.
  bool start_object(std::size_t) {
    return value("map", [&](Slot s) {
      switch (s) {
        case Slot::Saved: return push(FrameKind::SavedObject);
        case Slot::Params: return push(FrameKind::ParamsObject);
        case Slot::Table: doc.table.emplace(); return push(FrameKind::TableObject);
        default: return false;
      }
    });
  }
  // The document and the table may also come as sequences, in the fixed order given in next_slot.
  // Params must be a map.
  bool start_array(std::size_t) {
    return value("sequence", [&](Slot s) {
      switch (s) {
        case Slot::Saved: return push(FrameKind::SavedArray);
        case Slot::Table: doc.table.emplace(); return push(FrameKind::TableArray);
        default: return false;
      }
    });
  }

  // In the params map, each key is kept for the value that follows, and a repeated key overwrites
  // the earlier value through insert_or_assign. In the document and table objects, a known key
  // seen twice is a fault. Unknown keys become Skip and may repeat.
  bool key(std::string& k) {
    if (strings_ != nullptr) {
      if (const auto in_place = strings_->take()) k.assign(*in_place);
    }
    Frame& f = stack_.back();
    switch (f.kind) {
      case FrameKind::SavedObject:
        f.member = k == "version"  ? Slot::Version
                   : k == "params" ? Slot::Params
                   : k == "table"  ? Slot::Table
                                   : Slot::Skip;
        break;
      case FrameKind::TableObject:
        f.member = k == "name"        ? Slot::Name
                   : k == "frameSize" ? Slot::FrameSize
                   : k == "rows"      ? Slot::Rows
                   : k == "layers"    ? Slot::Layers
                   : k == "data"      ? Slot::Data
                                      : Slot::Skip;
        break;
      case FrameKind::ParamsObject: param_key_ = std::move(k); return true;
      default: return true;
    }
    if (f.member != Slot::Skip) {
      if ((f.seen & bit(f.member)) != 0) return fail(std::string("duplicate field `") + field_name(f.member) + "`");
      f.seen |= bit(f.member);
    }
    return true;
  }

  // The document requires version and params, and table may be absent. A table object requires all
  // five members. The frame is copied before the checks because fail() does not pop it.
  bool end_object() {
    const Frame f = stack_.back();
    if (f.kind == FrameKind::SavedObject) {
      for (Slot s : {Slot::Version, Slot::Params}) {
        if ((f.seen & bit(s)) == 0) return fail(std::string("missing field `") + field_name(s) + "`");
      }
    } else if (f.kind == FrameKind::TableObject) {
      for (Slot s : {Slot::Name, Slot::FrameSize, Slot::Rows, Slot::Layers, Slot::Data}) {
        if ((f.seen & bit(s)) == 0) return fail(std::string("missing field `") + field_name(s) + "`");
      }
    }
    stack_.pop_back();
    return true;
  }
  // A Saved sequence needs at least version and params, so fewer than 2 elements fail. A TableData
  // sequence needs all 5. Extra elements are caught earlier, in value(), as TooMany.
  bool end_array() {
    const Frame f = stack_.back();
    if (f.kind == FrameKind::SavedArray && f.count < 2) {
      return fail("invalid length " + std::to_string(f.count) + ", expected struct Saved with 3 elements");
    }
    if (f.kind == FrameKind::TableArray && f.count < 5) {
      return fail("invalid length " + std::to_string(f.count) + ", expected struct TableData with 5 elements");
    }
    stack_.pop_back();
    return true;
  }

  // Removes a leading bracketed tag, up to and including "] ", from nlohmann's message. The line
  // and column it reports are kept.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    std::string what = ex.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; the rest names
    // line and column.
    if (const auto close = what.find("] "); !what.empty() && what[0] == '[' && close != std::string::npos) {
      what.erase(0, close + 2);
    }
    error = std::move(what);
    return false;
  }

 private:
  // This is valid only inside a table frame, because start_object and start_array emplace the
  // table before any of its members.
  SavedTable& table() { return *doc.table; }

  // A string value `v` (still in the text for a long string), and the string
  // that holds it when the reader made one, to take over.
  bool text(const std::string& found, std::string_view v, std::string* own) {
    return value(found, [&](Slot s) {
      if (s == Slot::Name) {
        if (own != nullptr) {
          table().name = std::move(*own);
        } else {
          table().name.assign(v);
        }
        return true;
      }
      if (s == Slot::Data) {
        // A table over the size budget is not decoded: the state refuses it.
        table().too_large = !table_size_fits(base64_samples(v));
        if (table().too_large) return true;
        auto samples = decode_samples_base64(v);
        if (!samples) return fail("invalid base64 in field `data`");
        table().data = std::move(*samples);
        return true;
      }
      return false;
    });
  }

  // In objects, the slot comes from the last key, and every params value is a ParamValue. In
  // sequences, the slot comes from the element's position. For example, a Saved sequence's third
  // element (count 2) is Table, and its fourth (count 3) is TooMany.
  Slot next_slot() {
    if (stack_.empty()) return Slot::Saved;
    Frame& f = stack_.back();
    switch (f.kind) {
      case FrameKind::SavedObject:
      case FrameKind::TableObject: return f.member;
      case FrameKind::ParamsObject: return Slot::ParamValue;
      case FrameKind::Skip: return Slot::Skip;
      case FrameKind::SavedArray: {
        constexpr Slot order[] = {Slot::Version, Slot::Params, Slot::Table};
        return f.count < 3 ? order[f.count] : Slot::TooMany;
      }
      case FrameKind::TableArray: {
        constexpr Slot order[] = {Slot::Name, Slot::FrameSize, Slot::Rows, Slot::Layers, Slot::Data};
        return f.count < 5 ? order[f.count] : Slot::TooMany;
      }
    }
    return Slot::Skip;
  }

  // One value arrives: `accept` takes it for its slot or answers false for a
  // value of the wrong kind (it may also have failed with a text of its own).
  template <typename Accept>
  bool value(const std::string& found, Accept accept) {
    const Slot s = next_slot();
    // The count goes up before the length check, so a fourth Saved element reports "invalid length
    // 4".
    if (!stack_.empty()) ++stack_.back().count;
    if (s == Slot::TooMany) {
      const bool saved = stack_.back().kind == FrameKind::SavedArray;
      return fail(std::string("invalid length ") + std::to_string(stack_.back().count) + ", expected " +
                  (saved ? "struct Saved with 3 elements" : "struct TableData with 5 elements"));
    }
    // A skipped map or sequence still pushes a frame. This keeps its end callback matched and
    // counts it against the depth limit; skipped scalars are simply dropped.
    if (s == Slot::Skip) {
      if (found == "map" || found == "sequence") return push(FrameKind::Skip);
      return true;
    }
    if (accept(s)) return true;
    // An accept that failed with its own text keeps that text instead of the generic type error.
    if (!error.empty()) return false;
    return fail("invalid type: " + found + ", expected " + expectation(s));
  }

  bool param(float v) {
    doc.params.insert_or_assign(param_key_, v);
    return true;
  }

  bool push(FrameKind kind) {
    // The depth limit counts every open container, skipped ones included.
    if (stack_.size() >= kMaxJsonDepth) return fail("nesting too deep");
    stack_.push_back(Frame{kind});
    return true;
  }

  bool fail_value(const std::string& found, const char* expected) {
    return fail("invalid value: " + found + ", expected " + expected);
  }

  // The position comes from how much text the iterator has consumed. When reading in place, that
  // count is never advanced, so such positions are not used: read_in_place discards the error.
  bool fail(const std::string& what) {
    const TextPosition pos = text_position(text_, *consumed_);
    error = what + " at line " + std::to_string(pos.line) + ", column " + std::to_string(pos.column);
    return false;
  }

  std::string_view text_;
  const std::size_t* consumed_;
  LongStrings* strings_;
  std::vector<Frame> stack_;
  // param_key_ holds the key of the latest params member; its value is stored under it.
  std::string param_key_;
};

}  // namespace

namespace {

// The document with its long strings read in place; none when anything is
// wrong with it (the ordinary reading then says what).
std::optional<SavedDocument> read_in_place(std::string_view text) {
  LongStrings strings;
  strings.text = text;
  strings.spans = find_long_strings(text);
  // Without long strings there is nothing to gain, so the ordinary reading does all the work.
  if (strings.spans.empty()) return std::nullopt;
  std::size_t unused = 0;
  SavedHandler handler(text, &unused, &strings);
  bool ok = false;
  try {
    const char* begin = text.data();
    // The final `true` makes the parse strict, so text after the document is a fault.
    ok = json::sax_parse(TextIterator(begin, begin, nullptr, &strings),
                         TextIterator(begin + text.size(), begin, nullptr), &handler, json::input_format_t::json, true);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return std::nullopt;
  return std::move(handler.doc);
}

}  // namespace

lumencore::Result<SavedDocument, std::string> read_saved_document(std::string_view text) {
  // A faulty document is read twice: in place first, then the ordinary way, which gives the
  // description.
  if (auto fast = read_in_place(text)) return std::move(*fast);
  return read_saved_document_ordinary(text);
}

lumencore::Result<SavedDocument, std::string> read_saved_document_ordinary(std::string_view text) {
  std::size_t consumed = 0;
  SavedHandler handler(text, &consumed);
  const char* begin = text.data();
  // This iterator advances `consumed` as characters are read, which is how fail() reports a line
  // and column.
  TextIterator first(begin, begin, &consumed);
  TextIterator last(begin + text.size(), begin, nullptr);
  bool ok = false;
  try {
    ok = json::sax_parse(first, last, &handler, json::input_format_t::json, true);
  } catch (const std::exception& ex) {
    handler.error = ex.what();
    ok = false;
  }
  if (!ok) {
    // This covers a parse that stopped without any callback giving a reason.
    if (handler.error.empty()) handler.error = "unreadable JSON";
    return std::move(handler.error);
  }
  return std::move(handler.doc);
}

}  // namespace lumentide
