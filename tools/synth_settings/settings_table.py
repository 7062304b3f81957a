"""The synth settings, in one table.

Everything the engine, the plug-in core and the page need to know about a
setting is written here once: its record and JSON member name, its type and
default, whether the engine's reader requires it, and the host parameter it is
stored in (id, name, group, kind, unit and range). make_synth_settings.py
generates the code of both languages from it:

    libs/lumensynth/include/lumensynth/settings_model.hpp  the records and their field lists
    core/include/lumentide/param_count.hpp                the parameter table's size
    core/src/param_table.hpp                              the parameter rows and where each lands
    web/src/lib/synth/types.ts                            the page's types of the JSON form
    web/src/lib/synth/settingsTable.ts                    the page's defaults, names, ranges and fields

Adding a setting: add its field below (and its parameter rows), run
`python3 tools/synth_settings/make_synth_settings.py`, then use it in the engine
(and in the page's oscillator) and give it a control in the page. Host parameter
ids never move (param_ids.py): a new field goes last in its record and in each
of the record's param_orders, and the generator adds its ids to param_ids.txt.

Field entries:
    name      the member name, the same in C++, in JSON and in TypeScript
    type      "f32", "bool", "u8", an enumeration's or a record's name, or
              ("list", type, length)
    default   the value of a fresh record; for a record-typed field, the members
              that differ from that record's defaults
    required  the engine's reader refuses a record without it (default False)
    optional_in_page
              the page's records may leave it out (its TypeScript member is
              optional, and the page's defaults do not list it)
    doc       one line for the C++ and TypeScript declarations
    param     how a parameter row of the field looks: its word in the row's
              name, its kind, unit and range (choice rows take their labels
              from the enumeration, from `options`, or from the sync lengths)
"""

# ---- enumerations -------------------------------------------------------------

# Each value: its JSON name and its label (the parameters' option text; the page
# names LFO shapes by it too). Stored in 8 bits, numbered in this order.
ENUMS = [
    {
        "name": "LfoShape",
        "values": [
            ("sine", "Sine"),
            ("triangle", "Triangle"),
            ("saw", "Saw"),
            ("square", "Square"),
            ("random", "Random"),
        ],
    },
    {
        "name": "FilterType",
        "values": [
            ("off", "Off"),
            ("lowpass", "Low-pass"),
            ("highpass", "High-pass"),
            ("bandpass", "Band-pass"),
        ],
    },
]

# The note lengths an LFO can follow the tempo at, longest first: label and
# length in beats (quarter notes). An LFO's sync parameter names them by number:
# 0 is "Off", 1 to 15 these. Fractions are written as "a/b".
SYNC_OFF = "Off"
SYNC_LENGTHS = [
    ("8 bars", 32),
    ("4 bars", 16),
    ("2 bars", 8),
    ("1 bar", 4),
    ("1/2", 2),
    ("1/4.", 1.5),
    ("1/4", 1),
    ("1/4T", "2/3"),
    ("1/8.", 0.75),
    ("1/8", 0.5),
    ("1/8T", "1/3"),
    ("1/16.", 0.375),
    ("1/16", 0.25),
    ("1/16T", "1/6"),
    ("1/32", 0.125),
]

# ---- records ------------------------------------------------------------------

