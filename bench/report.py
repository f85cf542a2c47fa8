#!/usr/bin/env python3
"""Writes the figures of one benchmark run into docs/performance.md, between its markers.

    report.py RESULTS_DIR PAGE

RESULTS_DIR holds the JSON output of each benchmark program (NAME.json, as ./dev bench writes
them). Only the text between the markers is replaced; the page's own explanations stay. The
figures are ratios, which hold from machine to machine where times do not.
"""
import json
import os
import sys

BEGIN = "<!-- figures of ./dev bench: begin -->"
END = "<!-- figures of ./dev bench: end -->"
SIZES = (1000, 10000, 50000)
# The goals: the calls the algorithm prescribes (ratio 1.00 once rounded), the component's own
# cost at most 1.2 times the direct loop, and a flat time per row, taken as at most 1.5 times the
# 1,000-row figure at 50,000 rows.
OWN_COST_GOAL = 1.2
FLAT_GOAL = 1.5


def load(folder, name):
    path = os.path.join(folder, name + ".json")
    if not os.path.exists(path):
        return []
    try:
        with open(path) as f:
            runs = json.load(f)["benchmarks"]
    except (ValueError, KeyError) as e:
        # A program that stopped before it finished its file: its figures are missing.
        print(f"{path}: unreadable results ({e}); its figures are left out", file=sys.stderr)
        return []
    # A benchmark run several times reports the fastest of its runs as a "min" aggregate (the
    # others, disturbed by the machine, are slower): that stands for its runs.
    fastest = {b["run_name"]: b for b in runs
               if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "min"}
    picked = [b for b in runs if b.get("run_type", "iteration") == "iteration"
              and b.get("run_name") not in fastest]
    return picked + [dict(b, name=b["run_name"]) for b in fastest.values()]


def args_of(entry):
    """The integer arguments of a run's name: PM_TASKS/1000 -> [1000]."""
    out = []
    for part in entry["name"].split("/")[1:]:
        if part.isdigit():
            out.append(int(part))
    return out


def seconds(entry):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[entry["time_unit"]]
    return entry["real_time"] * scale


def fmt(x, digits=2):
    return "n/a" if x is None else f"{x:.{digits}f}"


def fmt_against(x, goal):
    """A figure as fmt gives it, with a third digit when two would show it equal to its goal
    though it is over or under it (1.003 against 1.00)."""
    if x is not None and x != goal and fmt(x) == fmt(goal):
        return fmt(x, 3)
    return fmt(x)


def growths(runs, own_key, direct_key):
    """Time per row at 50,000 rows against 1,000, of the component and of its direct loop."""
    if 50000 not in runs or 1000 not in runs:
        return None, None
    big, small = runs[50000], runs[1000]
    direct = (big[direct_key] / small[direct_key]
              if direct_key in big and direct_key in small else None)
    return big[own_key] / small[own_key], direct


