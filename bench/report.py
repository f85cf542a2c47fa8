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
    body += keyword_rows(folder, goals) + [""] + xml_rows(folder, goals) + [""] + world_rows(folder)
    body += ["", "Goals not met in this run:" if goals else "Every goal is met in this run.", ""]
    body += [f"- {g}" for g in goals] + ([""] if goals else [])
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(page, "w") as f:
        f.write(head + BEGIN + "\n".join(body) + END + tail)


if __name__ == "__main__":
    main()
