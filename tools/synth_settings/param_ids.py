"""Keeps the host parameter ids of the synth settings fixed.

Hosts store parameter ids in their projects and automation lanes, so an id
must keep naming the same parameter for good. The table derives the ids from
positions (a group's first id plus the field's place in the group's order), and
param_ids.txt, beside the table, holds every id ever given with the name of its
row. The generator checks every row against that list before it writes a file:

    - a name the list holds keeps its id;
    - a new name takes an id the list has never held, retired ones included;
    - no two rows share an id;
    - each order a group uses lists every field of its record once, and a
      group's row order lists the same fields.

So a new field goes last in its record and in each of the record's orders,
where it takes, in every group, the id after the group's last; a new parameter
of its own takes an id the list has never held. The generator then adds the new
ids to the list and marks the ids of removed rows retired. A renamed parameter
keeps its id when its name is changed in the list as well.
"""
import re
import sys
from collections import Counter

FILE = "param_ids.txt"
PATH = f"tools/synth_settings/{FILE}"
RETIRED = "(retired) "
HINT = (
    "Hosts keep parameter ids in projects and automation, so each name keeps its id for good. Put a new\n"
    "field last in its record and in each of the record's orders: it then takes the id after its group's\n"
    f"last. Give a new parameter of its own an id that {PATH} has never held.\n"
    "A renamed parameter keeps its id when its name is changed in that list too."
)
HEADER = (
    "# Every host parameter id the synth settings have given, with the name of its row.\n"
    "# Hosts keep these ids in projects and automation, so a name keeps its id for good\n"
    '# and an id is never given to another name; "(retired)" marks an id whose row is\n'
    "# gone. make_synth_settings.py adds the ids of new rows, marks those of removed\n"
    "# rows, and refuses a table that would move an id listed here or give it again.\n"
    "# To rename a parameter, change its name here as well as in the table.\n"
)
LINE = re.compile(r"(\d+) (\(retired\) )?(\S.*)")


def fail(problems):
    sys.exit("settings_table.py would break the host parameters:\n" + "".join(f"  {p}\n" for p in problems) + HINT)


def span(first_id, count):
    return f"{first_id}-{first_id + count - 1}" if count > 1 else str(first_id)


def listing(ids):
    ids = [str(i) for i in ids]
    return ids[0] if len(ids) == 1 else ", ".join(ids[:-1]) + " and " + ids[-1]


# ---- orders ------------------------------------------------------------------

def check_orders(groups, records):
    """Problems of the orders the groups use; exits at once on one that rows cannot be made from.

    groups: (entry, record name) of each group of the parameter table.
    """
    problems, broken, users = [], [], {}
    for entry, record in groups:
        users.setdefault((record, entry.get("order")), []).append(entry)
    for (record, order), entries in users.items():
        fields = [f["name"] for f in records[record]["fields"]]
        which = f'{record} order "{order}"' if order else f"{record} (declaration order)"
        if order is not None and order not in records[record].get("param_orders", {}):
            broken.append(f"{which} is not among the record's param_orders")
            continue
        names = fields if order is None else records[record]["param_orders"][order]
        for name, times in Counter(names).items():
            if name not in fields:
                broken.append(f'{which} names "{name}", which {record} does not have')
            elif times > 1:
                broken.append(f'{which} lists field "{name}" {times} times')
        for f in records[record]["fields"]:
            if f["name"] in names and "param" not in f:
                broken.append(f'{record} field "{f["name"]}" has no "param", which its groups need')
        for k, name in enumerate(n for n in fields if n not in names):
            at = [e["first_id"] + len(names) + k for e in entries]
            problems.append(
                f'{which} leaves out field "{name}": the groups '
                + ", ".join(f'{e["group"]} (ids {span(e["first_id"], len(names))})' for e in entries)
                + f" would have no row for it. Added at the end of the list it takes ids {listing(at)}."
            )
        for e in entries:
            rows = e.get("row_order", names)
            for name, times in Counter(rows).items():
                if name not in names or times > 1:
                    broken.append(f'group {e["group"]}: its row_order lists "{name}" {times} times, its ids'
                                  f' {names.count(name)} times')
            for name in names:
                if name not in rows:
                    problems.append(f'group {e["group"]}: its row_order leaves out field "{name}", so its id'
                                    f' {e["first_id"] + names.index(name)} would have no row')
    if broken:
        fail(broken)
    return problems


# ---- the list of ids -----------------------------------------------------------

def read(path):
    """The list: {id: (name, retired)}. Exits when it is missing or malformed."""
    if not path.is_file():
        sys.exit(f"{PATH} is missing: it holds the ids hosts have stored. Restore it from git.")
    given, names = {}, set()
    for number, text in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not text or text.startswith("#"):
            continue
        match = LINE.fullmatch(text)
        if not match:
            sys.exit(f'{PATH}:{number}: expected "<id> <name>" or "<id> (retired) <name>"')
        pid, retired, name = int(match[1]), bool(match[2]), match[3]
        if pid in given or name in names:
            sys.exit(f"{PATH}:{number}: id {pid} or name {name} is listed twice")
        given[pid] = (name, retired)
        names.add(name)
    return given


def id_problems(rows, given):
    """What the rows would move, give again or share. Each row has id, name and source (what it stands for)."""
    problems, moved, reused = [], {}, {}
    held = {name: pid for pid, (name, _) in given.items()}
    for row in rows:
        name, pid = row["name"], row["id"]
        if name in held and held[name] != pid:
            moved.setdefault(row["source"], []).append(f"{name} from {held[name]} to {pid}")
        elif name not in held and pid in given:
            holder, retired = given[pid]
            reused.setdefault(row["source"], []).append(
                f"{name} {pid} (held by {holder}{', retired' if retired else ''})")
    for source, items in moved.items():
        problems.append(f"{source} would move: " + ", ".join(items))
    for source, items in reused.items():
        problems.append(f"new rows of {source} would take ids given before: " + ", ".join(items))
    for pid, count in Counter(row["id"] for row in rows).items():
        if count > 1:
            problems.append(f"id {pid} would be shared by " + listing([r["name"] for r in rows if r["id"] == pid]))
    return problems


def updated(rows, given):
    """The list after the rows: new rows added, rows that are gone retired."""
    live = {row["name"]: row["id"] for row in rows}
    out = {pid: (name, name not in live) for pid, (name, _) in given.items()}
    out.update({pid: (name, False) for name, pid in live.items()})
    return out


def text(given):
    return HEADER + "".join(
        f"{pid} {RETIRED if retired else ''}{name}\n" for pid, (name, retired) in sorted(given.items()))