def keyword_rows(folder, goals):
    rows = []
    by = {}
    for e in load(folder, "export_bench"):
        a = args_of(e)
        if a:
            by.setdefault(e["name"].split("/")[0], {})[a[0]] = e
    for keyword, runs in by.items():
        calls = [runs[n]["calls_per_row"] / runs[n]["prescribed_calls_per_row"]
                 for n in SIZES if n in runs]
        own = [runs[n]["ratio"] for n in SIZES if n in runs]
        rows.append((f'"{keyword}"', runs, calls, own, *growths(runs, "ns_per_row",
                                                                 "direct_ns_per_row")))
    names = {"BM_SyncTask": "SYNCTASK", "BM_AddTask": "ADDTASK", "BM_SyncTBOM": "SYNCTBOM"}
    sync = {}
    rbom = {}
    for e in load(folder, "sync_bench"):
        base = e["name"].split("/")[0]
        a = args_of(e)
        if base in names and a:
            sync.setdefault(names[base], {})[a[0]] = e
        elif base == "BM_SyncRBOM" and len(a) >= 2:
            rbom[(a[0], a[1])] = e
    for keyword, runs in sync.items():
        calls = [runs[n]["calls_per_record"] / runs[n]["prescribed_calls_per_record"]
                 for n in SIZES if n in runs]
        own = [runs[n]["ratio"] for n in SIZES if n in runs and "ratio" in runs[n]]
        rows.append((f'"{keyword}"', runs, calls, own, *growths(runs, "time_per_record",
                                                                 "direct_time_per_record")))

    lines = ["| keyword | calls / prescribed at 1k / 10k / 50k rows | own time / direct loop at "
             "1k / 10k / 50k | time per row, 50k / 1k (of the direct loop) |",
             "|---|---|---|---|"]
    for name, runs, calls, own, growth, direct_growth in rows:
        lines.append(f"| {name} | {' / '.join(fmt(c) for c in calls)} | "
                     f"{' / '.join(fmt(o) for o in own) if own else 'no direct loop'} | "
                     f"{fmt(growth)} ({fmt(direct_growth)}) |")
        if any(round(c, 2) != 1.00 for c in calls):
            goals.append(f"{name}: automation calls {' / '.join(fmt(c) for c in calls)} of the "
                         "prescribed count")
        if any(o > OWN_COST_GOAL for o in own):
            goals.append(f"{name}: own cost {' / '.join(fmt(o) for o in own)} times the direct "
                         f"loop (goal at most {OWN_COST_GOAL})")
        if not own:
            goals.append(f"{name}: no direct loop yet, so its own cost is not measured")
        if growth is None:
            goals.append(f"{name}: no run at both 1,000 and 50,000 rows, so no growth figure")
        elif growth > FLAT_GOAL:
            goals.append(f"{name}: time per row grows {fmt(growth)} times from 1,000 to 50,000 rows "
                         f"(the direct loop's {fmt(direct_growth)} times)")
    if rbom:
        lines += ["", "| \"SYNCRBOM\" relations, resources | calls / prescribed | own time / direct "
                  "loop | time per relation, against 1,000 relations of 500 resources |",
                  "|---|---|---|---|"]
        ref = rbom.get((1000, 500))
        for (relations, resources), e in sorted(rbom.items()):
            ratio = e["calls_per_record"] / e["prescribed_calls_per_record"]
            grow = e["time_per_record"] / ref["time_per_record"] if ref else None
            own = e.get("ratio")
            lines.append(f"| {relations:,}, {resources:,} | {fmt(ratio)} | {fmt(own)} | "
                         f"{fmt(grow)} |")
            if own is not None and own > OWN_COST_GOAL:
                goals.append(f'"SYNCRBOM" {relations}, {resources}: own cost {fmt(own)} times '
                             "the direct loop")
            if round(ratio, 2) != 1.00:
                goals.append(f'"SYNCRBOM" {relations}, {resources}: calls {fmt(ratio)} of the '
                             "prescribed count")
    return lines


def xml_rows(folder, goals):
    runs = {}
    for e in load(folder, "mspdi_bench"):
        a = args_of(e)
        if a:
            runs.setdefault(e["name"].split("/")[0], {})[a[0]] = e
    bare, opened, saved = (runs.get(k, {}) for k in
                           ("BM_BarePugixmlParse", "BM_OpenMspdi", "BM_SaveMspdi"))
    sizes = sorted(set(bare) & set(opened))
    if not sizes:
        return ["(the project XML benchmark did not run)"]
    lines = ["| project XML | " + " | ".join(f"{n:,} tasks" for n in sizes) + " |",
             "|---|" + "---|" * len(sizes)]
    lines.append("| open / bare pugixml parse | " +
                 " | ".join(fmt(seconds(opened[n]) / seconds(bare[n])) for n in sizes) + " |")
    if set(sizes) <= set(saved):
        lines.append("| save / bare pugixml parse | " +
                     " | ".join(fmt(seconds(saved[n]) / seconds(bare[n])) for n in sizes) + " |")
    if len(sizes) > 1:
        lo, hi = sizes[0], sizes[-1]
        per = (seconds(opened[hi]) / hi) / (seconds(opened[lo]) / lo)
        lines.append(f"| open, time per task {hi:,} / {lo:,} | {fmt(per)} |" + " |" * (len(sizes) - 1))
    return lines


