#!/usr/bin/env python3
"""Writes the synth settings' code, in C++ and TypeScript, from settings_table.py.

    python3 tools/synth_settings/make_synth_settings.py           # rewrites the files that changed
    python3 tools/synth_settings/make_synth_settings.py --check   # exit status 1 when one is stale

settings_table.py says what the table holds and which files come from it;
param_ids.py how the host parameter ids stay fixed (param_ids.txt lists them).
"""
import argparse
import fractions
import math
import pathlib
import re
import struct
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.dont_write_bytecode = True
sys.path.insert(0, str(HERE))
import param_ids  # noqa: E402
import settings_table as table  # noqa: E402

SOURCE = "tools/synth_settings/settings_table.py"
SCRIPT = "tools/synth_settings/make_synth_settings.py"

ENUMS = {e["name"]: e for e in table.ENUMS}
RECORDS = {r["name"]: r for r in table.RECORDS}


# ---- the model -----------------------------------------------------------------

def is_list(t):
    return isinstance(t, tuple)


def list_of(t):
    _, of, length = t
    return of, length


def fields_of(record):
    return RECORDS[record]["fields"]


def field_named(record, name):
    for f in fields_of(record):
        if f["name"] == name:
            return f
    sys.exit(f"{record} has no field {name}")


def type_default(t):
    if is_list(t):
        of, length = list_of(t)
        return [type_default(of) for _ in range(length)]
    if t in ("f32", "u8"):
        return 0
    if t == "bool":
        return False
    if t in ENUMS:
        return ENUMS[t]["values"][0][0]
    return record_default(t)


def record_default(record):
    return {f["name"]: field_default(f) for f in fields_of(record)}


def overlay(base, over):
    for key, value in over.items():
        if key not in base:
            sys.exit(f"a default names {key}, which the record does not have")
        base[key] = value
    return base


def field_default(f):
    t = f["type"]
    given = f.get("default")
    if given is None:
        return type_default(t)
    if t in RECORDS:
        return overlay(record_default(t), given)
    if is_list(t) and list_of(t)[0] in RECORDS:
        of, length = list_of(t)
        if len(given) != length:
            sys.exit(f"the default of {f['name']} needs {length} entries")
        return [overlay(record_default(of), g) for g in given]
    return given


def resolve(path):
    """The type and default value of a setting path such as "mod.lfo[0]"."""
    t, value = "Settings", record_default("Settings")
    for name, index in re.findall(r"(\w+)(?:\[(\d+)\])?", path):
        t = field_named(t, name)["type"]
        value = value[name]
        if index:
            t = list_of(t)[0]
            value = value[int(index)]
    return t, value


def mod_sources():
    """The routes of the matrix in engine order: (page id, member, entry or None)."""
    out = []
    for f in fields_of("ModMatrix"):
        if is_list(f["type"]):
            out += [(f"{f['name']}{i}", f["name"], i) for i in range(list_of(f["type"])[1])]
        else:
            out.append((f["name"], f["name"], None))
    return out


def snake_upper(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).upper()


def camel(name):
    return name[0].lower() + name[1:]


# ---- numbers -------------------------------------------------------------------

def as_float(v):
    return float(fractions.Fraction(v)) if isinstance(v, str) else float(v)


def cxx_float(v):
    if isinstance(v, str):
        num, den = v.split("/")
        return f"{int(num)}.0f / {int(den)}.0f"
    if isinstance(v, int) or float(v).is_integer():
        return f"{int(v)}.0f"
    return f"{v!r}f"


def ts_number(v):
    if isinstance(v, str):
        num, den = v.split("/")
        return f"{int(num)} / {int(den)}"
    if isinstance(v, int) or float(v).is_integer():
        return str(int(v))
    return repr(v)


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def cxx_f32_literal(x):
    """The shortest decimal that reads back as the 32-bit float x."""
    for digits in range(1, 10):
        text = f"{x:.{digits}g}"
        if f32(float(text)) == x:
            break
    if "e" not in text and "." not in text:
        text += ".0"
    return text + "f"


def sync_logs():
    """ln of each sync length (as a 32-bit float), rounded to a 32-bit float; 0 for "Off"."""
    return [0.0] + [f32(math.log(f32(as_float(beats)))) for _, beats in table.SYNC_LENGTHS]


