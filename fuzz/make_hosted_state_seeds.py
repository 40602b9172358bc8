#!/usr/bin/env python3
"""Writes the seed states of the hosted-state fuzz target to corpus/hostedstate/.

A hosted instrument's saved state is a VST program file as JUCE's VST 2 host
writes and reads it: "CcnK", a byte size (written as 0), the form, version 1,
the instrument's id and version, then a count; integers and values big-endian.

  FxCk  one program: numParams, a 28-byte name, the values
  FxBk  a bank: numPrograms, 128 reserved bytes, the programs (each an FxCk)
  FPCh  a program chunk: numPrograms, a 28-byte name, chunkSize, the chunk
  FBCh  a bank chunk: numPrograms, 128 reserved bytes, chunkSize, the chunk

The chunk forms carry the test instrument's own state (little-endian, see
tests/instruments/TestInstrumentProtocol.h): "KTIS", version 1, the parameter
count, the program, the padding length, the values.

Besides one valid state of each form, a few damaged ones that JUCE's reader
would follow outside their bytes.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "hostedstate")

NUM_PARAMETERS = 20
NUM_PROGRAMS = 4
FX_ID = 0x4B51494C


def values(program):
    return [((i % 20) * 0.05 + 0.01 * program) % 1.0 for i in range(NUM_PARAMETERS)]


def header(form, count, version=1):
    return b"CcnK" + struct.pack(">i", 0) + form + struct.pack(">iiii", version, FX_ID, 1000, count)


def name_field(name):
    return name[:27].ljust(28, b"\0")


def program(vals, name=b"Init", claimed=None):
    claimed = len(vals) if claimed is None else claimed
    return header(b"FxCk", claimed) + name_field(name) + struct.pack(">%df" % len(vals), *vals)


def bank(programs, count=None):
    count = len(programs) if count is None else count
    return header(b"FxBk", count) + bytes(128) + b"".join(programs)


def instrument_chunk(vals, program_number):
    # Parameter 0 asks for int (value * 1000) bytes of padding; these values
    # keep it at 0 by starting with 0.
    vals = [0.0] + vals[1:]
    return b"KTIS" + struct.pack("<iiii", 1, len(vals), program_number, 0) + struct.pack("<%df" % len(vals), *vals)


def bank_chunk(chunk, claimed=None):
    claimed = len(chunk) if claimed is None else claimed
    return header(b"FBCh", NUM_PROGRAMS) + bytes(128) + struct.pack(">i", claimed) + chunk


def program_chunk(chunk, name=b"Lead", claimed=None):
    claimed = len(chunk) if claimed is None else claimed
    return header(b"FPCh", NUM_PROGRAMS) + name_field(name) + struct.pack(">i", claimed) + chunk


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {}

    programs = [program(values(p), b"Program %d" % (p + 1)) for p in range(NUM_PROGRAMS)]
    seeds["program"] = program(values(2), b"Lead")
    seeds["bank"] = bank(programs)
    seeds["program-chunk"] = program_chunk(instrument_chunk(values(2), 2))
    seeds["bank-chunk"] = bank_chunk(instrument_chunk(values(1), 1))

    seeds["program-claims-64-values-in-28-bytes"] = header(b"FxCk", 64)
    seeds["bank-with-negative-value-count"] = bank([program(values(0), claimed=-0x10000000)] + programs[1:])
    seeds["bank-whose-inner-program-lies"] = bank(programs[:2] + [program(values(2), claimed=NUM_PARAMETERS + 8)] + programs[3:])
    seeds["bank-claiming-more-programs"] = bank(programs, count=NUM_PROGRAMS + 1)
    seeds["bank-chunk-beyond-its-bytes"] = bank_chunk(instrument_chunk(values(1), 1), claimed=1 << 20)
    seeds["program-chunk-negative-size"] = program_chunk(instrument_chunk(values(2), 2), claimed=-1)
    seeds["unwrapped-instrument-chunk"] = instrument_chunk(values(3), 3)

    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