# Files as people write them: opening at most twice a bare pugixml parse, doubling the file at
# most doubling the time, saving at most 1.5 times the opening; peak memory of opening at most
# 1.5 times pugixml's own document, of saving at most twice.
OPEN_PARSE_GOAL = 2.0
SAVE_OPEN_GOAL = 1.5
OPEN_MEMORY_GOAL = 1.5
SAVE_MEMORY_GOAL = 2.0
# Loading a world, and loading and saving it, peak at most this many times what its rows take
# once loaded.
WORLD_MEMORY_GOAL = 1.6
# "SYNCTASK" per record at most twice "PM_TASKS" per record on the same schedule.
SYNC_EXPORT_GOAL = 2.0


def written_runs(folder):
    """The runs of the written files' benchmark by name, then by (tasks, references)."""
    runs = {}
    for e in load(folder, "written_files_bench"):
        a = args_of(e)
        if len(a) >= 2:
            runs.setdefault(e["name"].split("/")[0], {})[(a[0], a[1])] = e
    return runs


def process_growth(process, lo, hi, what="open_seconds"):
    """Time per task at hi tasks against lo, of the fastest fresh processes (the open's, or what
    names); None without both."""
    if (lo, 1) not in process or (hi, 1) not in process:
        return None
    return (process[(hi, 1)][what] / hi) / (process[(lo, 1)][what] / lo)


def paired_growth(growth, lo, hi, what="open_growth"):
    """Time per task at hi tasks against lo, the median of rounds of fresh processes that open
    (or parse) both files one after the other; None when they did not run."""
    return growth.get((lo, hi), {}).get(what)