def sync_index(beats):
    """The sync choice value nearest to a length in beats (the plug-in's rule)."""
    if not beats > 0:
        return 0
    logs = sync_logs()
    h = f32(math.log(beats))
    best = 1
    for k in range(2, len(logs)):
        if abs(logs[k] - h) < abs(logs[best] - h):
            best = k
    return best


# ---- parameters ----------------------------------------------------------------

def is_sync(f):
    return f.get("param", {}).get("options") == "sync lengths"


def choice_labels(f):
    """The option labels of a field's choice rows, and the name of their C++ array."""
    param = f["param"]
    if f["type"] in ENUMS:
        return [label for _, label in ENUMS[f["type"]]["values"]], f"{snake_upper(f['type'])}_LABELS"
    if is_sync(f):
        return [table.SYNC_OFF] + [label for label, _ in table.SYNC_LENGTHS], "SYNC_LABELS"
    return param["options"], f"{snake_upper(param['word'])}_LABELS"


def conversion(t, f=None):
    if t == "bool":
        return "polarity"
    if t == "u8":
        return "whole_number"
    if t in ENUMS:
        return "choice"
    if f is not None and is_sync(f):
        return "sync_length"
    return "as_is"


def param_value(t, f, value):
    """A field's value as its parameter's value."""
    kind = conversion(t, f)
    if kind == "polarity":
        return 1 if value else 0
    if kind == "choice":
        return [name for name, _ in ENUMS[t]["values"]].index(value)
    if kind == "sync_length":
        return sync_index(as_float(value))
    return value


def group_order(record, entry):
    order = entry.get("order")
    if order is None:
        return [f["name"] for f in fields_of(record)]
    return RECORDS[record]["param_orders"][order]


def rows_struct(record, order):
    return f"{record}Rows" + ("" if order is None else "".join(w.title() for w in order.split("_")))


def groups():
    """(entry, record) of every group of rows, in table order."""
    return [(entry, resolve(entry["setting"])[0]) for entry in table.PARAMETERS if "first_id" in entry]


def parameters():
    """The rows in host order, and the bindings of the settings in ascending id order.

    Each row also has a `source`: the field, setting or parameter it stands for.
    """
    rows, bindings = [], []
    for entry in table.PARAMETERS:
        if "first_id" in entry:
            record, value = resolve(entry["setting"])
            order = group_order(record, entry)
            ids = {name: entry["first_id"] + i for i, name in enumerate(order)}
            for name in entry.get("row_order", order):
                f = field_named(record, name)
                param = f["param"]
                row = {
                    "kind": param["kind"],
                    "name": RECORDS[record]["param_name"].format(prefix=entry["prefix"], word=param["word"]),
                    "group": entry["group"],
                    "unit": param.get("unit", ""),
                    "id": ids[name],
                    "default": param_value(f["type"], f, value[name]),
                    "options": None,
                    "source": f'{record} field "{name}"',
                }
                if param["kind"] == "Choice":
                    labels, array = choice_labels(f)
                    row.update(options=(array, labels), min=0, max=len(labels) - 1)
                else:
                    row.update(min=entry.get("min", {}).get(name, param["min"]), max=param["max"])
                rows.append(row)
            bindings.append((entry["first_id"], "group", entry["setting"], rows_struct(record, entry.get("order"))))
        else:
            row = {k: entry.get(k) for k in ("kind", "name", "group", "id", "min", "max")}
            row.update(unit=entry.get("unit", ""), options=None)
            if "setting" in entry:
                t, value = resolve(entry["setting"])
                row.update(default=param_value(t, None, value), source=f'setting "{entry["setting"]}"')
                bindings.append((entry["id"], "single", entry["setting"], conversion(t)))
            else:
                row["source"] = f'parameter "{entry["name"]}"'
                row["default"] = entry["default"]
            rows.append(row)
    for row in rows:
        lo, hi, default = (as_float(row[k]) for k in ("min", "max", "default"))
        if not (lo < hi and lo <= default <= hi):
            sys.exit(f"row {row['name']}: needs min < max and the default inside")
    bindings.sort()
    return rows, bindings


def group_orders():
    """Every (record, order) a group uses, in table order."""
    seen = []
    for entry, record in groups():
        key = (record, entry.get("order"))
        if key not in seen:
            seen.append(key)
    return seen


