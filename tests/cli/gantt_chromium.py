#!/usr/bin/env python3
"""The Gantt chart as a browser shows it: the footbridge example and a schedule of 1,000 tasks are
drawn by `marlowick gantt`, rendered by headless Chromium and read back from its screenshot. Each
task's bar must be on screen where its dates put it: bar colour in the middle of the bar, none just
before its start. Exits 77 (skipped) when Chromium is not installed.

usage: gantt_chromium.py MARLOWICK EXAMPLES_DIR
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from datetime import datetime

SKIPPED = 77
BAR = (0x3B, 0x6F, 0xD4)
DONE = (0x17, 0x3D, 0x8A)
EPOCH = datetime(1899, 12, 30)


def serial(iso):
    return (datetime.fromisoformat(iso) - EPOCH).total_seconds() / 86400


def read_png(path):
    """Rows of (r, g, b) tuples of an 8-bit, non-interlaced RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG"
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (2, 6), (depth, colour, interlace)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def near(pixel, colour, tolerance=40):
    return sum(abs(p - c) for p, c in zip(pixel, colour)) <= tolerance


def screenshot(svg, png, width, height):
    chromium = shutil.which("chromium")
    profile = tempfile.mkdtemp(prefix="gantt-chromium-")
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--hide-scrollbars", "--force-device-scale-factor=1", "--user-data-dir=" + profile,
             "--screenshot=" + png, "--window-size=%d,%d" % (width, height)]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    try:
        subprocess.run([chromium] + flags + ["file://" + svg], check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    return read_png(png)


def bars_by_project(svg_text):
    """[{uid: y}] for each project in order: the rows of its bars."""
    projects = []
    for match in re.finditer(r'<rect [^>]*>', svg_text):
        rect = match.group(0)
        if 'fill="#e4e8ee"' in rect:
            projects.append({})
        elif 'class="bar"' in rect:
            uid = int(re.search(r'data-uid="(\d+)"', rect).group(1))
            projects[-1][uid] = float(re.search(r' y="([-0-9.]+)"', rect).group(1))
    return projects


def check(marlowick, world_path, tasks_of_projects, work, name):
    svg = os.path.join(work, name + ".svg")
    subprocess.run([marlowick, "gantt", world_path, "-o", svg], check=True)
    text = open(svg, encoding="utf-8").read()
    root = re.search(r"<svg [^>]*>", text).group(0)
    attribute = lambda key: float(re.search(key + r'="([-0-9.]+)"', root).group(1))
    width, height = int(attribute("width")), int(attribute("height"))
    left, start, day = attribute("data-time-left"), attribute("data-axis-start"), attribute("data-day-width")
    shown = min(height, 3000)
    pixels = screenshot(svg, os.path.join(work, name + ".png"), width, shown)
    checked = 0
    for tasks, bars in zip(tasks_of_projects, bars_by_project(text)):
        for task in tasks:
            y = bars.get(task["uid"])
            if y is None or y + 17 > shown:
                continue
            x0 = left + (serial(task["start"]) - start) * day
            x1 = left + (serial(task["finish"]) - start) * day
            if x1 - x0 < 6:
                continue
            # A point clear of where the part done ends: darker before it, the bar's colour after.
            done = task.get("percentComplete", 0)
            at = 0.5 if abs(done - 50) >= 15 else 0.9
            pixel = pixels[int(y + 11)][int(x0 + (x1 - x0) * at)]
            expected = DONE if at * 100 < done else BAR
            assert near(pixel, expected), (name, task["uid"], pixel, expected)
            before = pixels[int(y + 11)][int(x0) - 3]
            assert not near(before, BAR), (name, task["uid"], "bar colour before the start")
            checked += 1
    assert checked >= 10, (name, "too few bars on screen", checked)
    print("%s: %d bars where their dates put them" % (name, checked))


def main():
    if not shutil.which("chromium"):
        print("chromium is not installed")
        return SKIPPED
    marlowick, examples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="gantt-") as work:
        world = json.load(open(os.path.join(examples, "footbridge.json"), encoding="utf-8"))
        check(marlowick, os.path.join(examples, "footbridge.json"),
              [p["tasks"] for p in world["projects"]], work, "footbridge")

        tasks = []
        for i in range(1, 1001):
            first = 45719 + (i * 3) % 200  # 2025-03-03 and after
            tasks.append({"uid": i, "name": "Task %d <&>" % i, "outlineLevel": 1,
                          "start": (EPOCH.fromordinal(EPOCH.toordinal() + first)).strftime("%Y-%m-%dT08:00:00"),
                          "finish": (EPOCH.fromordinal(EPOCH.toordinal() + first + 4)).strftime("%Y-%m-%dT17:00:00"),
                          "percentComplete": i % 100})
        big = os.path.join(work, "thousand.json")
        json.dump({"projects": [{"name": "Thousand.mpp", "summary": {"name": "BIG"},
                                 "tasks": tasks}]}, open(big, "w"))
        check(marlowick, big, [tasks], work, "thousand")
    return 0


if __name__ == "__main__":
    sys.exit(main())
