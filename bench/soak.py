#!/usr/bin/env python3
"""A working day in one process: the command-line host on standard input, fed a long mix of every
operation and keyword against a schedule of TASKS tasks, its resident memory read from /proc as it
goes. The component lives in its host's process, so memory that grows with the calls made would
grow for as long as the host runs.

    soak.py MARLOWICK [--calls N] [--tasks N] [--json FILE]

Passes when every answer is a well-formed line for its call and the resident memory, once the
first 10,000 calls have warmed the process up, stays within 5% of what it was then. Prints the
figures; --json also writes them to FILE.
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import threading
import time

WARM_UP = 10_000
WARM_UP_SPACING = 50
# The tasks the record-level calls work on. A task gains memory the first time a call writes a
# field it had not stored or links it once more than before; that is the schedule's data, not
# memory lost, and over a few hundred tasks it is gained early and stays small. The
# whole-schedule calls go over every task.
WORKING_SET = 500
SAMPLE_EVERY = 10_000
TOLERANCE = 0.05
DOC = "SOAK"


def schedule(tasks, folder):
    """One project of TASKS tasks in groups of ten (a summary task over nine subtasks, each after
    the one before), a resource per ten tasks assigned to each subtask, a hyperlink on every
    fifth task, revision names on every row."""
    resources = max(1, tasks // 10)
    rows = []
    for i in range(1, tasks + 1):
        row = {"uid": i, "name": f"Task {i}", "outlineLevel": 1 if i % 10 == 1 else 2,
               "fields": {"Text30": f"T-{i}"}}
        if i % 10 not in (1, 2):
            row["predecessors"] = [{"uid": i - 1, "lag": 960}]
        if i % 10 != 1:
            row["assignments"] = [{"resource": 1 + i % resources, "work": 480}]
        if i % 5 == 0:
            row["hyperlink"] = f"Drawing {i}"
            row["hyperlinkAddress"] = f"/drawings/{i}.dwg"
        rows.append(row)
    project = {
        "fullName": os.path.join(folder, "soak.mpp"),
        "summary": {"name": DOC},
        "tasks": rows,
        "resources": [{"uid": r, "name": f"Resource {r}", "fields": {"Text30": f"R-{r}"}}
                      for r in range(1, resources + 1)],
        "properties": [{"name": "DocName", "type": 4, "value": "Soak drawing"}],
    }
    return {"projects": [project]}, resources


def d(*pairs):
    return {"Dictionary": [list(p) for p in pairs]}


def arr(*items, lbound=1):
    return {"Array": list(items), "lbound": lbound}


def task_record(rev, name):
    return d(["RevName", rev], ["RevDes", name], ["TaskSDate", "1/6/2025 8:00:00 AM"],
             ["TaskEDate", "1/7/2025 5:00:00 PM"], ["TaskPriority", 500],
             ["TaskType", "Fixed Units"], ["TaskStatus", ""], ["TaskPntCpt", "10%"],
             ["TaskWBSCode", "9.9"], ["Text5", "soak"])


QUERIES = ["PM_PROJECT", "PM_TASKS", "PM_TASKS,Text1, Number3", "PM_RESOURCES",
           "EMPTYREVTASKNAMES", "EMPTYREVRESNAMES", "EMPTYREVEXTFILENAMES", "RELPROJ2TASK",
           "RELTASK2TASK", "RELWBSPROJ2TASK", "RELWBSTASK2TASK", "RELTASK2RES", "EXTERNALDOCS",
           "LINKPROJ2DOC", "LINKTASK2DOC"]
SELECTED = ["PM_SELECTEDTASKS", "PM_SELECTEDRESOURCES", "SELECTEDEMPTYREVTASKNAMES",
            "SELECTEDEMPTYREVRESNAMES", "SELECTEDEMPTYREVEXTFILENAMES", "RELSELECTEDTASK2TASK",
            "RELSELECTEDTASK2RES", "LINKSELECTEDTASK2DOC", "FILLSELECTEDEMPTYREVTASK",
            "FILLSELECTEDEMPTYREVRES", "FILLSELECTEDEMPTYREVEXTFILE"]


class Mix:
    """The calls, in groups that leave the schedule as they found it (what one adds, the next
    removes), so that the memory the schedule takes stays the same and what grows is the
    component's or the host's."""

    def __init__(self, tasks, resources, folder, seed):
        self.tasks, self.resources, self.folder = tasks, resources, folder
        self.random = random.Random(seed)
        self.count = 0
        self.path = os.path.join(folder, "soak.mpp")
        self.other = os.path.join(folder, "soak-copy.mpp")
        self.sub = os.path.join(folder, "sub.mpp")

    def cheap(self):
        r = self.random
        t = r.randint(1, min(self.tasks, WORKING_SET) - 2)
        res = r.randint(1, self.resources)
        n = self.count
        return r.choice([
            [["GetErrorNumber"], ["GetErrorMessage"], ["GetCurrentID"]],
            [["GetFileName", "ROOT"], ["GetFileName", "NOSUCH"], ["GetFileName", DOC]],
            [["SetFileName", "x", "y"], ["GetReadOnly", "x"], ["IsFileLoaded", "x"],
             ["GetFileExtension", "x"], ["Execute", "cmd", {"Integer": 3}], ["Backup", "/nowhere"]],
            [["SaveImage", "ROOT", "image.png", 0, 100, 100], ["GetGeneric", "EXTE", 0],
             ["GetGeneric", "REDRAW", 0], ["GetGeneric", "other", 0]],
            [["GetAttribute", "ROOT", "DocName", 0, 0], ["GetAttribute", "ROOT", "PM_NAME", 0, 0],
             ["GetAttribute", "ROOT", "STATUS", -1, 0], ["GetAttribute", "ROOT", "EXTE", -1, 0],
             ["GetAttribute", self.path, "FILELOADED", -1, 0],
             ["GetAttribute", "ROOT", "Missing", 0, 0]],
            [["SetAttribute", "DOCUMENTROOT", "Soak note", 0, 0, f"note {n}"],
             ["GetAttribute", "ROOT", "soak NOTE", 0, 0],
             ["DeleteAttribute", "ROOT", "Soak note", 0],
             ["SetAttribute", "ROOT", "STATUS", -1, 0, "7"],
             ["SetAttribute", "ROOT", "PM_DESC", 0, 0, f" description {n} "],
             ["SetAttribute", "ROOT", "CHANGECOMPNAME", -1, 0, "soak.mpp"]],
            [["GetReferences", "ROOT", 0, 1], ["GetReferences", "ROOT", 0, 2],
             ["GetReferences", "ROOT", 1, 1], ["Replace", "ROOT", "x", "TRUE"],
             ["Replace", DOC, "soak.mpp", "no"]],
            [["SetReadOnly", "ROOT", True], ["SetReadOnly", "ROOT", False], ["CloseWindow"]],
            [["GetValue", "ROOT", "COMPONENTNAME"], ["GetValue", "ROOT", " "],
             ["GetValue", "ROOT", "NOKEYWORD"], ["SetValue", "ROOT", "NOKEYWORD", 1],
             ["SetValue", "ROOT", "SELECTOBJECT", None]]
            + [["GetValue", "ROOT", k] for k in SELECTED[:8]]
            + [["SetValue", "ROOT", k, arr("x")] for k in SELECTED[8:]],
            [["SetValue", "ROOT", "SYNCPROJ", d([DOC, d(["RevName", DOC], ["RevDes", f"notes {n}"],
                                                        ["ProjSDate", "1/6/2025 8:00:00 AM"],
                                                        ["ProjEDate", "3/28/2025 5:00:00 PM"],
                                                        ["ProjPriority", 500])])]],
            [["SetValue", "ROOT", "SYNCTASK", d([f"T-{t}", task_record(f"T-{t}", f"Task {t}")])]],
            [["SetValue", "ROOT", "SYNCRES", d([f"R-{res}", d(["RevDes", f"Resource {res}"],
                                                             ["EMail", f"r{res}@example.com"])])]],
            [["SetValue", "ROOT", "ADDTASK", d([f"new^$&&$^T-{t}", task_record("SOAK-NEW", "New")])],
             ["SetValue", "ROOT", "SYNCTBOM",
              d([f"T-{t}^$&&$^SOAK-NEW", arr(f"T-{t}", "SOAK-NEW", {"Integer": 1}, "2",
                                              {"Integer": 2}, lbound=0)])],
             ["SetValue", "ROOT", "SYNCRBOM",
              d([f"SOAK-NEW^$&&$^R-{res}", arr("SOAK-NEW", f"R-{res}", "8", {"Integer": 1}, "0",
                                                {"Integer": 1}, lbound=0)])],
             ["SetValue", "ROOT", "REMOVERBOM", arr("", f"SOAK-NEW^$&&$^R-{res}", lbound=0)],
             ["SetValue", "ROOT", "REMOVETBOM", arr("", f"T-{t}^$&&$^SOAK-NEW", lbound=0)],
             ["SetValue", "ROOT", "REMOVETASK", arr("", "SOAK-NEW", lbound=0)]],
            [["SetValue", "ROOT", "ADDRES", d(["new^$&&$^", d(["RevName", "R-NEW"],
                                                              ["RevDes", "New resource"],
                                                              ["EMail", "new@example.com"])])],
             ["SetValue", "ROOT", "REMOVERES", arr("", "R-NEW", lbound=0)]],
            [["SetValue", "ROOT", "SYNCTBOM",
              d([f"T-{t}^$&&$^T-{t + 2}", arr(f"T-{t}", f"T-{t + 2}", {"Integer": 1}, "1",
                                              {"Integer": 2}, lbound=0)])],
             ["SetValue", "ROOT", "REMOVETBOM", arr("", f"T-{t}^$&&$^T-{t + 2}", lbound=0)]],
        ])

    def heavy_groups(self):
        """The whole-schedule calls: each costs time with the schedule, so they come rarely."""
        return ([[["GetValue", "ROOT", q]] for q in QUERIES]
            + [[["Save", "ROOT"]],
               [["SaveAs", "ROOT", self.other], ["SaveAs", "ROOT", self.path]],
               [["SavePlotFile", "ROOT", self.path, "kind", 0, 0, 1.0]],
               [["Open", self.sub, 0], ["Close", self.sub]],
               [["SetValue", "ROOT", "CLEANREVNAMES", 0],
                ["SetValue", "ROOT", "FILLEMPTYREVTASK",
                 arr(*[f"T-{i}" for i in range(1, self.tasks + 1)])]]])

    def groups(self):
        """Every whole-schedule group once while the process warms up, one each WARM_UP_SPACING
        groups, so that the figure the run is measured against has seen the largest answers;
        then one group in 500, at random."""
        warm_up = self.heavy_groups()
        self.random.shuffle(warm_up)
        spent = 0
        while True:
            spent += 1
            if warm_up and spent % WARM_UP_SPACING == 0:
                yield warm_up.pop()
            elif self.random.random() < 0.002:
                yield self.random.choice(self.heavy_groups())
            else:
                yield self.cheap()

    def calls(self, total):
        for group in self.groups():
            for call in group:
                if self.count == total:
                    return
                self.count += 1
                yield call


def resident_kib_when_idle(pid):
    """The resident memory once the host waits for its next line (it has written its answer,
    but may still be tidying up after the call)."""
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        with open(f"/proc/{pid}/stat") as stat:
            if stat.read().rsplit(")", 1)[1].split()[0] == "S":
                break
        time.sleep(0.001)
    return resident_kib(pid)


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("host")
    parser.add_argument("--calls", type=int, default=1_000_000)
    parser.add_argument("--tasks", type=int, default=5_000)
    parser.add_argument("--seed", type=int, default=11)
    parser.add_argument("--json")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        world, resources = schedule(args.tasks, folder)
        with open(os.path.join(folder, "world.json"), "w") as f:
            json.dump(world, f)
        with open(os.path.join(folder, "sub.mpp"), "w") as f:
            json.dump({"summary": {"name": "SOAK-SUB"}, "tasks": [{"uid": 1, "name": "Sub"}]}, f)
        mix = Mix(args.tasks, resources, folder, args.seed)
        host = subprocess.Popen([args.host, "run", "--world", os.path.join(folder, "world.json"),
                                 "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                text=True, encoding="utf-8", bufsize=1 << 16)
        sent_ops = []
        lock = threading.Lock()

        # The host reads ahead of its answers, so at a sample the feeder stops until the memory
        # has been read: the host is then between calls, not inside whichever came next.
        sampled = threading.Semaphore(0)

        def feed():
            for number, call in enumerate(mix.calls(args.calls), start=1):
                with lock:
                    sent_ops.append(call[0])
                host.stdin.write(json.dumps(call) + "\n")
                if number % SAMPLE_EVERY == 0 and number < args.calls:
                    host.stdin.flush()
                    sampled.acquire()
            host.stdin.close()

        feeder = threading.Thread(target=feed, daemon=True)
        started = time.monotonic()
        feeder.start()
        bad, failed, errors = [], 0, 0
        samples = []
        answered = 0
        for line in host.stdout:
            answered += 1
            try:
                answer = json.loads(line)
                with lock:
                    op = sent_ops[answered - 1]
                    sent_ops[answered - 1] = None
                ok = (isinstance(answer, dict) and answer.get("call") == answered
                      and answer.get("op") == op and isinstance(answer.get("error"), dict)
                      and isinstance(answer["error"].get("number"), int)
                      and ("result" in answer or "failed" in answer))
            except (ValueError, IndexError):
                ok = False
            if not ok:
                bad.append((answered, line[:200]))
            else:
                failed += "failed" in answer
                errors += answer["error"]["number"] != 0
            if answered % SAMPLE_EVERY == 0 and answered < args.calls:
                samples.append((answered, resident_kib_when_idle(host.pid),
                                round(time.monotonic() - started, 1)))
                sampled.release()
                if answered % (10 * SAMPLE_EVERY) == 0:
                    print(f"{answered} calls, {samples[-1][1]} KiB, {samples[-1][2]} s",
                          file=sys.stderr, flush=True)
        feeder.join()
        code = host.wait()
        seconds = time.monotonic() - started

    base = next((kib for calls, kib, _ in samples if calls >= WARM_UP), None)
    after = [kib for calls, kib, _ in samples if calls >= WARM_UP]
    figures = {
        "calls": args.calls, "answered": answered, "tasks": args.tasks, "seconds": round(seconds, 1),
        "malformed": len(bad), "failed_calls": failed, "calls_with_error": errors,
        "exit_code": code, "rss_kib_at_warm_up": base,
        "rss_kib_max": max(after) if after else None, "rss_kib_min": min(after) if after else None,
        "rss_kib_last": after[-1] if after else None,
        "rss_growth": round(max(after) / base - 1, 4) if base else None,
        "samples": samples,
    }
    for calls, line in bad[:10]:
        print(f"answer {calls} is not a well-formed line for its call: {line}", file=sys.stderr)
    summary = {k: v for k, v in figures.items() if k != "samples"}
    print(json.dumps(summary, indent=1))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f, indent=1)
    ok = (not bad and answered == args.calls and code == 0 and base is not None
          and max(after) <= base * (1 + TOLERANCE) and min(after) >= base * (1 - TOLERANCE))
    print("soak " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
