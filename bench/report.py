"""Prints the table of one bench/run.sh run from the files it left in RUN_DIR, each row with its
target and whether this run met it.

usage: report.py RUN_DIR

Every ratio is taken round by round, between measures made in turns in the same run, and shown as
the median of those per-round ratios with the lowest and highest beside it. A row's target is
checked against that median. Each section below adds its rows; a new benchmark adds a section.
"""

import glob
import json
import os
import platform
import statistics
import subprocess
import sys


def machine():
    cpu = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_kib = int(f.readline().split()[1])
    try:
        qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6widgets6"],
                            capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        qt = "?"
    load = os.getloadavg()
    return (f"{cpu}, {os.cpu_count()} cores, {mem_kib / 1048576:.0f} GiB RAM; "
            f"Linux {platform.release()}; Qt {qt or '?'}; Xvfb 1280x1024x24; "
            f"load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} at the end of the run")


def benchmarks(path):
    with open(path) as f:
        data = json.load(f)
    found = {}
    for b in data["benchmarks"]:
        name = b["name"].split("/")[0].removeprefix("BM_")
        if "error_occurred" in b and b["error_occurred"]:
            raise SystemExit(f"report.py: {name} failed: {b.get('error_message')}")
        found[name] = b
    return found


def time_field(path, field):
    with open(path) as f:
        for line in f:
            if line.strip().startswith(field):
                return line.rsplit(":", 1)[1].strip()
    raise SystemExit(f"report.py: no '{field}' in {path}")


def max_rss_mib(run_dir, name):
    """Every run's peak resident memory, in the order of the runs."""
    paths = glob.glob(os.path.join(run_dir, f"{name}-*.txt"))
    paths.sort(key=lambda p: int(p.rsplit("-", 1)[1].removesuffix(".txt")))
    return [int(time_field(p, "Maximum resident set size")) / 1024 for p in paths]


def starts_ms(run_dir, name):
    """Every start's time to the map and to the first full paint, in the order of the runs."""
    with open(os.path.join(run_dir, f"start-{name}.txt")) as f:
        return [tuple(float(v) for v in line.split()) for line in f if line.strip()]


def spread(ratios):
    """The median of per-round ratios, the lowest and the highest."""
    return statistics.median(ratios), min(ratios), max(ratios)


def paired(ours, reference):
    return spread([a / b for a, b in zip(ours, reference)])


def ratio_text(median, low, high, unit="x"):
    return f"{median:.2f}{unit} ({low:.2f} to {high:.2f})"


def verdict(ok):
    return "met" if ok else "NOT MET"


class Table:
    def __init__(self):
        self.rows = []

    def add(self, measure, figure="", reference="", target="", ok=None):
        self.rows.append((measure, figure, reference, target, "" if ok is None else verdict(ok)))

    def print(self):
        header = ("Measure", "Figure (median)", "Reference, same run: ratio (lowest to highest per round)",
                  "Target", "")
        widths = [max(len(str(r[i])) for r in self.rows + [header]) for i in range(len(header))]
        for i, row in enumerate([header] + self.rows):
            print("| " + " | ".join(str(c).ljust(w) for c, w in zip(row, widths)) + " |")
            if i == 0:
                print("|" + "|".join("-" * (w + 2) for w in widths) + "|")