def written_rows(folder, goals):
    runs = written_runs(folder)
    bare, checked, opened, saved, process, growths = (runs.get(k, {}) for k in (
        "BM_WrittenBareParse", "BM_WrittenXmlChecks", "BM_WrittenOpen", "BM_WrittenSaveAs",
        "BM_WrittenProcess", "BM_WrittenGrowth"))
    sizes = sorted(n for (n, refs) in set(process) | (set(bare) & set(opened)) if refs == 1)
    if not sizes:
        return ["(the benchmark of written files did not run)"]
    name = "written project XML (references in every name)"
    lines = [f"| {name} | " + " | ".join(f"{n:,} tasks" for n in sizes) + " |",
             "|---|" + "---|" * len(sizes)]

    def row(label, values):
        lines.append(f"| {label} | " + " | ".join(fmt(v) for v in values) + " |")

    def each(get):
        return [get(process[(n, 1)]) if (n, 1) in process else None for n in sizes]

    # The goals' figures: fresh processes, the operation alone timed.
    row("fresh process: bare pugixml parse, seconds", each(lambda e: e["parse_seconds"]))
    row("fresh process: open, seconds", each(lambda e: e["open_seconds"]))
    def flag(values, goal, says):
        """A line of the goals not met for each size whose figure is over the goal."""
        for n, r in zip(sizes, values):
            if r is not None and r > goal:
                goals.append(f"written file of {n:,} tasks: {says.format(fmt_against(r, goal))} "
                             f"(goal at most {fmt(goal)})")

    open_parse = each(lambda e: e["open_time_per_parse"])
    row("fresh process: open / bare pugixml parse (median of rounds)", open_parse)
    flag(open_parse, OPEN_PARSE_GOAL, "open {} times the bare parse in a fresh process")
    row("fresh process: open / bare pugixml parse (fastest of each)",
        each(lambda e: e.get("fastest_open_per_parse")))
    # Time per task against the size before it: at most 1 when doubling at most doubles the time.
    pairs = list(zip(sizes, sizes[1:]))
    growth = [None] + [paired_growth(growths, a, b) for a, b in pairs]
    row("fresh process: open, time per task / the size before (median of rounds)", growth)
    flag(growth, 1.0, "open time per task in a fresh process {} times that of the size before")
    spread = [None] + [growths.get(pair) for pair in pairs]
    lines.append("| fresh process: open, time per task / the size before (the middle half of the "
                 "rounds) | " + " | ".join(
                     "n/a" if e is None or "open_growth_low" not in e else
                     f"{fmt(e['open_growth_low'])} to {fmt(e['open_growth_high'])}"
                     for e in spread) + " |")
    row("fresh process: open, time per task / the size before (fastest of each)",
        [None] + [process_growth(process, a, b) for a, b in pairs])
    # The same for the bare parse: what the machine's memory makes of a larger file, for any
    # reader of it.
    row("fresh process: bare parse, time per task / the size before (median of rounds)",
        [None] + [paired_growth(growths, a, b, "parse_growth") for a, b in pairs])
    save_open = each(lambda e: e["save_time_per_open"])
    row("fresh process: \"SaveAs\" beyond the open / open (median of rounds)", save_open)
    flag(save_open, SAVE_OPEN_GOAL, "\"SaveAs\" {} times the open in a fresh process")
    row("fresh process: \"SaveAs\" beyond the open / open (fastest of each)",
        each(lambda e: e.get("fastest_save_per_open")))
    for (n, refs), e in sorted(process.items()):
        if refs == 0 and (n, 1) in process:
            lines.append(f"| fresh process: open of {n:,} tasks with references / without | "
                         f"{fmt(process[(n, 1)]['open_seconds'] / e['open_seconds'])} |" +
                         " |" * (len(sizes) - 1))
    row("peak memory of opening / pugixml's document", each(lambda e: e["open_per_parse"]))
    row("peak memory of saving / pugixml's document", each(lambda e: e["save_per_parse"]))
    row("peak memory per file byte: pugixml's document", each(lambda e: e["parse_per_file"]))
    row("peak memory per file byte: open", each(lambda e: e["open_per_file"]))
    row("peak memory per file byte: save", each(lambda e: e["save_per_file"]))
    for (n, refs), e in sorted(process.items()):
        if refs != 1:
            continue
        if e["open_per_parse"] > OPEN_MEMORY_GOAL:
            goals.append(f"written file of {n:,} tasks: peak memory of opening "
                         f"{fmt(e['open_per_parse'])} times pugixml's document (goal at most "
                         f"{fmt(OPEN_MEMORY_GOAL)})")
        if e["save_per_parse"] > SAVE_MEMORY_GOAL:
            goals.append(f"written file of {n:,} tasks: peak memory of saving "
                         f"{fmt(e['save_per_parse'])} times pugixml's document (goal at most "
                         f"{fmt(SAVE_MEMORY_GOAL)})")

    # Repeated in one process, the heap kept between the runs: further figures.
    def inside(table, n):
        return table.get((n, 1))

    def ratio(a, b, n):
        return seconds(a[(n, 1)]) / seconds(b[(n, 1)]) if (n, 1) in a and (n, 1) in b else None

    row("in one process: open / bare pugixml parse", [ratio(opened, bare, n) for n in sizes])
    row("in one process: the XML checks and references / bare parse",
        [ratio(checked, bare, n) for n in sizes])
    row("in one process: \"SaveAs\" / open", [ratio(saved, opened, n) for n in sizes])
    row("in one process: open, time per task / the size before", [None] + [
        (seconds(opened[(b, 1)]) / b) / (seconds(opened[(a, 1)]) / a)
        if inside(opened, a) and inside(opened, b) else None for a, b in zip(sizes, sizes[1:])])
    for n in sizes:
        if (n, 0) in opened and (n, 1) in opened:
            lines.append(f"| in one process: open of {n:,} tasks with references / without | "
                         f"{fmt(seconds(opened[(n, 1)]) / seconds(opened[(n, 0)]))} |" +
                         " |" * (len(sizes) - 1))
    return lines