def ranges():
    """[min, max] of each member whose parameters have a range, by record and member."""
    out = {}
    for record in RECORDS.values():
        for f in record["fields"]:
            param = f.get("param")
            if param and param["kind"] != "Choice":
                out.setdefault(record["name"], {})[f["name"]] = (param["min"], param["max"])
    for entry in table.PARAMETERS:
        if "id" in entry and "setting" in entry:
            name = re.match(r"\w+", entry["setting"]).group(0)
            span = (entry["min"], entry["max"])
            if out.setdefault("Settings", {}).setdefault(name, span) != span:
                sys.exit(f"the entries of {name} need one range")
    return out


# ---- C++ -------------------------------------------------------------------------

def header(comment_lines):
    """The opening comment of a generated file (the same in C++ and TypeScript)."""
    lines = [f"Generated by {SCRIPT} from", f"{SOURCE}; do not edit by hand.", ""] + comment_lines
    return "".join(f"// {line}".rstrip() + "\n" for line in lines)


def cxx_type(t):
    if is_list(t):
        of, length = list_of(t)
        return f"std::array<{cxx_type(of)}, {length}>"
    return {"f32": "float", "bool": "bool", "u8": "std::uint8_t"}.get(t, t)


def cxx_value(t, v, named=False):
    if is_list(t):
        of, _ = list_of(t)
        return "{" + ", ".join(cxx_value(of, x, named=True) for x in v) + "}"
    if t == "f32":
        return cxx_float(v)
    if t == "bool":
        return "true" if v else "false"
    if t == "u8":
        return str(v)
    if t in ENUMS:
        return f"{t}::{v}"
    inner = "{" + ", ".join(cxx_value(f["type"], v[f["name"]]) for f in fields_of(t)) + "}"
    return t + inner if named else inner


def cxx_member(f):
    t = f["type"]
    value = field_default(f)
    if t in RECORDS or is_list(t):
        init = "{}" if value == type_default(t) else cxx_value(t, value)
        decl = f"  {cxx_type(t)} {f['name']}{init};"
        if len(decl) > 110 and is_list(t):
            start = f"  {cxx_type(t)} {f['name']}{{"
            items = [cxx_value(list_of(t)[0], x, named=True) for x in value]
            decl = start + (",\n" + " " * len(start)).join(items) + "};"
    else:
        decl = f"  {cxx_type(t)} {f['name']} = {cxx_value(t, value)};"
    doc = f.get("doc")
    if not doc:
        return decl + "\n"
    if "\n" not in decl and len(decl) + len(doc) + 4 <= 110:
        return f"{decl}  // {doc}\n"
    return f"  // {doc}\n{decl}\n"


def settings_model_hpp():
    out = header([
        "The records of the synth settings with their defaults, and the lists of",
        "their fields and names that the JSON reader and writers walk.",
    ])
    out += "#pragma once\n\n#include <array>\n#include <cstddef>\n#include <cstdint>\n\nnamespace lumensynth {\n\n"
    for e in table.ENUMS:
        values = ", ".join(f"{name} = {i}" for i, (name, _) in enumerate(e["values"]))
        out += f"enum class {e['name']} : std::uint8_t {{ {values} }};\n"
    out += "\n"
    for r in table.RECORDS:
        out += f"// {r['doc']}\n" if len(r["doc"]) < 100 else "".join(
            f"// {line}\n" for line in wrap(r["doc"], 100))
        out += f"struct {r['name']} {{\n"
        for f in r["fields"]:
            out += cxx_member(f)
        out += f"  friend bool operator==(const {r['name']}&, const {r['name']}&) = default;\n}};\n\n"

    sources = mod_sources()
    out += f"inline constexpr std::size_t kModSources = {len(sources)};\n\n"
    out += f"// The route of source `index` (0..{len(sources) - 1}) in engine order.\n"
    out += "inline const Route& route_of(const ModMatrix& m, std::size_t index) {\n  switch (index) {\n"
    for i, (_, member, entry) in enumerate(sources):
        access = f"m.{member}" + ("" if entry is None else f"[{entry}]")
        label = "default" if i == len(sources) - 1 else f"case {i}"
        out += f"    {label}: return {access};\n"
    out += "  }\n}\n\n"

    out += (
        "// The JSON names of an enumeration's values, in the order of the values.\n"
        "template <class E>\n"
        "struct EnumNames {};\n\n"
    )
    for e in table.ENUMS:
        names = ", ".join(f'"{name}"' for name, _ in e["values"])
        out += (
            "template <>\n"
            f"struct EnumNames<{e['name']}> {{\n"
            f'  static constexpr const char* type = "{e["name"]}";\n'
            f"  static constexpr std::array<const char*, {len(e['values'])}> names{{{names}}};\n"
            "};\n\n"
        )
    out += (
        "// The fields of a record. `each` visits them in declaration order (the order\n"
        "// of the array form), `each_by_name` in byte order of their names (the order\n"
        "// the JSON writers put them in); each visit gets the JSON name, the member and\n"
        "// whether the reader requires it. The array form is accepted from\n"
        "// `min_length` elements (up to the last required field) to `count`.\n"
        "template <class R>\n"
        "struct Fields {};\n\n"
    )
    for r in table.RECORDS:
        fields = r["fields"]
        required = [i for i, f in enumerate(fields) if f.get("required")]
        min_length = required[-1] + 1 if required else 0

        def visits(ordered):
            return "".join(
                f'    v("{f["name"]}", r.{f["name"]}, {"true" if f.get("required") else "false"});\n' for f in ordered)

        out += (
            "template <>\n"
            f"struct Fields<{r['name']}> {{\n"
            f'  static constexpr const char* name = "{r["name"]}";\n'
            f"  static constexpr std::size_t count = {len(fields)};\n"
            f"  static constexpr std::size_t min_length = {min_length};\n"
            "  template <class R, class V>\n"
            "  static constexpr void each(R& r, V&& v) {\n"
            + visits(fields)
            + "  }\n"
            "  template <class R, class V>\n"
            "  static constexpr void each_by_name(R& r, V&& v) {\n"
            + visits(sorted(fields, key=lambda f: f["name"].encode()))
            + "  }\n"
            "};\n\n"
        )
    out += "}  // namespace lumensynth\n"
    return out


