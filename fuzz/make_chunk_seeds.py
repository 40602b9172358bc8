#!/usr/bin/env python3
"""Writes the seed chunks of the chunk-reader fuzz target to corpus/chunkreader/.

Layout of a chunk (little-endian int32 and float32): "ztvq", program 0,
programs 1, N values, L layers, version 1, two 32-byte names, L state sizes,
N values, then the states.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "chunkreader")


def name_field(raw):
    return raw[:32].ljust(32, b"\0")


def chunk(values, sizes, states=b"", preset=b"Seed", bank=b"99 Default Preset",
          magic=b"ztvq", version=1, n=None, layers=None):
    n = len(values) if n is None else n
    layers = len(sizes) if layers is None else layers
    out = magic + struct.pack("<5i", 0, 1, n, layers, version)
    out += name_field(preset) + name_field(bank)
    out += struct.pack("<%di" % len(sizes), *sizes)
    out += struct.pack("<%df" % len(values), *values)
    return out + states


def layer_name(values, layer, name):
    base = 200 + 200 * layer
    for i in range(32):
        values[base + i] = (name[i] / 256.0) if i < len(name) else 0.0


def full_values():
    values = [0.5] * 1507
    for first in (100, 132, 200, 400, 600, 800):
        values[first] = 0.0     # empty names
    values[2] = 0.3
    return values


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {}

    seeds["minimal-valid"] = chunk([], [])
    seeds["one-layer-state"] = chunk([0.25, 0.5, 0.75], [8], states=bytes(range(8)))
    seeds["defaults-no-instruments"] = chunk(full_values(), [0, 0, 0, 0])

    values = full_values()
    layer_name(values, 0, b"Tarvel")
    layer_name(values, 2, b"Zorvane")
    states = struct.pack("<iif", 1, 1, 0.5) + b"\x01\x02\x03\x04"
    with_states = chunk(values, [12, 0, 4, 0], states=states)
    seeds["instruments-by-name"] = with_states

    seeds["truncated"] = with_states[:100]
    seeds["wrong-magic"] = chunk([], [], magic=b"ztvQ")
    seeds["version-2"] = chunk([], [], version=2)
    seeds["negative-state-size"] = chunk([], [-1], states=b"\0" * 4)
    seeds["sizes-wrap-32-bits"] = chunk([], [0x7fffffff, 0x7fffffff, 2, 0], states=b"\0" * 4)
    seeds["names-utf8-and-latin1"] = chunk([0.0, 0.63], [], preset="Café".encode("utf-8"), bank=b"Caf\xe9")

    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
