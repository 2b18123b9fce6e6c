#!/usr/bin/env python3
"""What the Python module's calls cost, each beside its peer in one run, over the same data:

- ovgc.convert of 10^6 sRGB colours into HSL (HLS) and into OKLab beside the library's C++
  array function OvGc_convert_array called directly on the same arrays (through ctypes,
  which adds one call), and beside colorsys.rgb_to_hls in a Python loop;
- ovgc.delta_e (CIEDE2000) of 10^6 pairs beside OvGc_delta_e_array;
- per-object calls: constructing a colour, converting it, reading a property.

Each case is timed in alternating rounds, so that the machine's noise falls on all alike;
the best round of each is reported. Run it with the module of a build tree:

    /usr/bin/python3 bench/python_bench.py build/default

docs/performance.md ("Python") gives the figures.
"""

import colorsys
import ctypes
import os
import sys
import time
import timeit

COUNT = 1_000_000
ROUNDS = 7


def load(build):
    sys.path.insert(0, os.path.join(build, "python", "module"))
    import ovgc  # noqa: E402  (from the build tree given)

    return ovgc


def library(name):
    """The file of a library this process has loaded."""
    with open("/proc/self/maps") as maps:
        for line in maps:
            path = line.split()[-1]
            if os.path.basename(path).startswith(name + ".so"):
                return path
    raise LookupError(name)


def best(step, rounds=ROUNDS):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        step()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
    ovgc = load(build)
    import numpy as np

    cpp = ctypes.CDLL(library("libovgc"))
    convert_array = cpp._Z18OvGc_convert_array9OvGcSpaceS_PKdPdm
    convert_array.argtypes = [ctypes.c_uint8, ctypes.c_uint8, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
    convert_array.restype = None
    delta_e_array = cpp._Z18OvGc_delta_e_array9OvGcSpacePKdS1_Pdm10OvGcDeltaE
    delta_e_array.argtypes = [ctypes.c_uint8, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                              ctypes.c_size_t, ctypes.c_int]
    delta_e_array.restype = None
    space = {name: i for i, name in enumerate(ovgc.SPACES)}
    E2000 = 3  # OvGcDeltaE::E2000

    rng = np.random.default_rng(27)
    colours = rng.random((COUNT, 3))
    others = rng.random((COUNT, 3))
    out = np.empty_like(colours)
    distances = np.empty(COUNT)
    rows = [tuple(map(float, c)) for c in colours]

    cases = {}
    for dst in ("hsl", "oklab"):
        cases[f"convert to {dst}: ovgc.convert"] = lambda dst=dst: ovgc.convert(colours, "srgb", dst)
        cases[f"convert to {dst}: ovgc.convert, out="] = (
            lambda dst=dst: ovgc.convert(colours, "srgb", dst, out=out))
        cases[f"convert to {dst}: C++ OvGc_convert_array"] = lambda dst=dst: convert_array(
            space["srgb"], space[dst], colours.ctypes.data, out.ctypes.data, COUNT)
    cases["delta_e 2000: ovgc.delta_e"] = lambda: ovgc.delta_e(colours, others)
    cases["delta_e 2000: C++ OvGc_delta_e_array"] = lambda: delta_e_array(
        space["srgb"], colours.ctypes.data, others.ctypes.data, distances.ctypes.data, COUNT, E2000)

    # Alternating rounds over every case; colorsys once a round, it takes seconds.
    results = {name: [] for name in cases}
    results["convert to hls: colorsys loop"] = []
    for _ in range(ROUNDS):
        for name, step in cases.items():
            results[name].append(best(step, 1))
        start = time.perf_counter()
        for r, g, b in rows:
            colorsys.rgb_to_hls(r, g, b)
        results["convert to hls: colorsys loop"].append(time.perf_counter() - start)

    print(f"{COUNT:,} colours (pairs), best of {ROUNDS} rounds, ns per colour:")
    figures = {name: min(times) / COUNT * 1e9 for name, times in results.items()}
    for name, ns in figures.items():
        print(f"  {name:45s} {ns:8.1f}")
    print("ratios:")
    for dst in ("hsl", "oklab"):
        print(f"  ovgc.convert / C++, {dst}: "
              f"{figures[f'convert to {dst}: ovgc.convert'] / figures[f'convert to {dst}: C++ OvGc_convert_array']:.3f}")
    print(f"  ovgc.delta_e / C++: "
          f"{figures['delta_e 2000: ovgc.delta_e'] / figures['delta_e 2000: C++ OvGc_delta_e_array']:.3f}")
    print(f"  colorsys / ovgc.convert to hsl: "
          f"{figures['convert to hls: colorsys loop'] / figures['convert to hsl: ovgc.convert']:.1f}")

    print("per-object calls, best of 5 runs of 10^6, ns per call:")
    rgb = ovgc.RGBColor(0.25, 0.5, 0.75, "sea")
    material = ovgc.Material()
    value = ovgc.Color("srgb", (0.25, 0.5, 0.75))
    calls = {
        "ovgc.RGBColor(0.25, 0.5, 0.75)": (lambda: ovgc.RGBColor(0.25, 0.5, 0.75)),
        "rgb.as_hls()": rgb.as_hls,
        "rgb.r": (lambda: rgb.r),
        "material.shininess": (lambda: material.shininess),
        "value.to('oklab')": (lambda: value.to("oklab")),
        "(Python floor) lambda: None": (lambda: None),
    }
    for name, call in calls.items():
        ns = min(timeit.repeat(call, number=COUNT, repeat=5)) / COUNT * 1e9
        print(f"  {name:45s} {ns:8.1f}")


if __name__ == "__main__":
    main()