def sync_export_rows(folder, goals):
    runs = {}
    for e in load(folder, "sync_bench"):
        a = args_of(e)
        if e["name"].startswith("BM_SyncTaskAgainstTaskRecords/") and a:
            runs[a[0]] = e
    if not runs:
        return ["(the synchronisation benchmark did not run)"]
    sizes = sorted(runs)
    lines = ["| \"SYNCTASK\" against \"PM_TASKS\" on one schedule | " +
             " | ".join(f"{n:,} records" for n in sizes) + " |", "|---|" + "---|" * len(sizes)]
    lines.append("| time per record, \"SYNCTASK\" / \"PM_TASKS\" | " +
                 " | ".join(fmt(runs[n]["ratio"]) for n in sizes) + " |")
    lines.append("| calls per record, \"SYNCTASK\" / \"PM_TASKS\" | " +
                 " | ".join(f"{fmt(runs[n]['sync_calls_per_record'])} / "
                            f"{fmt(runs[n]['export_calls_per_record'])}" for n in sizes) + " |")
    for n in sizes:
        if runs[n]["ratio"] > SYNC_EXPORT_GOAL:
            goals.append(f"\"SYNCTASK\" at {n:,} records: {fmt(runs[n]['ratio'])} times "
                         f"\"PM_TASKS\" per record (goal at most {fmt(SYNC_EXPORT_GOAL)})")
    return lines


def world_file_rows(folder, goals):
    runs = {}
    for e in load(folder, "world_load_bench"):
        a = args_of(e)
        if e["name"].startswith("BM_WorldFileLoadAndSave/") and a and "load_seconds" in e:
            runs[a[0]] = e
    if not runs:
        return ["(the world file benchmark did not run)"]
    sizes = sorted(runs)
    lines = ["| world file, loaded and saved by the command-line host | " +
             " | ".join(f"{n:,} tasks" for n in sizes) + " |", "|---|" + "---|" * len(sizes)]

    def row(label, values):
        lines.append(f"| {label} | " + " | ".join(values) + " |")

    row("file size", [f"{runs[n]['file_bytes'] / 1e6:.1f} MB" for n in sizes])
    row("load, seconds", [fmt(runs[n]["load_seconds"]) for n in sizes])
    row("save (`--state`), seconds", [fmt(runs[n]["save_seconds"]) for n in sizes])
    row("save / load", [fmt(runs[n]["save_seconds"] / runs[n]["load_seconds"]) for n in sizes])
    row("peak memory of loading, per file byte", [fmt(runs[n]["load_peak_per_file"]) for n in sizes])
    row("peak memory of loading and saving, per file byte",
        [fmt(runs[n]["save_peak_per_file"]) for n in sizes])
    row("the rows loaded, per file byte",
        [fmt(runs[n].get("rows_per_file")) for n in sizes])
    if len(sizes) > 1:
        lo, hi = sizes[0], sizes[-1]
        for key, what in (("load_seconds", "load"), ("save_seconds", "save")):
            per = (runs[hi][key] / hi) / (runs[lo][key] / lo)
            lines.append(f"| {what}, time per task {hi:,} / {lo:,} | {fmt(per)} |" +
                         " |" * (len(sizes) - 1))
    return lines


def world_rows(folder):
    loads = {}
    for e in load(folder, "world_load_bench"):
        a = args_of(e)
        if e["name"].startswith("BM_LoadWorld/") and len(a) >= 2:
            loads[(a[0], a[1])] = e
    million = [e for (n, _), e in loads.items() if n == 1000000]
    chain = {n: e for (n, kind), e in loads.items() if n == 50000}
    if not million:
        return ["(the world load benchmark did not run)"]
    line = f"World load of 1,000,000 tasks without links: {seconds(million[0]):.1f} s"
    small = [e for (n, kind), e in loads.items() if n == 50000]
    if small:
        per = (seconds(million[0]) / 1e6) / min(seconds(e) / 50000 for e in small)
        line += f"; time per task {fmt(per)} times that of the fastest 50,000-task load."
    return [line]


# Writing the host's answer to "PM_TASKS" at most the component's own work for it.
ANSWER_GOAL = 1.0