def wrap_items(items, width):
    """Comma-separated items in lines of at most `width` characters."""
    lines, line = [], ""
    for item in items:
        if line and len(line) + len(item) + 2 > width:
            lines.append(line)
            line = ""
        line = f"{line} {item}," if line else f"{item},"
    return lines + [line]


def wrap(text, width):
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width - 3:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    return lines + [line]


def param_count_hpp(rows):
    out = header(["The size of the parameter table and its highest id."])
    out += (
        "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\nnamespace lumentide {\n\n"
        f"inline constexpr std::size_t PARAM_COUNT = {len(rows)};\n"
        f"inline constexpr std::uint32_t PARAM_MAX_ID = {max(row['id'] for row in rows)};\n\n"
        "}  // namespace lumentide\n"
    )
    return out


def cxx_string(text):
    return '"' + "".join(c if ord(c) < 0x80 else f"\\u{ord(c):04x}" for c in text) + '"'


def param_table_hpp(rows, bindings):
    out = header([
        "The parameter rows, and where the value of each row lands in the Settings.",
    ])
    out += (
        "#pragma once\n\n#include <array>\n#include <cstdint>\n#include <string_view>\n\n"
        '#include "lumensynth/settings.hpp"\n'
        '#include "lumentide/param_settings.hpp"\n'
        '#include "lumentide/params.hpp"\n\n'
        "namespace lumentide::param_table {\n\n"
        "// The option labels of the choice rows.\n"
    )
    arrays = {}
    for row in rows:
        if row["options"]:
            arrays.setdefault(*row["options"])
    for name, labels in arrays.items():
        start = f"inline constexpr std::array<std::string_view, {len(labels)}> {name}{{"
        text = ", ".join(cxx_string(label) for label in labels)
        if len(start) + len(text) + 2 > 110:
            text = "\n" + "".join(f"    {line}\n" for line in wrap_items([cxx_string(x) for x in labels], 100))
        out += f"{start}{text}}};\n"

    logs = sync_logs()
    lengths = [(table.SYNC_OFF, 0)] + list(table.SYNC_LENGTHS)
    out += (
        "\n// The LFOs' sync lengths in beats by choice value (0 is \"Off\"), and their\n"
        "// natural logarithms rounded to floats.\n"
        f"inline constexpr std::array<SyncDivision, {len(lengths)}> SYNC_LENGTHS{{{{\n"
        + "".join(f"    {{{cxx_string(label)}, {cxx_float(beats)}}},\n" for label, beats in lengths)
        + "}};\n"
        f"inline constexpr std::array<float, {len(logs)}> SYNC_LOGS{{\n"
        + "".join(f"    {line}\n" for line in wrap_items([cxx_f32_literal(x) for x in logs], 100))
        + "};\n\n"
    )

    out += "// The rows in the order the host enumerates them (index = row number).\n"
    out += "inline constexpr std::array<ParamRow, PARAM_COUNT> ROWS{{\n"
    for row in rows:
        options = row["options"][0] if row["options"] else "{}"
        out += (
            f"    {{ParamKind::{row['kind']}, {options}, {cxx_string(row['name'])}, {cxx_string(row['group'])}, "
            f"{cxx_string(row['unit'])}, {row['id']}, {cxx_float(row['min'])}, {cxx_float(row['max'])}, "
            f"{cxx_float(row['default'])}}},\n"
        )
    out += "}};\n\n"

    out += (
        "// How a parameter value becomes a field's value and back: as it is; an\n"
        "// enumeration's value by its index; false below 0.5 and true from it; the sync\n"
        "// length of a choice value, in beats; the nearest whole number, at most the\n"
        "// row's maximum.\n"
        "struct AsIs {};\nstruct Choice {};\nstruct Polarity {};\nstruct SyncLength {};\nstruct WholeNumber {};\n\n"
        "// The rows of a record's group: field i at the group's first id + i.\n"
    )
    tags = {"as_is": "AsIs", "choice": "Choice", "polarity": "Polarity", "sync_length": "SyncLength",
            "whole_number": "WholeNumber"}
    for record, order in group_orders():
        names = RECORDS[record]["param_orders"][order] if order else [f["name"] for f in fields_of(record)]
        out += (
            f"struct {rows_struct(record, order)} {{\n"
            "  template <class R, class V>\n"
            "  static constexpr void each(R& r, V&& v) {\n"
        )
        for name in names:
            f = field_named(record, name)
            out += f"    v(r.{name}, {tags[conversion(f['type'], f)]}{{}});\n"
        out += "  }\n};\n"
    out += (
        "\n// Every parameter of the settings in ascending id order: the groups of rows\n"
        "// of one record, and single values.\n"
        "template <class S, class V>\n"
        "constexpr void each_settings_param(S& s, V&& v) {\n"
    )
    for first_id, kind, path, how in bindings:
        if kind == "group":
            out += f"  v.group({first_id}, s.{path}, {how}{{}});\n"
        else:
            out += f"  v.single({first_id}, s.{path}, {tags[how]}{{}});\n"
    out += "}\n\n}  // namespace lumentide::param_table\n"
    return out


