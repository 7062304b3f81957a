#!/usr/bin/env python3
"""The settings generator keeps the host parameter ids.

Each case runs the generator on a copy of the table with an edit, in steps that
share one list of ids, and checks that it refuses the edit with a message naming
the field and the ids at stake, or that it writes the list it should.
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
IDS = "param_ids.txt"
COPIED = ("make_synth_settings.py", "param_ids.py", IDS)

# The copy's settings_table.py: the real table, then a case's edit. The helpers
# find things by name, so that the cases outlive other edits of the table.
PRELUDE = '''\
from real_table import *  # noqa: F401,F403


def record(name):
    return next(r for r in RECORDS if r["name"] == name)


def place(record_name, field):
    return [f["name"] for f in record(record_name)["fields"]].index(field)


def group(name):
    return next(e for e in PARAMETERS if e.get("group") == name and "first_id" in e)


def parameter(name):
    return next(e for e in PARAMETERS if e.get("name") == name)


def amount(name, word):
    return {"name": name, "type": "f32", "default": 0,
            "param": {"word": word, "kind": "Continuous", "min": -1, "max": 1}}


def own(name, pid):
    return {"id": pid, "name": name, "group": "Output", "kind": "Continuous", "min": 0, "max": 1, "default": 0}


'''

ADD_DRIVE = """\
record("Route")["fields"].append(amount("drive", "Drive"))
record("Route")["param_orders"]["amp_first"].append("drive")
"""
REMOVE_SYNC = 'del record("Lfo")["fields"][place("Lfo", "sync")]\n'
ADD_PHASE = 'record("Lfo")["fields"].append(amount("phase", "Phase"))\n'
RENAME_RES = 'record("Route")["fields"][place("Route", "res")]["param"]["word"] = "Res"\n'

# name: the steps, each an edit of the table (and of the list, as (old, new)
# text), and the texts the refusal names or the lines the written list holds
# (`unchanged`: all of them as they were).
CASES = {
    "the table as it is keeps its list": [{"edit": "", "written": ["403 LFO 1 → Cutoff"], "unchanged": True}],
    "a field inserted before an existing one moves its ids": [{
        "edit": 'record("Route")["fields"].insert(place("Route", "cutoff"), amount("drive", "Drive"))\n'
                'record("Route")["param_orders"]["amp_first"].append("drive")\n'
                'group("Mod/Env 2")["row_order"].append("drive")\n',
        "refused": ['Route field "cutoff" would move', "LFO 1 → Cutoff from 403 to 404",
                    "LFO 3 → Amp from 426 to 427", 'new rows of Route field "drive"',
                    "LFO 1 → Drive 403 (held by LFO 1 → Cutoff)"],
    }],
    "an order list that leaves out a field": [{
        "edit": 'record("Route")["fields"].append(amount("drive", "Drive"))\n',
        "refused": ['Route order "amp_first" leaves out field "drive"', "Mod/Env 1 (ids 430-436)",
                    "Mod/CC C (ids 510-516)", "437, 447", "507 and 517"],
    }],
    "a group's row order that leaves out a field": [{
        "edit": ADD_DRIVE,
        "refused": ['group Mod/Env 2: its row_order leaves out field "drive"', "id 447"],
    }],
    "a field added last in its record and its orders takes new ids": [{
        "edit": ADD_DRIVE + 'group("Mod/Env 2")["row_order"].append("drive")\n',
        "written": ["406 LFO 1 → Amp", "407 LFO 1 → Drive", "437 Env 1 → Drive", "447 Env 2 → Drive",
                    "517 CC C → Drive", "520 CC A Number"],
    }],
    "a removed field's ids are never given again": [
        {"edit": REMOVE_SYNC, "written": ["302 LFO 1 Polarity", "303 (retired) LFO 1 Sync"]},
        {"edit": REMOVE_SYNC + ADD_PHASE,
         "refused": ['new rows of Lfo field "phase"', "LFO 1 Phase 303 (held by LFO 1 Sync, retired)"]},
    ],
    "a removed field that comes back keeps its ids": [
        {"edit": REMOVE_SYNC, "written": ["323 (retired) LFO 3 Sync"]},
        {"edit": "", "written": ["323 LFO 3 Sync"]},
    ],
    "an id changed in the table": [{
        "edit": 'parameter("CC A Number")["id"] = 523\n',
        "refused": ['setting "cc[0]" would move: CC A Number from 520 to 523'],
    }],
    "two rows on one id": [{
        "edit": 'PARAMETERS += [own("Output Gain", 600), own("Output Pan", 600)]\n',
        "refused": ["id 600 would be shared by Output Gain and Output Pan"],
    }],
    "a rename leaves its id to no other name": [{
        "edit": RENAME_RES,
        "refused": ['new rows of Route field "res"', "LFO 1 → Res 404 (held by LFO 1 → Resonance)"],
    }],
    "a rename in the list too keeps the id": [{
        "edit": RENAME_RES,
        "list": ("→ Resonance\n", "→ Res\n"),
        "written": ["404 LFO 1 → Res", "515 CC C → Res"],
    }],
}


def run_generator(folder, root):
    return subprocess.run([sys.executable, str(folder / "make_synth_settings.py"), "--root", str(root)],
                          capture_output=True, encoding="utf-8", env=os.environ | {"PYTHONIOENCODING": "utf-8"})


class GeneratorKeepsIds(unittest.TestCase):
    def test_cases(self):
        for name, steps in CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                folder = root / "tools" / "synth_settings"
                folder.mkdir(parents=True)
                for file in COPIED:
                    (folder / file).write_bytes((HERE / file).read_bytes())
                (folder / "real_table.py").write_bytes((HERE / "settings_table.py").read_bytes())
                for number, step in enumerate(steps, 1):
                    self.run_step(root, folder, step, f"{name}, step {number}")

    def run_step(self, root, folder, step, label):
        ids = folder / IDS
        if "list" in step:
            old, new = step["list"]
            ids.write_text(ids.read_text(encoding="utf-8").replace(old, new), encoding="utf-8")
        (folder / "settings_table.py").write_text(PRELUDE + step["edit"], encoding="utf-8")
        before = ids.read_text(encoding="utf-8")
        count = root / "core/include/lumentide/param_count.hpp"
        count.unlink(missing_ok=True)
        result = run_generator(folder, root)
        if "refused" in step:
            self.assertNotEqual(result.returncode, 0, f"{label}: the generator took the edit")
            for text in step["refused"]:
                self.assertIn(text, result.stderr, label)
            self.assertEqual(ids.read_text(encoding="utf-8"), before, f"{label}: the list changed")
            self.assertFalse(count.exists(), f"{label}: a file was written")
        else:
            self.assertEqual(result.returncode, 0, f"{label}: {result.stderr}")
            lines = ids.read_text(encoding="utf-8").splitlines()
            for line in step["written"]:
                self.assertIn(line, lines, label)
            if step.get("unchanged"):
                self.assertEqual(ids.read_text(encoding="utf-8"), before, label)
            self.assertTrue(count.exists(), label)


if __name__ == "__main__":
    unittest.main()
