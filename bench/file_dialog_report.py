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
                     f" ({kept:+.2f})", "after within 2 MiB of before", _verdict(kept <= 2)))
        rows.append((f"Folder of {n:,} files: of it anonymous (heap, stacks), before / while listed / after",
                     f"{med['anon_before_mib']:.1f} / {med['anon_during_mib']:.1f} / {med['anon_after_mib']:.1f} MiB"
                     f" ({med['anon_after_mib'] - med['anon_before_mib']:+.2f})", "", ""))
        rows.append((f"Folder of {n:,} files: RSS after, against after a first dialog elsewhere",
                     f"{med['rss_after_mib'] - med['rss_warm_mib']:+.2f} MiB "
                     f"(anonymous {med['anon_after_mib'] - med['anon_warm_mib']:+.2f})", "", ""))
    cycles = _lines(os.path.join(run_dir, "dialog-cycles.jsonl"))[0]
    runs = cycles["runs"]
    for what, key in (("cancelled", "cancel"), ("a file chosen and opened", "choose")):
        first, last = cycles[f"{key}_first_mib"], cycles[f"{key}_last_mib"]
        anon = cycles[f"{key}_last_anon_mib"] - cycles[f"{key}_first_anon_mib"]
        rows.append((f"{runs} dialog runs, {what}: RSS after the first / after the last",
                     f"{first:.1f} / {last:.1f} MiB ({last - first:+.2f}; anonymous {anon:+.2f})", "within 1 MiB",
                     _verdict(abs(last - first) <= 1)))
    header = ("File dialog (Xvfb, medians)", "Figure", "Target", "")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    out = []
    for i, row in enumerate([header] + rows):
        out.append("| " + " | ".join(str(c).ljust(w) for c, w in zip(row, widths)) + " |")
        if i == 0:
            out.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    return out