# ---- TypeScript ------------------------------------------------------------------

def ts_type(t):
    if is_list(t):
        of, length = list_of(t)
        return "[" + ", ".join([ts_type(of)] * length) + "]"
    return {"f32": "number", "u8": "number", "bool": "boolean"}.get(t, t)


def ts_doc(text, indent=""):
    text = text[0].upper() + text[1:]
    if not text.endswith("."):
        text += "."
    line = f"{indent}/** {text} */\n"
    if len(line) <= 110:
        return line
    return f"{indent}/**\n" + "".join(f"{indent} * {part}\n" for part in wrap(text, 100 - len(indent))) + f"{indent} */\n"


def types_ts():
    out = header([
        "The synth settings record in its JSON form: the engine's settings as the plug-in",
        'sends them ("synth" of "init" and "params"), as the page stores them under',
        '"lumentide.synth" and as the page\'s oscillator plays them. Members are listed in',
        "the engine's declaration order.",
    ])
    for e in table.ENUMS:
        out += f"\nexport type {e['name']} = " + " | ".join(f"'{name}'" for name, _ in e["values"]) + ";\n"
    for r in table.RECORDS:
        name = "SynthSettings" if r["name"] == "Settings" else r["name"]
        out += "\n" + ts_doc(r["doc"]) + f"export interface {name} {{\n"
        for f in r["fields"]:
            doc = f.get("doc")
            optional = f.get("optional_in_page")
            if optional:
                absent = field_default(f)
                doc = f"{doc}. Absent means {str(absent).lower() if isinstance(absent, bool) else absent}"
            if doc:
                out += ts_doc(doc, "  ")
            out += f"  {f['name']}{'?' if optional else ''}: {ts_type(f['type'])};\n"
        out += "}\n"
        if r["name"] == "Route":
            out += "\nexport type RouteTarget = keyof Route;\n"
    ids = "".join(f"\n  | '{source_id}'" for source_id, _, _ in mod_sources())
    out += f"\n/** The modulation sources, as the page names them, in engine order. */\nexport type SourceId ={ids};\n"
    return out