# In dependency order; fields in declaration order, which is also the order of
# the JSON array form.
RECORDS = [
    {
        "name": "Adsr",
        "doc": "One ADSR envelope; times in seconds, sustain level 0..1.",
        # How the record's parameter rows are named from a group's prefix.
        "param_name": "{prefix} {word}",
        "fields": [
            {"name": "a", "type": "f32", "default": 0.005, "required": True, "doc": "attack time in seconds",
             "param": {"word": "Attack", "kind": "Logarithmic", "unit": "s", "min": 0.001, "max": 4}},
            {"name": "d", "type": "f32", "default": 0.2, "required": True,
             "doc": "decay time in seconds (from 1 to the sustain level)",
             "param": {"word": "Decay", "kind": "Logarithmic", "unit": "s", "min": 0.005, "max": 6}},
            {"name": "s", "type": "f32", "default": 0.8, "required": True, "doc": "sustain level 0..1",
             "param": {"word": "Sustain", "kind": "Continuous", "min": 0, "max": 1}},
            {"name": "r", "type": "f32", "default": 0.25, "required": True,
             "doc": "release time in seconds (from 1 to 0)",
             "param": {"word": "Release", "kind": "Logarithmic", "unit": "s", "min": 0.005, "max": 8}},
        ],
    },
    {
        "name": "Lfo",
        "doc": "One low-frequency oscillator.",
        "param_name": "{prefix} {word}",
        "fields": [
            {"name": "rate", "type": "f32", "default": 0.5, "required": True, "doc": "free-running rate in Hz",
             "param": {"word": "Rate", "kind": "Logarithmic", "unit": "Hz", "min": 0.01, "max": 20}},
            {"name": "shape", "type": "LfoShape", "default": "sine", "required": True, "doc": "waveform",
             "param": {"word": "Shape", "kind": "Choice"}},
            {"name": "unipolar", "type": "bool", "default": False, "optional_in_page": True,
             "doc": "output mapped from -1..1 to 0..1",
             "param": {"word": "Polarity", "kind": "Choice", "options": ["Bipolar", "Unipolar"]}},
            {"name": "sync", "type": "f32", "default": 0, "optional_in_page": True,
             "doc": "period in beats (quarter notes) when following the tempo; 0 = free-running at `rate`",
             "param": {"word": "Sync", "kind": "Choice", "options": "sync lengths"}},
        ],
    },
    {
        "name": "Route",
        "doc": "The amounts by which one modulation source moves the seven destinations.",
        "param_name": "{prefix} \u2192 {word}",
        # Other orders in which groups list the record's parameters (besides the
        # declaration order).
        "param_orders": {"amp_first": ["amp", "x", "y", "z", "cutoff", "res", "pitch"]},
        "fields": [
            {"name": "x", "type": "f32", "default": 0, "doc": "table position X, in units of the whole axis",
             "param": {"word": "X", "kind": "Continuous", "min": -1, "max": 1}},
            {"name": "y", "type": "f32", "default": 0, "doc": "table position Y",
             "param": {"word": "Y", "kind": "Continuous", "min": -1, "max": 1}},
            {"name": "z", "type": "f32", "default": 0, "doc": "table position Z",
             "param": {"word": "Z", "kind": "Continuous", "min": -1, "max": 1}},
            {"name": "cutoff", "type": "f32", "default": 0, "doc": "filter cutoff, in units of six octaves",
             "param": {"word": "Cutoff", "kind": "Continuous", "min": -1, "max": 1}},
            {"name": "res", "type": "f32", "default": 0, "doc": "filter resonance, added",
             "param": {"word": "Resonance", "kind": "Continuous", "min": -1, "max": 1}},
            {"name": "pitch", "type": "f32", "default": 0, "doc": "pitch, curved: 24 * p * |p| semitones",
             "param": {"word": "Pitch", "kind": "PitchDepth", "min": -1, "max": 1}},
            {"name": "amp", "type": "f32", "default": 0,
             "doc": "amplitude, added to 1; for the env source the weight of the amplitude envelope",
             "param": {"word": "Amp", "kind": "Continuous", "min": -1, "max": 1}},
        ],
    },
    # The modulation sources are the matrix's routes in declaration order; the page
    # names them by member ("env"), or member and entry ("lfo0", "cc2").
    {
        "name": "ModMatrix",
        "doc": "Twelve routes, one per modulation source; engine source order: lfo 1-3, env, env2, vel,"
               " wheel, pressure, key, cc A-C.",
        "fields": [
            {"name": "lfo", "type": ("list", "Route", 3), "required": True},
            {"name": "env", "type": "Route", "default": {"amp": 1}, "required": True},
            {"name": "env2", "type": "Route"},
            {"name": "vel", "type": "Route"},
            {"name": "wheel", "type": "Route"},
            {"name": "pressure", "type": "Route"},
            {"name": "key", "type": "Route"},
            {"name": "cc", "type": ("list", "Route", 3)},
        ],
    },
    {
        "name": "Filter",
        "doc": "The voice filter.",
        "param_name": "{prefix} {word}",
        "fields": [
            {"name": "type", "type": "FilterType", "default": "off", "required": True,
             "param": {"word": "Type", "kind": "Choice"}},
            {"name": "cutoff", "type": "f32", "default": 2000, "required": True, "doc": "Hz before modulation",
             "param": {"word": "Cutoff", "kind": "Logarithmic", "unit": "Hz", "min": 20, "max": 20000}},
            {"name": "resonance", "type": "f32", "default": 0.2, "required": True, "doc": "0..1 before modulation",
             "param": {"word": "Resonance", "kind": "Continuous", "min": 0, "max": 1}},
        ],
    },
    {
        "name": "Settings",
        "doc": "The complete sound the engine plays, apart from the wavetable and the three positions.",
        "fields": [
            {"name": "adsr", "type": "Adsr", "required": True,
             "doc": "envelope 1: shapes the amplitude and is the env source"},
            {"name": "adsr2", "type": "Adsr", "default": {"a": 0.3, "d": 0.8, "s": 0.3, "r": 0.6},
             "doc": "envelope 2: the env2 source"},
            {"name": "lfos", "type": ("list", "Lfo", 3), "required": True,
             "default": [{"rate": 0.5}, {"rate": 2, "shape": "triangle"}, {"rate": 0.1}]},
            {"name": "mod", "type": "ModMatrix", "required": True},
            {"name": "filter", "type": "Filter"},
            {"name": "tempo", "type": "f32", "default": 120, "doc": "beats per minute when the host gives none"},
            {"name": "cc", "type": ("list", "u8", 3), "default": [16, 17, 18],
             "doc": "MIDI controller numbers of the sources cc A, cc B and cc C"},
        ],
    },
]

