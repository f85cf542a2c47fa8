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
    with open(path) as f:
        return [b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]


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
# "SYNCTASK" per record at most twice "PM_TASKS" per record on the same schedule.
SYNC_EXPORT_GOAL = 2.0


def written_rows(folder, goals):
    runs = {}
    for e in load(folder, "written_files_bench"):
        a = args_of(e)
        if len(a) >= 2:
            runs.setdefault(e["name"].split("/")[0], {})[(a[0], a[1])] = e
    bare, checked, opened, saved, memory = (runs.get(k, {}) for k in (
        "BM_WrittenBareParse", "BM_WrittenXmlChecks", "BM_WrittenOpen", "BM_WrittenSaveAs",
        "BM_WrittenPeakMemory"))
    sizes = sorted(n for (n, refs) in set(bare) & set(opened) if refs == 1)
    if not sizes:
        return ["(the benchmark of written files did not run)"]
    name = "written project XML (references in every name)"
    lines = [f"| {name} | " + " | ".join(f"{n:,} tasks" for n in sizes) + " |",
             "|---|" + "---|" * len(sizes)]

    def row(label, values):
        lines.append(f"| {label} | " + " | ".join(fmt(v) for v in values) + " |")

    open_parse = [seconds(opened[(n, 1)]) / seconds(bare[(n, 1)]) for n in sizes]
    row("open / bare pugixml parse", open_parse)
    if all((n, 1) in checked for n in sizes):
        row("of which the XML checks and references / bare parse",
            [seconds(checked[(n, 1)]) / seconds(bare[(n, 1)]) for n in sizes])
    for n, r in zip(sizes, open_parse):
        if r > OPEN_PARSE_GOAL:
            goals.append(f"written file of {n:,} tasks: open {fmt(r)} times the bare parse "
                         f"(goal at most {fmt(OPEN_PARSE_GOAL)})")
    if all((n, 1) in saved for n in sizes):
        save_open = [seconds(saved[(n, 1)]) / seconds(opened[(n, 1)]) for n in sizes]
        row("\"SaveAs\" / open", save_open)
        for n, r in zip(sizes, save_open):
            if r > SAVE_OPEN_GOAL:
                goals.append(f"written file of {n:,} tasks: \"SaveAs\" {fmt(r)} times the open "
                             f"(goal at most {fmt(SAVE_OPEN_GOAL)})")
    # Time per task against the size before it: at most 1 when doubling at most doubles the time.
    growth = [None] + [(seconds(opened[(b, 1)]) / b) / (seconds(opened[(a, 1)]) / a)
                       for a, b in zip(sizes, sizes[1:])]
    row("open, time per task / the size before", growth)
    for n, g in zip(sizes, growth):
        if g is not None and g > 1.0:
            goals.append(f"written file of {n:,} tasks: open time per task {fmt(g)} times that of "
                         "the size before (goal at most 1.00)")
    plain = [n for n in sizes if (n, 0) in opened]
    for n in plain:
        lines.append(f"| open of {n:,} tasks with references / without | "
                     f"{fmt(seconds(opened[(n, 1)]) / seconds(opened[(n, 0)]))} |" +
                     " |" * (len(sizes) - 1))
    for (n, refs), e in sorted(memory.items()):
        if "open_per_parse" not in e:
            continue
        lines.append(f"| peak memory of {n:,} tasks: open / save-as / pugixml's document, per "
                     f"file byte | {fmt(e['open_per_file'])} / {fmt(e['save_per_file'])} / "
                     f"{fmt(e['parse_per_file'])} |" + " |" * (len(sizes) - 1))
        lines.append(f"| peak memory of {n:,} tasks: open / save-as, per pugixml's document | "
                     f"{fmt(e['open_per_parse'])} / {fmt(e['save_per_parse'])} |" +
                     " |" * (len(sizes) - 1))
        if e["open_per_parse"] > OPEN_MEMORY_GOAL:
            goals.append(f"written file of {n:,} tasks: peak memory of opening "
                         f"{fmt(e['open_per_parse'])} times pugixml's document (goal at most "
                         f"{fmt(OPEN_MEMORY_GOAL)})")
        if e["save_per_parse"] > SAVE_MEMORY_GOAL:
            goals.append(f"written file of {n:,} tasks: peak memory of saving "
                         f"{fmt(e['save_per_parse'])} times pugixml's document (goal at most "
                         f"{fmt(SAVE_MEMORY_GOAL)})")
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


def main():
    folder, page = sys.argv[1], sys.argv[2]
    with open(page) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.exit(f"{page}: no markers {BEGIN} ... {END}")
    goals = []
    body = ["", "Ratios of the last `./dev bench` run (written by `bench/report.py`; the times in "
            "the sections below are copied from a run by hand, and each table says which).", ""]
    body += keyword_rows(folder, goals) + [""] + sync_export_rows(folder, goals) + [""]
    body += xml_rows(folder, goals) + [""] + written_rows(folder, goals) + [""] + world_rows(folder)
    body += ["", "Goals not met in this run:" if goals else "Every goal is met in this run.", ""]
    body += [f"- {g}" for g in goals] + ([""] if goals else [])
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(page, "w") as f:
        f.write(head + BEGIN + "\n".join(body) + END + tail)


if __name__ == "__main__":
    main()
