#!/usr/bin/env python3
"""Turns the JSON output of the benchmark binaries into the results table of
docs/performance.md: medians per point, and each figure as a ratio against
its target.

    summarize.py trackdemo_bench.json [trackdemo_app_bench.json]
"""
import json
import sys

SIZES = (1_000, 100_000, 1_000_000)


def load(paths):
    medians, single = {}, {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for row in json.load(f)["benchmarks"]:
                if row.get("error_occurred"):
                    sys.exit(f"{row['name']}: {row.get('error_message')}")
                parts = row["run_name"].split("/")
                key = (parts[0], *(int(p) for p in parts[1:] if p.isdigit()))
                if row.get("aggregate_name") == "median":
                    medians[key] = row
                elif row.get("run_type") == "iteration" and "peak_per_text" in row:
                    single[key] = row
    return medians, single


def ns(row):
    return row["per_point"] * 1e9


def mark(ok):
    return "met" if ok else "**missed**"


def main(paths):
    med, mem = load(paths)
    print("| N | write ns/point: object text / RapidJSON / nlohmann | write vs RapidJSON (<= 0.6) "
          "| nlohmann vs write (>= 6) | read ns/point: object text / RapidJSON / simdjson / nlohmann "
          "| read vs RapidJSON (<= 0.6) | read vs simdjson (<= 1.5) | nlohmann vs read (>= 6) "
          "| parse alone, vs read (<= 1) | listing | peak memory / text: read (<= 1.2), parse (<= 2) |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for n in SIZES:
        w, wr, wn = (ns(med[(k, n)]) for k in ("ObjectText_Write", "RapidJson_Write", "Nlohmann_Write"))
        r, rr, rs, rn = (ns(med[(k, n)]) for k in
                         ("ObjectText_Read", "RapidJson_Read", "SimdJson_Read", "Nlohmann_Read"))
        parse, listing = ns(med[("ObjectText_Parse", n)]), ns(med[("Listing", n)])
        peak = mem[("ObjectText_ReadMemory", n)]["peak_per_text"]
        parsePeak = mem[("ObjectText_ParseMemory", n)]["peak_per_text"]
        print(f"| {n:,} | {w:.0f} / {wr:.0f} / {wn:.0f} | {w / wr:.2f} {mark(w / wr <= 0.6)} "
              f"| {wn / w:.2f} {mark(wn / w >= 6)} | {r:.0f} / {rr:.0f} / {rs:.0f} / {rn:.0f} "
              f"| {r / rr:.2f} {mark(r / rr <= 0.6)} | {r / rs:.2f} {mark(r / rs <= 1.5)} "
              f"| {rn / r:.2f} {mark(rn / r >= 6)} | {parse:.0f}, {parse / r:.2f} {mark(parse <= r)} "
              f"| {listing:.0f} | {peak:.2f} {mark(peak <= 1.2)}, "
              f"{parsePeak:.2f} {mark(parsePeak <= 2)} |")
    print()
    for name in ("ObjectText_Write", "ObjectText_Read"):
        big, mid = ns(med[(name, 1_000_000)]), ns(med[(name, 100_000)])
        print(f"- {name}: time per point at 1,000,000 / at 100,000 = {big / mid:.2f} "
              f"(<= 1.25: {mark(big / mid <= 1.25)})")
    for n in (100_000, 1_000_000):
        if ("ObjectText_ObjectsAlone", n) in med:
            alone, read = ns(med[("ObjectText_ObjectsAlone", n)]), ns(med[("ObjectText_Read", n)])
            print(f"- ObjectText_ObjectsAlone at {n:,}: {alone:.0f} ns/point, {alone / read:.0%} "
                  f"of the read; the text's part {read - alone:.0f} ns/point")
            if ("SimdJson_Walk", n) in med:
                walk, rapid = ns(med[("SimdJson_Walk", n)]), ns(med[("RapidJson_Read", n)])
                left = 0.6 * rapid - alone
                print(f"- Text parts at {n:,}: object text {read - alone:.0f}, simdjson's walk "
                      f"{walk:.0f}, RapidJSON's DOM parse {ns(med[('RapidJson_Parse', n)]):.0f} "
                      f"ns/point; 0.6 x RapidJSON's read leaves the text {left:.0f} ns/point, "
                      f"{left / walk:.2f} x simdjson's walk")
            if ("ObjectText_Tokens", n) in med:
                tokens = ns(med[("ObjectText_Tokens", n)])
                print(f"- Tokens alone at {n:,}: {tokens:.0f} ns/point; with the objects alone "
                      f"{tokens + alone:.0f}, {(tokens + alone) / ns(med[('RapidJson_Read', n)]):.2f} "
                      f"x RapidJSON's read")
    for name in ("ObjectText_ParseMemory", "RapidJson_ReadMemory", "Nlohmann_ReadMemory"):
        row = mem[(name, 1_000_000)]
        print(f"- {name} at 1,000,000: peak {row['peak_bytes'] / 1e6:.0f} MB, "
              f"{row['peak_per_text']:.2f} x its text")
    row = mem[("ObjectText_ReadMemory", 1_000_000)]
    print(f"- ObjectText_ReadMemory at 1,000,000: text {row['text_bytes'] / 1e6:.0f} MB, peak "
          f"{row['peak_bytes'] / 1e6:.0f} MB, of which the objects read "
          f"{row['result_bytes'] / 1e6:.0f} MB")
    for events, what in ((0, "the handler alone"), (1, "with the event-loop turn after it")):
        if ("Convert_Click", 0, events) not in med:
            continue
        first, one, many = (med[("Convert_Click", n, events)]["real_time"] for n in (0, 1, 10_000))
        print(f"- Convert click, {what}: first {first:.0f} us, after 1 text {one:.0f} us, "
              f"after 10,000 texts {many:.0f} us; ratio {many / first:.2f} "
              f"(<= 1.2: {mark(many / first <= 1.2)})")
    paired = med.get(("Convert_Click_Paired",))
    if paired:
        ratio = paired["ratio"]
        print(f"- Convert click, paired, with the event-loop turn: first {paired['first_us']:.0f} us, "
              f"after 10,000 texts {paired['after_10000_us']:.0f} us; ratio {ratio:.2f} "
              f"(<= 1.2: {mark(ratio <= 1.2)})")

if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
