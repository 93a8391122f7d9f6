"""The file dialog's section of the bench table, from what bench/file_dialog.sh left in RUN_DIR."""

import json
import os
import statistics


def _lines(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


def _verdict(ok):
    return "met" if ok else "NOT MET"


def section(run_dir):
    """The section's lines; none when the run has no file dialog measures."""
    if not os.path.exists(os.path.join(run_dir, "dialog-cycles.jsonl")):
        return []
    rows = []
    for n in (10000, 100000):
        runs = _lines(os.path.join(run_dir, f"dialog-list-{n}.jsonl"))
        med = {k: statistics.median(r[k] for r in runs) for k in runs[0]}
        block = max(r["longest_block_ms"] for r in runs)
        rows.append((f"Folder of {n:,} files: listed", f"{med['list_ms']:.0f} ms", "", ""))
        rows.append((f"Folder of {n:,} files: longest block of the window (worst of {len(runs)})",
                     f"{block:.0f} ms", "<= 100 ms", _verdict(block <= 100)))
        kept = med["rss_after_mib"] - med["rss_before_mib"]
        rows.append((f"Folder of {n:,} files: RSS before / while listed / after",
                     f"{med['rss_before_mib']:.1f} / {med['rss_during_mib']:.1f} / {med['rss_after_mib']:.1f} MiB"
                     f" ({kept:+.1f})", "after within 2 MiB of before", _verdict(kept <= 2)))
        rows.append((f"Folder of {n:,} files: RSS after, against after a first dialog elsewhere",
                     f"{med['rss_after_mib'] - med['rss_warm_mib']:+.1f} MiB", "", ""))
    cycles = _lines(os.path.join(run_dir, "dialog-cycles.jsonl"))[0]
    runs = cycles["runs"]
    for what, first, last in (("cancelled", "cancel_first_mib", "cancel_last_mib"),
                              ("a file chosen and opened", "choose_first_mib", "choose_last_mib")):
        grown = cycles[last] - cycles[first]
        rows.append((f"{runs} dialog runs, {what}: RSS after the first / after the last",
                     f"{cycles[first]:.1f} / {cycles[last]:.1f} MiB ({grown:+.2f})", "within 1 MiB",
                     _verdict(abs(grown) <= 1)))
    header = ("File dialog (Xvfb, medians)", "Figure", "Target", "")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    out = []
    for i, row in enumerate([header] + rows):
        out.append("| " + " | ".join(str(c).ljust(w) for c, w in zip(row, widths)) + " |")
        if i == 0:
            out.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    return out
