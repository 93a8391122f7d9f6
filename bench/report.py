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
             and (prefix or not k.startswith(("start_", "end_", "competent_", "literal_")))]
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
    for label, results, targets in (("window shown (Xvfb)", xcb, True), ("offscreen", off, False)):
        load = results["PageLoad"]
        ours, competent, literal = load["median_ms"], load["competent_ratio"], load["literal_ratio"]
        rows.append((f"Page load, {label}", f"{ours:.2f} ms",
                     f"competent {load['competent_median_ms']:.1f} ms: {competent:.1f}x faster",
                     "<= 16 ms, >= 3x" if targets else "",
                     verdict(ours <= 16 and competent >= 3) if targets else ""))
        rows.append((f"Page load against the literal port, {label}", "",
                     f"literal {load['literal_median_ms']:.1f} ms: {literal:.1f}x faster", "", ""))
    rows.append(("Formatting 5000 items (floor)", f"{med(xcb, 'FormatItems'):.3f} ms", "", "", ""))
    readout = med(xcb, "Readout")
    rows.append(("Readout (Xvfb)", f"{readout:.3f} ms", "", "<= 1 ms", verdict(readout <= 1)))
    turn_start, turn_end = xcb["PageTurn"]["start_median_ms"], xcb["PageTurn"]["end_median_ms"]
    rows.append(("Page turn (click on \"＞\") at start of 5 GiB (Xvfb)", f"{turn_start:.2f} ms", "", "", ""))
    rows.append(("Page turn near end of 5 GiB (Xvfb)", f"{turn_end:.2f} ms",
                 f"{turn_end / turn_start:.2f}x the one at start, taking turns", "within 10%",
                 verdict(abs(turn_end / turn_start - 1) <= 0.10)))
    rows.append(("Open, tick after the file dialog to page 0 read out (Xvfb)", f"{med(xcb, 'Open'):.2f} ms",
                 "", "", ""))
    start_v, starts_v = start_ms(run_dir, "vemo")
    start_m, starts_m = start_ms(run_dir, "minimal")
    rows.append((f"Start to window shown ({len(starts_v)} runs)", f"{start_v:.0f} ms",
                 f"minimal dialog {start_m:.0f} ms: {start_v / start_m:.2f}x", "<= 1.10x",
                 verdict(start_v <= 1.10 * start_m)))
    small, _ = max_rss_mib(run_dir, "memory-small")
    huge, _ = max_rss_mib(run_dir, "memory-huge")
    floor, _ = max_rss_mib(run_dir, "memory-floor")
    rows.append(("Peak RSS, 5000-byte file through the file dialog", f"{small:.1f} MiB",
                 f"floor {floor:.1f} MiB: {small / floor:.2f}x", "<= 1.10x floor",
                 verdict(small <= 1.10 * floor)))
    rows.append(("Peak RSS, then 200 pages near end of 5 GiB", f"{huge:.1f} MiB",
                 f"floor {floor:.1f} MiB: {huge / floor:.2f}x; {huge - small:+.2f} MiB vs 5000 bytes",
                 "<= 1.10x floor, within 1 MiB", verdict(huge <= 1.10 * floor and abs(huge - small) <= 1)))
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
    series = {"PageTurn": ("start_", "end_"), "PageLoad": ("", "competent_", "literal_")}
    for name, b in xcb.items():
        o = off[name]
        for prefix in series.get(name, ("",)):
            label = f"{name} ({prefix[:-1]})" if prefix else name
            print(f"| {label} | {b[prefix + 'median_ms']:.3f} | {b[prefix + 'max_ms']:.3f} | "
                  f"{o[prefix + 'median_ms']:.3f} | {o[prefix + 'max_ms']:.3f} | "
                  f"{b['iterations']} / {o['iterations']} | {paints(b, prefix)} |")
    print()
    for label, results in (("Xvfb", xcb), ("offscreen", off)):
        load = results["PageLoad"]
        print(f"Page load, each round's reference time over ours, {label}: "
              + "; ".join(f"{ref} {load[ref + '_ratio_min']:.1f} to {load[ref + '_ratio_max']:.1f}, "
                          f"median {load[ref + '_ratio']:.1f}" for ref in ("competent", "literal"))
              + f" ({load['iterations']} rounds)")
    print()
    print("Peak RSS, every run (MiB): 5000 bytes " + " ".join(f"{v:.1f}" for v in max_rss_mib(run_dir, "memory-small")[1])
          + "; 5 GiB " + " ".join(f"{v:.1f}" for v in max_rss_mib(run_dir, "memory-huge")[1])
          + "; floor " + " ".join(f"{v:.1f}" for v in max_rss_mib(run_dir, "memory-floor")[1]))
    print()
    print("Start to window (ms), lowest / median / highest: "
          + "; ".join(f"{name} {min(v):.0f} / {statistics.median(v):.0f} / {max(v):.0f}"
                      for name, v in (("vemo", starts_v), ("minimal", starts_m))))
    print()
    print("Start to window, every run (ms): vemo " + " ".join(f"{v:.0f}" for v in starts_v)
          + "; minimal " + " ".join(f"{v:.0f}" for v in starts_m))


if __name__ == "__main__":
    main()
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import file_dialog_report  # noqa: E402
    print("\n".join([""] + file_dialog_report.section(sys.argv[1])))