def ts_value(t, v, indent, page):
    """A default value as TypeScript; `page` leaves out the members the page may leave out."""
    if is_list(t):
        of, _ = list_of(t)
        items = [ts_value(of, x, indent + "  ", page) for x in v]
        flat = "[" + ", ".join(items) + "]"
        if len(flat) + len(indent) <= 100:
            return flat
        return "[\n" + "".join(f"{indent}  {item},\n" for item in items) + f"{indent}]"
    if t in ("f32", "u8"):
        return ts_number(v)
    if t == "bool":
        return "true" if v else "false"
    if t in ENUMS:
        return f"'{v}'"
    parts = [f"{f['name']}: {ts_value(f['type'], v[f['name']], indent + '  ', page)}"
             for f in fields_of(t) if not (page and f.get("optional_in_page"))]
    flat = "{ " + ", ".join(parts) + " }"
    if "\n" not in flat and len(flat) + len(indent) <= 100:
        return flat
    return "{\n" + "".join(f"{indent}  {part},\n" for part in parts) + f"{indent}}}"


def ts_fields(record):
    items = []
    for f in fields_of(record):
        t = f["type"]
        parts = [f"name: '{f['name']}'", f"required: {'true' if f.get('required') else 'false'}",
                 f"type: {ts_field_type(t)}"]
        if not f.get("required"):
            parts.append(f"absent: {ts_value(t, field_default(f), '    ', page=False)}")
        span = ranges().get(record, {}).get(f["name"])
        if span and (t == "u8" or is_list(t) and list_of(t)[0] == "u8"):
            parts.append(f"range: [{ts_number(span[0])}, {ts_number(span[1])}]")
        line = "  { " + ", ".join(parts) + " },\n"
        if len(line) > 111 or "\n" in line[:-1]:
            line = "  {\n" + "".join(f"    {part},\n" for part in parts) + "  },\n"
        items.append(line)
    return items


def ts_field_type(t):
    if is_list(t):
        of, length = list_of(t)
        return f"{{ list: {ts_field_type(of)}, length: {length} }}"
    if t in ("f32", "u8", "bool"):
        return f"'{t}'"
    if t in ENUMS:
        return f"{{ names: {camel(t)}s }}"
    return f"{{ fields: {camel(t)}Fields }}"