def answer_rows(folder, goals):
    runs = [e for e in load(folder, "answer_bench") if "stream_ratio" in e]
    if not runs:
        return ["(the answer encoding benchmark did not run)"]
    lines = ["| command-line host, \"PM_TASKS\" answer | records | query (`GetValue`'s work) | "
             "answer written | written / query | through a JSON tree / query |",
             "|---|---|---|---|---|---|"]
    for e in runs:
        records = args_of(e)[0] if args_of(e) else 0
        lines.append(f"| | {records:,} | {e['query_ms']:.1f} ms | {e['stream_ms']:.1f} ms | "
                     f"{fmt(e['stream_ratio'])} | {fmt(e['tree_ratio'])} |")
        if e["stream_ratio"] > ANSWER_GOAL:
            goals.append(f"the \"PM_TASKS\" answer of {records:,} records takes "
                         f"{fmt(e['stream_ratio'])} times the query to write (goal at most "
                         f"{fmt(ANSWER_GOAL)})")
    return lines


def goal_line(what, figure, goal, holds):
    verdict = "n/a" if holds is None else ("holds" if holds else "**not met**")
    return f"| {what} | {figure} | {goal} | {verdict} |"


def issue_goal_rows(folder):
    """One line per goal of faster real files: the figure of this run, the goal, whether it
    holds. The sections after give every figure these come from."""
    lines = ["| goal | figure | at most | |", "|---|---|---|---|"]
    process = written_runs(folder).get("BM_WrittenProcess", {})
    growths = written_runs(folder).get("BM_WrittenGrowth", {})

    def check(what, value, goal):
        lines.append(goal_line(what, fmt_against(value, goal), fmt(goal),
                               None if value is None else value <= goal))

    # Opening and its growth in fresh processes, as a user's process meets the file.
    check("open of 50,000 tasks, a reference in every name / bare pugixml parse (fresh processes, "
          "median of rounds)",
          process.get((50000, 1), {}).get("open_time_per_parse"), OPEN_PARSE_GOAL)
    for lo, hi in ((25000, 50000), (50000, 200000)):
        check(f"open, time per task at {hi:,} / at {lo:,} (fresh processes, median of rounds; "
              "doubling at most doubles)", paired_growth(growths, lo, hi), 1.0)
    check("\"SaveAs\" of 50,000 tasks beyond its open / the open (fresh processes, median of "
          "rounds)",
          process.get((50000, 1), {}).get("save_time_per_open"), SAVE_OPEN_GOAL)
    for n in (50000, 200000):
        e = process.get((n, 1), {})
        check(f"peak memory of opening {n:,} tasks / pugixml's document", e.get("open_per_parse"),
              OPEN_MEMORY_GOAL)
        check(f"peak memory of saving {n:,} tasks / pugixml's document", e.get("save_per_parse"),
              SAVE_MEMORY_GOAL)
    against = {args_of(e)[0]: e for e in load(folder, "sync_bench")
               if e["name"].startswith("BM_SyncTaskAgainstTaskRecords/") and args_of(e)}
    for n in sorted(against):
        check(f"\"SYNCTASK\" / \"PM_TASKS\" per record, {n:,} records", against[n]["ratio"],
              SYNC_EXPORT_GOAL)
    synced = {args_of(e)[0]: e for e in load(folder, "sync_bench")
              if e["name"].startswith("BM_SyncTask/") and args_of(e)}
    if synced:
        calls = [synced[n]["calls_per_record"] / synced[n]["prescribed_calls_per_record"]
                 for n in sorted(synced)]
        lines.append(goal_line("\"SYNCTASK\" calls per record / the prescribed 20, at " +
                               " / ".join(f"{n:,}" for n in sorted(synced)),
                               " / ".join(fmt(c) for c in calls), "1.00 exactly",
                               all(round(c, 2) == 1.00 for c in calls)))
    for e in load(folder, "answer_bench"):
        if "stream_ratio" in e:
            check("CLI: writing the \"PM_TASKS\" answer / `GetValue`'s work for it",
                  e["stream_ratio"], ANSWER_GOAL)
    worlds = {args_of(e)[0]: e for e in load(folder, "world_load_bench")
              if e["name"].startswith("BM_WorldFileLoadAndSave/") and "load_seconds" in e}
    if worlds:
        n = max(worlds)
        e = worlds[n]
        check(f"world of {n:,} linked tasks: save / load (the goal of project files)",
              e["save_seconds"] / e["load_seconds"], SAVE_OPEN_GOAL)
        # Against what the loaded rows themselves take: a world is read a task at a time, so
        # beyond the rows there is the file's text and the links while they are made.
        rows = e.get("rows_per_file")
        goal = None if rows is None else WORLD_MEMORY_GOAL * rows
        peaks = (e["load_peak_per_file"], e["save_peak_per_file"])
        lines.append(goal_line(f"world of {n:,} linked tasks: peak memory of loading / of "
                               "loading and saving, per file byte",
                               f"{fmt(peaks[0])} / {fmt(peaks[1])}",
                               "n/a" if goal is None else
                               f"{fmt(goal)} ({fmt(WORLD_MEMORY_GOAL, 1)} times the "
                               f"{fmt(rows)} the rows take)",
                               None if goal is None else max(peaks) <= goal))
    return lines


