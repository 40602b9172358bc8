#!/usr/bin/env bash
# Compares two builds of KaleonBenchmarks on the same machine in the same run.
#
#   scripts/bench-compare.sh BEFORE AFTER [FILTER]
#
# BEFORE and AFTER are KaleonBenchmarks binaries; FILTER is a
# --benchmark_filter regex (default: every effect, equaliser and road row).
# The two binaries run in turn, ROUNDS times each (default 2), every run with
# five repetitions; a row keeps the fastest repetition of all its runs, the
# one least disturbed by the rest of the machine. Running them in turn
# spreads any slow spell of the machine over both sides.
#
# Environment: ROUNDS (runs per binary), CPUS (a taskset core list, e.g. 7,
# to pin both binaries to the same cores).
#
# Printed: per row the fastest time before and after and their ratio (and the
# real-time share where the row has one); per effect type with a JUCE
# stand-in, ours/JUCE before and after; per block size the host's share
# (Road_FourInstruments less Road_InstrumentsAlone).
set -euo pipefail

if [[ $# -lt 2 ]]; then
    sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
fi

before=$(realpath "$1")
after=$(realpath "$2")
filter=${3:-'Fx/|Eq/|Road_'}
rounds=${ROUNDS:-2}

for binary in "$before" "$after"; do
    [[ -x $binary ]] || { echo "not an executable: $binary" >&2; exit 2; }
done

pin=()
[[ -n ${CPUS:-} ]] && pin=(taskset -c "$CPUS")

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for ((r = 1; r <= rounds; ++r)); do
    for side in before after; do
        binary=$before
        [[ $side == after ]] && binary=$after
        echo "round $r/$rounds: $side" >&2
        "${pin[@]}" "$binary" --benchmark_filter="$filter" \
            --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
            --benchmark_out="$out/$side.$r.json" --benchmark_out_format=json \
            >/dev/null 2>"$out/$side.$r.log" || { tail -n 20 "$out/$side.$r.log" >&2; exit 1; }
    done
done

python3 - "$out" "$rounds" <<'EOF'
import json, re, sys

folder, rounds = sys.argv[1], int(sys.argv[2])

def fastest(side):
    """run name -> (real time, unit, rt_pct or None), fastest over the rounds."""
    rows = {}
    for r in range(1, rounds + 1):
        with open(f"{folder}/{side}.{r}.json") as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("aggregate_name") != "min":
                    continue
                row = (b["real_time"], b["time_unit"], b.get("rt_pct"))
                name = b["run_name"]
                if name not in rows or row[0] < rows[name][0]:
                    rows[name] = row
    return rows

was, now = fastest("before"), fastest("after")
names = [n for n in was if n in now]

def cell(x):
    return "-" if x is None else f"{x:.4g}"

print(f"{'benchmark':<52} {'before':>14} {'after':>14} {'after/before':>12} {'rt% before':>10} {'rt% after':>10}")
for n in names:
    (t0, unit, p0), (t1, _, p1) = was[n], now[n]
    print(f"{n:<52} {t0:>11.1f} {unit:<2} {t1:>11.1f} {unit:<2} {t1 / t0:>12.3f} {cell(p0):>10} {cell(p1):>10}")

# Ours against JUCE's stand-in: Fx/NN_name/size beside Fx/NN_name_juce/size.
pairs = []
for n in names:
    m = re.fullmatch(r"(Fx/\d+_[^/]+)_juce(/.*)", n)
    if m and m.group(1) + m.group(2) in now:
        pairs.append((m.group(1) + m.group(2), n))
if pairs:
    print(f"\n{'effect (ours/JUCE)':<52} {'before':>11} {'after':>11}")
    for ours, juce in pairs:
        print(f"{ours:<52} {was[ours][0] / was[juce][0]:>11.2f} {now[ours][0] / now[juce][0]:>11.2f}")

# What the host adds to four instruments, in percent of real time.
hosts = []
for n in names:
    m = re.fullmatch(r"Road_FourInstruments(/.*)", n)
    alone = "Road_InstrumentsAlone" + m.group(1) if m else None
    if alone in now and None not in (was[n][2], was[alone][2], now[n][2], now[alone][2]):
        hosts.append((m.group(1), was[n][2] - was[alone][2], now[n][2] - now[alone][2]))
if hosts:
    print(f"\n{'host share, rt% (four instruments less alone)':<52} {'before':>11} {'after':>11}")
    for block, p0, p1 in hosts:
        print(f"{'Road' + block:<52} {p0:>11.3f} {p1:>11.3f}")
EOF
