#!/usr/bin/env python3
"""The compile cost of describing many plain structs: writes a header of 100
structs of 10 members each and one translation unit that writes and reads
every one of them, once described with OBJECTTEXT_DESCRIBE and once with
nlohmann's NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE, then compiles each with
/usr/bin/time -v and prints the wall time and the peak memory.

    bench/compile_cost.py [--cxx g++] [--flags "-O2"] [--include include:build/include]
"""
import argparse
import os
import re
import subprocess
import tempfile

STRUCTS = 100
MEMBERS = 10
# The member types both libraries take, in turn; every fifth struct from the
# second on also holds the struct before it.
TYPES = ["std::string", "std::int32_t", "double", "bool", "std::vector<std::string>",
         "std::int64_t", "std::vector<std::int32_t>", "float", "std::string", "std::vector<double>"]


def header(style):
    out = ["#pragma once", "#include <cstdint>", "#include <string>", "#include <vector>"]
    out.append("#include <objecttext/plain.h>" if style == "objecttext"
               else "#include <nlohmann/json.hpp>")
    out.append("namespace gen {")
    for i in range(STRUCTS):
        members = []
        for j in range(MEMBERS):
            t = TYPES[(i + j) % len(TYPES)]
            if j == MEMBERS - 1 and i > 0 and i % 5 == 0:
                t = f"S{i - 1}"
            members.append((t, f"M{j}"))
        out.append(f"struct S{i} {{")
        out.extend(f"  {t} {n}{{}};" for t, n in members)
        out.append("};")
        names = ", ".join(n for _, n in members)
        if style == "objecttext":
            out.append(f"OBJECTTEXT_DESCRIBE(S{i}, {names})")
        else:
            out.append(f"NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(S{i}, {names})")
    out.append("}  // namespace gen")
    return "\n".join(out) + "\n"


def unit(style):
    out = ['#include "structs.h"', "std::size_t Run() {", "  std::size_t n = 0;"]
    for i in range(STRUCTS):
        if style == "objecttext":
            out.append(f"  {{ gen::S{i} v; const std::string t = objecttext::Write(v); "
                       f"objecttext::Read(t, v); n += t.size(); }}")
        else:
            out.append(f"  {{ gen::S{i} v; const std::string t = nlohmann::json(v).dump(); "
                       f"v = nlohmann::json::parse(t).get<gen::S{i}>(); n += t.size(); }}")
    out.append("  return n;")
    out.append("}")
    return "\n".join(out) + "\n"


def measure(cxx, flags, includes, style, work):
    folder = os.path.join(work, style)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "structs.h"), "w") as f:
        f.write(header(style))
    source = os.path.join(folder, "unit.cpp")
    with open(source, "w") as f:
        f.write(unit(style))
    command = ["/usr/bin/time", "-v", cxx, "-std=c++20", *flags.split(),
               *[f"-I{p}" for p in includes], "-c", source, "-o", os.path.join(folder, "unit.o")]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(result.stderr[-4000:])
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+(?:\.\d+)?)$", result.stderr, re.M)
    seconds = float(wall.group(2)) + 60 * float(wall.group(1) or 0)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))
    return seconds, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cxx", default="g++")
    parser.add_argument("--flags", default="-O2")
    parser.add_argument("--include", default="include:build/include")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    includes = args.include.split(":")
    with tempfile.TemporaryDirectory() as work:
        rows = {}
        for style in ("objecttext", "nlohmann"):
            runs = [measure(args.cxx, args.flags, includes, style, work) for _ in range(args.runs)]
            rows[style] = (min(r[0] for r in runs), max(r[1] for r in runs))
        for style, (seconds, peak) in rows.items():
            print(f"{style:10}  {seconds:6.2f} s  {peak / 1024:7.1f} MiB")
        o, n = rows["objecttext"], rows["nlohmann"]
        print(f"ratio       {o[0] / n[0]:6.2f} x  {o[1] / n[1]:7.2f} x")


if __name__ == "__main__":
    main()