def soak_rows(folder, goals):
    """The last ./dev soak, when its figures are in the folder (./dev soak writes soak.json
    there); it is a run of its own, too long for ./dev bench."""
    path = os.path.join(folder, "soak.json")
    try:
        with open(path) as f:
            soak = json.load(f)
    except (OSError, ValueError):
        return ["No `./dev soak` figures in the results folder: run `./dev soak` for them."]
    base, top, low = soak.get("rss_kib_at_warm_up"), soak.get("rss_kib_max"), soak.get("rss_kib_min")
    lines = [f"The last `./dev soak` ({os.path.basename(path)}, a run of its own):", "",
             "| figure | value |", "|---|---|",
             f"| calls answered, of them malformed | {soak['answered']:,}, {soak['malformed']} |",
             f"| calls failing as calls | {soak['failed_calls']:,} |",
             f"| calls that recorded an error | {soak['calls_with_error']:,} |",
             f"| seconds | {soak['seconds']:,} |"]
    if base:
        lines += [f"| resident memory after the first 10,000 calls | {base:,} KiB |",
                  f"| lowest / highest after it | {low:,} / {top:,} KiB: "
                  f"{(low / base - 1) * 100:+.1f}% / {(top / base - 1) * 100:+.1f}% |",
                  f"| at the end | {soak['rss_kib_last']:,} KiB |"]
        if top > base * 1.05 or low < base * 0.95:
            goals.append("the soak's resident memory left 5% of its figure after 10,000 calls")
    if soak["malformed"] or soak["answered"] != soak["calls"]:
        goals.append("the soak had malformed or missing answers")
    return lines


def duration_lines(folder):
    """How long each program of the run took (./dev bench writes durations.txt)."""
    path = os.path.join(folder, "durations.txt")
    try:
        with open(path) as f:
            runs = [line.split() for line in f if len(line.split()) == 2]
    except OSError:
        return []
    total = sum(int(s) for _, s in runs)
    return [f"The run took {total // 60} min {total % 60} s: " +
            ", ".join(f"{name} {int(s) // 60}:{int(s) % 60:02d}" for name, s in runs) + ".", ""]


def main():
    folder, page = sys.argv[1], sys.argv[2]
    with open(page) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.exit(f"{page}: no markers {BEGIN} ... {END}")
    goals = []
    body = ["", "Figures of the last `./dev bench` run, written by `bench/report.py` from its "
            "results (`build/bench/*.json`).", ""] + duration_lines(folder)
    body += ["### The goals of faster real files", ""] + issue_goal_rows(folder) + [""]
    body += ["### Every figure", ""]
    body += keyword_rows(folder, goals) + [""] + sync_export_rows(folder, goals) + [""]
    body += xml_rows(folder, goals) + [""] + written_rows(folder, goals) + [""]
    body += answer_rows(folder, goals) + [""] + world_file_rows(folder, goals) + [""]
    body += world_rows(folder) + ["", "### A working day", ""] + soak_rows(folder, goals)
    body += ["", "Goals not met in this run:" if goals else "Every goal is met in this run.", ""]
    body += [f"- {g}" for g in goals] + ([""] if goals else [])
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(page, "w") as f:
        f.write(head + BEGIN + "\n".join(body) + END + tail)


if __name__ == "__main__":
    main()