# ---- host parameters --------------------------------------------------------

AMP_FIRST = "amp_first"

# The host's parameter rows, in the order the host enumerates them. Three kinds
# of entry:
#   - a parameter of its own, with no setting behind it (id, name, group, kind,
#     unit, min, max, default);
#   - a group: the fields of one record of the settings (`setting` is its path),
#     field i at `first_id` + i in the record's declaration order or in one of its
#     `param_orders`; each row named from `prefix` and the field's word, with the
#     field's kind, unit and range (`min` overrides a field's minimum) and the
#     setting's default; `row_order` lists the rows in another order than by id
#     (every order lists every field of the record once);
#   - a single value of the settings (`setting`, id, name, group, kind, range).
PARAMETERS = [
    {"id": 1, "name": "Position X", "group": "Position", "kind": "Continuous", "min": 0, "max": 1, "default": 0},
    {"id": 2, "name": "Position Y", "group": "Position", "kind": "Continuous", "min": 0, "max": 1, "default": 0},
    {"id": 3, "name": "Position Z", "group": "Position", "kind": "Continuous", "min": 0, "max": 1, "default": 0},
    # The scan speeds are stored and saved, hidden from the host and not played.
    {"id": 10, "name": "Scan X Speed", "group": "Position", "kind": "Continuous", "unit": "Hz",
     "min": 0, "max": 4, "default": 0},
    {"id": 11, "name": "Scan Y Speed", "group": "Position", "kind": "Continuous", "unit": "Hz",
     "min": 0, "max": 4, "default": 0},
    {"id": 12, "name": "Scan Z Speed", "group": "Position", "kind": "Continuous", "unit": "Hz",
     "min": 0, "max": 4, "default": 0},
    {"setting": "adsr", "first_id": 100, "prefix": "Env 1", "group": "Envelope 1"},
    {"setting": "adsr2", "first_id": 110, "prefix": "Env 2", "group": "Envelope 2"},
    {"setting": "filter", "first_id": 200, "prefix": "Filter", "group": "Filter"},
    {"setting": "lfos[0]", "first_id": 300, "prefix": "LFO 1", "group": "LFO 1"},
    {"setting": "lfos[1]", "first_id": 310, "prefix": "LFO 2", "group": "LFO 2"},
    {"setting": "lfos[2]", "first_id": 320, "prefix": "LFO 3", "group": "LFO 3"},
    # The modulation depths: the three LFO sources list X .. Amp, the others Amp first.
    {"setting": "mod.lfo[0]", "first_id": 400, "prefix": "LFO 1", "group": "Mod/LFO 1"},
    {"setting": "mod.lfo[1]", "first_id": 410, "prefix": "LFO 2", "group": "Mod/LFO 2"},
    {"setting": "mod.lfo[2]", "first_id": 420, "prefix": "LFO 3", "group": "Mod/LFO 3"},
    # Env 1 -> Amp is the amplitude envelope's weight: 0..1, default 1.
    {"setting": "mod.env", "first_id": 430, "prefix": "Env 1", "group": "Mod/Env 1", "order": AMP_FIRST,
     "min": {"amp": 0}},
    # Env 2 lists Amp last, although its id is the group's first.
    {"setting": "mod.env2", "first_id": 440, "prefix": "Env 2", "group": "Mod/Env 2", "order": AMP_FIRST,
     "row_order": ["x", "y", "z", "cutoff", "res", "pitch", "amp"]},
    {"setting": "mod.vel", "first_id": 450, "prefix": "Velocity", "group": "Mod/Velocity", "order": AMP_FIRST},
    {"setting": "mod.wheel", "first_id": 460, "prefix": "Mod Wheel", "group": "Mod/Mod Wheel", "order": AMP_FIRST},
    {"setting": "mod.pressure", "first_id": 470, "prefix": "Pressure", "group": "Mod/Pressure", "order": AMP_FIRST},
    {"setting": "mod.key", "first_id": 480, "prefix": "Key", "group": "Mod/Key", "order": AMP_FIRST},
    {"setting": "mod.cc[0]", "first_id": 490, "prefix": "CC A", "group": "Mod/CC A", "order": AMP_FIRST},
    {"setting": "mod.cc[1]", "first_id": 500, "prefix": "CC B", "group": "Mod/CC B", "order": AMP_FIRST},
    {"setting": "mod.cc[2]", "first_id": 510, "prefix": "CC C", "group": "Mod/CC C", "order": AMP_FIRST},
    {"setting": "cc[0]", "id": 520, "name": "CC A Number", "group": "Mod/CC A", "kind": "Integer", "min": 0, "max": 127},
    {"setting": "cc[1]", "id": 521, "name": "CC B Number", "group": "Mod/CC B", "kind": "Integer", "min": 0, "max": 127},
    {"setting": "cc[2]", "id": 522, "name": "CC C Number", "group": "Mod/CC C", "kind": "Integer", "min": 0, "max": 127},
]
