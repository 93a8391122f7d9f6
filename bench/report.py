"""Prints the table of one bench/run.sh run from the files it left in RUN_DIR.

usage: report.py RUN_DIR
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
    values = [int(time_field(p, "Maximum resident set size")) / 1024
              for p in sorted(glob.glob(os.path.join(run_dir, f"{name}-*.txt")))]
    return statistics.median(values), values


def start_ms(run_dir, name):
    with open(os.path.join(run_dir, f"start-{name}.txt")) as f:
        values = [float(line) for line in f if line.strip()]
    return statistics.median(values), values


def paints(result, prefix):
    """The widgets painted per iteration inside the timed work, as "list 1, bar 1"."""
    found = [f"{k[len(prefix):-len('_paints')]} {result[k]:.3g}" for k in sorted(result)
             if k.startswith(prefix) and k.endswith("_paints")
             and (prefix or not k.startswith(("start_", "end_")))]
    return ", ".join(found) or "-"


def verdict(ok):
    return "met" if ok else "NOT MET"


def main():
    run_dir = sys.argv[1]
    xcb = benchmarks(os.path.join(run_dir, "viewer-xcb.json"))
    off = benchmarks(os.path.join(run_dir, "viewer-offscreen.json"))

    def med(results, name):
        return results[name]["median_ms"]

    rows = []
    load_x, ref_x = med(xcb, "PageLoad"), med(xcb, "ReferenceFill")
    rows.append(("Page load, window shown (Xvfb)", f"{load_x:.2f} ms",
                 f"fill {ref_x:.1f} ms: {ref_x / load_x:.1f}x faster", "<= 16 ms, >= 4x",
                 verdict(load_x <= 16 and ref_x / load_x >= 4)))
    load_o, ref_o = med(off, "PageLoad"), med(off, "ReferenceFill")
    rows.append(("Page load, offscreen", f"{load_o:.2f} ms",
                 f"fill {ref_o:.1f} ms: {ref_o / load_o:.1f}x faster", "", ""))
    rows.append(("Formatting 5000 items (floor)", f"{med(xcb, 'FormatItems'):.3f} ms", "", "", ""))
    readout = med(xcb, "Readout")
    rows.append(("Readout (Xvfb)", f"{readout:.3f} ms", "", "<= 1 ms", verdict(readout <= 1)))
    turn_start, turn_end = xcb["PageTurn"]["start_median_ms"], xcb["PageTurn"]["end_median_ms"]
    rows.append(("Page turn at start of 5 GiB (Xvfb)", f"{turn_start:.2f} ms", "", "", ""))
    rows.append(("Page turn near end of 5 GiB (Xvfb)", f"{turn_end:.2f} ms",
                 f"{turn_end / turn_start:.2f}x the one at start, taking turns", "within 10%",
                 verdict(abs(turn_end / turn_start - 1) <= 0.10)))
    rows.append(("Open to page 0 read out (Xvfb)", f"{med(xcb, 'Open'):.2f} ms", "", "", ""))
    start_v, starts_v = start_ms(run_dir, "vemo")
    start_m, starts_m = start_ms(run_dir, "minimal")
    rows.append((f"Start to window shown ({len(starts_v)} runs)", f"{start_v:.0f} ms",
                 f"minimal dialog {start_m:.0f} ms: {start_v / start_m:.2f}x", "<= 1.5x",
                 verdict(start_v <= 1.5 * start_m)))
    small, _ = max_rss_mib(run_dir, "memory-small")
    huge, _ = max_rss_mib(run_dir, "memory-huge")
    rows.append(("Peak RSS, 5000-byte file", f"{small:.1f} MiB", "", "<= 40 MiB", verdict(small <= 40)))
    rows.append(("Peak RSS, 200 pages near end of 5 GiB", f"{huge:.1f} MiB",
                 f"{huge - small:+.2f} MiB vs 5000 bytes", "<= 40 MiB, within 1 MiB",
                 verdict(huge <= 40 and abs(huge - small) <= 1)))
    vemo_rss, _ = max_rss_mib(run_dir, "time-vemo")
    minimal_rss, _ = max_rss_mib(run_dir, "time-minimal")
    rows.append(("Peak RSS at start (no file)", f"{vemo_rss:.1f} MiB",
                 f"minimal dialog {minimal_rss:.1f} MiB", "", ""))

    header = ("Measure", "Figure (median)", "Reference, same run", "Target", "")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    print(f"Machine: {machine()}")
    print()
    for i, row in enumerate([header] + rows):
        print("| " + " | ".join(str(c).ljust(w) for c, w in zip(row, widths)) + " |")
        if i == 0:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")

    print()
    print("Every in-process benchmark (ms per iteration):")
    print()
    print("| Benchmark | Xvfb median | Xvfb max | offscreen median | offscreen max | iterations | "
          "paints in the timed work, Xvfb |")
    print("|---|---|---|---|---|---|---|")
    for name, b in xcb.items():
        o = off[name]
        for prefix in ("start_", "end_") if name == "PageTurn" else ("",):
            label = f"{name} ({prefix[:-1]})" if prefix else name
            print(f"| {label} | {b[prefix + 'median_ms']:.3f} | {b[prefix + 'max_ms']:.3f} | "
                  f"{o[prefix + 'median_ms']:.3f} | {o[prefix + 'max_ms']:.3f} | "
                  f"{b['iterations']} / {o['iterations']} | {paints(b, prefix)} |")
    print()
    print("Start to window, every run (ms): vemo " + " ".join(f"{v:.0f}" for v in starts_v)
          + "; minimal " + " ".join(f"{v:.0f}" for v in starts_m))


if __name__ == "__main__":
    main()