def page_load(table, xcb, off):
    for label, results, targets in (("window shown (Xvfb)", xcb, True), ("offscreen", off, False)):
        load = results["PageLoad"]
        ours = load["median_ms"]

        def ratio(name):
            return load[name + "_ratio"], load[name + "_ratio_min"], load[name + "_ratio_max"]

        mv, cells, floor, items = ratio("model_view"), ratio("cells"), ratio("floor"), ratio("item_widget")
        table.add(f"Page load, {label}", f"{ours:.2f} ms",
                  f"model/view list {load['model_view_median_ms']:.2f} ms: {ratio_text(*mv)} faster",
                  ">= 1.5x" if targets else "", mv[0] >= 1.5 if targets else None)
        table.add(f"Page load beside the painted cells, {label}", "",
                  f"cells {load['cells_median_ms']:.2f} ms: {ratio_text(*cells)} faster",
                  ">= 1.0x" if targets else "", cells[0] >= 1.0 if targets else None)
        table.add(f"Page load over the repaint floor, {label}", "",
                  f"one image {load['floor_median_ms']:.2f} ms: ours {ratio_text(*floor)} of it",
                  "<= 2.5x" if targets else "", floor[0] <= 2.5 if targets else None)
        table.add(f"Page load beside item widgets (earlier runs' reference), {label}", "",
                  f"QListWidget {load['item_widget_median_ms']:.2f} ms: {ratio_text(*items)} faster")


def handlers(table, xcb):
    table.add("Formatting 5000 items (floor)", f"{xcb['FormatItems']['median_ms']:.3f} ms")
    readout = xcb["Readout"]["median_ms"]
    table.add("Readout (Xvfb)", f"{readout:.3f} ms", "", "<= 1 ms", readout <= 1)
    turn = xcb["PageTurn"]
    table.add("Page turn (click on \"＞\") at start of 5 GiB (Xvfb)", f"{turn['start_median_ms']:.2f} ms")
    end = (turn["end_ratio"], turn["end_ratio_min"], turn["end_ratio_max"])
    table.add("Page turn near end of 5 GiB (Xvfb)", f"{turn['end_median_ms']:.2f} ms",
              f"{ratio_text(*end)} the one at start", "<= 1.10x", end[0] <= 1.10)
    proc = (turn["proc_ratio"], turn["proc_ratio_min"], turn["proc_ratio_max"])
    table.add("Page turn near end of /proc/kallsyms (Xvfb)", f"{turn['proc_median_ms']:.2f} ms",
              f"{ratio_text(*proc)} the one at start of 5 GiB", "<= 1.10x", proc[0] <= 1.10)
    table.add("Open, tick after the file dialog to page 0 read out (Xvfb)", f"{xcb['Open']['median_ms']:.2f} ms")


def start_and_memory(table, run_dir):
    vemo, least, same = starts_ms(run_dir, "vemo"), starts_ms(run_dir, "minimal"), starts_ms(run_dir, "same")
    paint = paired([v[1] for v in vemo], [m[1] for m in least])
    table.add(f"Start to first full paint ({len(vemo)} runs each, in turns)",
              f"{statistics.median(v[1] for v in vemo):.1f} ms",
              f"least dialog {statistics.median(m[1] for m in least):.1f} ms: {ratio_text(*paint)}",
              "<= 1.05x", paint[0] <= 1.05)
    # No target names the same window: its rows say how much of the gap the window itself is.
    same_paint = paired([v[1] for v in vemo], [s[1] for s in same])
    table.add("Start to first full paint against the same window in plain Qt", "",
              f"same window {statistics.median(s[1] for s in same):.1f} ms: {ratio_text(*same_paint)}")
    mapped = paired([v[0] for v in vemo], [m[0] for m in least])
    table.add("Start to window mapped", f"{statistics.median(v[0] for v in vemo):.1f} ms",
              f"least dialog {statistics.median(m[0] for m in least):.1f} ms: {ratio_text(*mapped)}")

    at_start, least_rss = max_rss_mib(run_dir, "time-vemo"), max_rss_mib(run_dir, "time-minimal")
    start = paired(at_start, least_rss)
    table.add("Peak RSS at start (no file)", f"{statistics.median(at_start):.1f} MiB",
              f"least dialog {statistics.median(least_rss):.1f} MiB: {ratio_text(*start)}",
              "<= 1.05x", start[0] <= 1.05)
    same_rss = max_rss_mib(run_dir, "time-same")
    same_start = paired(at_start, same_rss)
    table.add("Peak RSS at start against the same window in plain Qt", "",
              f"same window {statistics.median(same_rss):.1f} MiB: {ratio_text(*same_start)}")
    small, huge, floor = (max_rss_mib(run_dir, name) for name in ("memory-small", "memory-huge", "memory-floor"))
    one = paired(small, floor)
    table.add("Peak RSS, 5000-byte file through the file dialog", f"{statistics.median(small):.1f} MiB",
              f"floor {statistics.median(floor):.1f} MiB: {ratio_text(*one)}", "<= 1.05x floor", one[0] <= 1.05)
    many = paired(huge, floor)
    growth = statistics.median(huge) - statistics.median(small)
    table.add("Peak RSS, then 200 pages near end of 5 GiB", f"{statistics.median(huge):.1f} MiB",
              f"floor: {ratio_text(*many)}; {growth:+.2f} MiB vs 5000 bytes",
              "<= 1.05x floor, within 1 MiB", many[0] <= 1.05 and abs(growth) <= 1)
    return vemo, least, same, (small, huge, floor)