def settings_table_ts():
    out = header([
        "The synth settings' defaults, names, ranges and fields, for the page and its",
        "oscillator.",
    ])
    names = sorted({e["name"] for e in table.ENUMS} | {"ModMatrix", "RouteTarget", "SourceId", "SynthSettings"})
    out += f"\nimport type {{ {', '.join(names)} }} from './types';\n\n"
    out += (
        "/** A fresh copy of the settings' defaults (without the members the page may leave out). */\n"
        "export function defaultSettings(): SynthSettings {\n"
        f"  return {ts_value('Settings', record_default('Settings'), '  ', page=True)};\n"
        "}\n"
    )
    for e in table.ENUMS:
        t = e["name"]
        values = ", ".join(f"'{name}'" for name, _ in e["values"])
        labels = "".join(f"  {name}: '{label}',\n" for name, label in e["values"])
        out += (
            f"\n/** The {t} values in the engine's order. */\n"
            f"export const {camel(t)}s: readonly {t}[] = [{values}];\n\n"
            "/** Their labels, as the parameters' options name them. */\n"
            f"export const {camel(t)}Labels: Readonly<Record<{t}, string>> = {{\n{labels}}};\n"
        )
    out += "\n// The numbers the engine stores values and positions as (plain constants, so\n// that the oscillator's loops compare with literals).\n"
    for e in table.ENUMS:
        out += "".join(f"export const {snake_upper(e['name'])}_{name.upper()} = {i};\n"
                       for i, (name, _) in enumerate(e["values"]))
    route = [f["name"] for f in fields_of("Route")]
    out += "".join(f"export const ROUTE_{name.upper()} = {i};\n" for i, name in enumerate(route))
    out += f"export const ROUTE_SIZE = {len(route)};\n"
    out += "".join(f"export const SOURCE_{sid.upper()} = {i};\n" for i, (sid, _, _) in enumerate(mod_sources()))
    out += f"export const SOURCE_COUNT = {len(mod_sources())};\n"
    lengths = "".join(f"  {{ label: '{label}', length: {ts_number(beats)} }},\n" for label, beats in table.SYNC_LENGTHS)
    out += (
        "\n/** The note lengths an LFO can follow the tempo at, longest first: label and length in quarter notes. */\n"
        f"export const syncLengths: readonly {{ label: string; length: number }}[] = [\n{lengths}];\n"
    )
    targets = "".join(f"  {{ id: '{f['name']}', label: '{f['param']['word']}' }},\n" for f in fields_of("Route"))
    out += (
        "\n/** The members of a route in declaration order, each with the word its parameters use. */\n"
        f"export const routeTargets: readonly {{ id: RouteTarget; label: string }}[] = [\n{targets}];\n"
    )
    sources = "".join(
        f"  {{ id: '{sid}', member: '{member}', entry: {'null' if entry is None else entry} }},\n"
        for sid, member, entry in mod_sources())
    out += (
        "\n/** The modulation sources in engine order, and where in the matrix each one's route is. */\n"
        f"export const modSourceRoutes: readonly {{ id: SourceId; member: keyof ModMatrix; entry: number | null }}[] = [\n"
        f"{sources}];\n"
    )
    out += "\n/** The range [min, max] of each member that its parameters give one, by record and member. */\n"
    out += "export const settingRanges = {\n"
    for record, members in ranges().items():
        inner = ", ".join(f"{name}: [{ts_number(lo)}, {ts_number(hi)}]" for name, (lo, hi) in members.items())
        out += f"  {record}: {{ {inner} }},\n"
    out += "} as const;\n"
    out += (
        "\n/** A member's type in the JSON form. */\n"
        "export type FieldType =\n"
        "  | 'f32'\n"
        "  | 'bool'\n"
        "  | 'u8'\n"
        "  | { readonly names: readonly string[] }\n"
        "  | { readonly fields: readonly Field[] }\n"
        "  | { readonly list: FieldType; readonly length: number };\n\n"
        "/** A member of a record, for the readers that walk the settings. */\n"
        "export interface Field {\n"
        "  readonly name: string;\n"
        "  /** The engine refuses a record without it. */\n"
        "  readonly required: boolean;\n"
        "  readonly type: FieldType;\n"
        "  /** What the engine takes when an optional member is absent. */\n"
        "  readonly absent?: unknown;\n"
        "  /** For whole numbers: the range its parameters take, which the page keeps to. */\n"
        "  readonly range?: readonly [number, number];\n"
        "}\n"
    )
    for r in table.RECORDS:
        out += f"\nexport const {camel(r['name'])}Fields: readonly Field[] = [\n" + "".join(ts_fields(r["name"])) + "];\n"
    return out


# ---- files -------------------------------------------------------------------------

def outputs(rows, bindings):
    return {
        "libs/lumensynth/include/lumensynth/settings_model.hpp": settings_model_hpp(),
        "core/include/lumentide/param_count.hpp": param_count_hpp(rows),
        "core/src/param_table.hpp": param_table_hpp(rows, bindings),
        "web/src/lib/synth/types.ts": types_ts(),
        "web/src/lib/synth/settingsTable.ts": settings_table_ts(),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing; exit 1 when a file differs")
    parser.add_argument("--root", default=ROOT, type=pathlib.Path, help="the repository (default: this script's)")
    args = parser.parse_args()
    problems = param_ids.check_orders(groups(), RECORDS)
    rows, bindings = parameters()
    given = param_ids.read(HERE / param_ids.FILE)
    problems += param_ids.id_problems(rows, given)
    if problems:
        param_ids.fail(problems)
    files = [(args.root / name, name, text) for name, text in outputs(rows, bindings).items()]
    files.append((HERE / param_ids.FILE, param_ids.PATH, param_ids.text(param_ids.updated(rows, given))))
    stale = []
    for path, name, text in files:
        current = path.read_text(encoding="utf-8") if path.is_file() else None
        if current == text:
            continue
        stale.append(name)
        if not args.check:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
            print(f"wrote {name}")
    if args.check and stale:
        print("stale (run python3 " + SCRIPT + "):\n  " + "\n  ".join(stale), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