def in_process(xcb, off):
    print("Every in-process benchmark (ms per iteration):")
    print()
    print("| Benchmark | Xvfb median | Xvfb max | offscreen median | offscreen max | iterations | "
          "paints in the timed work, Xvfb |")
    print("|---|---|---|---|---|---|---|")
    series = {"PageTurn": ("start_", "end_", "proc_"),
              "PageLoad": ("", "model_view_", "cells_", "floor_", "item_widget_")}
    prefixes = tuple(p for names in series.values() for p in names if p)
    for name, b in xcb.items():
        o = off[name]
        for prefix in series.get(name, ("",)):
            label = f"{name} ({prefix[:-1]})" if prefix else name
            found = [f"{k[len(prefix):-len('_paints')]} {b[k]:.3g}" for k in sorted(b)
                     if k.startswith(prefix) and k.endswith("_paints") and (prefix or not k.startswith(prefixes))]
            print(f"| {label} | {b[prefix + 'median_ms']:.3f} | {b[prefix + 'max_ms']:.3f} | "
                  f"{o[prefix + 'median_ms']:.3f} | {o[prefix + 'max_ms']:.3f} | "
                  f"{b['iterations']} / {o['iterations']} | {', '.join(found) or '-'} |")


def main():
    run_dir = sys.argv[1]
    xcb = benchmarks(os.path.join(run_dir, "viewer-xcb.json"))
    off = benchmarks(os.path.join(run_dir, "viewer-offscreen.json"))

    table = Table()
    page_load(table, xcb, off)
    handlers(table, xcb)
    vemo, least, same, (small, huge, floor) = start_and_memory(table, run_dir)

    print(f"Machine: {machine()}")
    print()
    table.print()
    print()
    in_process(xcb, off)
    print()
    print(f"Page load rounds: {xcb['PageLoad']['iterations']} on Xvfb, {off['PageLoad']['iterations']} offscreen")
    print()
    print("Peak RSS, every run (MiB): 5000 bytes " + " ".join(f"{v:.1f}" for v in small)
          + "; 5 GiB " + " ".join(f"{v:.1f}" for v in huge) + "; floor " + " ".join(f"{v:.1f}" for v in floor))
    print()
    for what, i in (("first full paint", 1), ("window mapped", 0)):
        print(f"Start to {what} (ms), lowest / median / highest: "
              + "; ".join(f"{name} {min(v[i] for v in runs):.0f} / {statistics.median(v[i] for v in runs):.0f} / "
                          f"{max(v[i] for v in runs):.0f}"
                          for name, runs in (("vemo", vemo), ("least dialog", least), ("same window", same))))
    print()
    met = sum(1 for r in table.rows if r[4] == "met")
    missed = [r[0] for r in table.rows if r[4] == "NOT MET"]
    print(f"Targets: {met} met, {len(missed)} not met" + (": " + "; ".join(missed) if missed else ""))


if __name__ == "__main__":
    main()
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import file_dialog_report  # noqa: E402
    print("\n".join([""] + file_dialog_report.section(sys.argv[1])))
