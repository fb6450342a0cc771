#!/usr/bin/env bash
# Four dorvanel-cli import processes importing four log files at once into one
# server database, against the same four files imported one at a time into
# another: prints both times and the throughput ratio (at once / one at a time).
# Starts a throw-away cluster of its own (scripts/pg-test-cluster) and stops it
# at the end, also when a step fails.
#   bench/parallel-import.sh [RECORDS_PER_FILE] [BUILD_DIR]
set -euo pipefail

records="${1:-250000}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build}"
cli="$build/src/cli/dorvanel-cli"
[ -x "$cli" ] || { echo "no $cli: build the dorvanel-cli target first" >&2; exit 2; }

work="$(mktemp -d /tmp/dorvanel-parallel-import.XXXXXX)"
chmod 0755 "$work"
cluster="$work/cluster"
trap '"$root/scripts/pg-test-cluster" stop "$cluster" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

uri="$("$root/scripts/pg-test-cluster" start "$cluster")"
base="${uri%/*}"

# The program's settings and folders stay inside the bench's own home.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME/Documents/VidedorovIzarir/__backup"

# Log files as the logger writes them: 15-byte records of load weight, machine,
# load id and a valid date and time each; no two files alike (the ledger knows
# a file by its bytes).
logs="$work/logs"
mkdir -p "$logs"
for unit in 0457 0458 0459 0460; do
  perl -e '
    my ($n, $seed) = @ARGV;
    binmode STDOUT;
    my $date = 14 | (3 << 5) | (24 << 9);
    for my $i (0 .. $n - 1) {
      my $t = $i % 86400;
      print pack("CCCCCvvvvv", 1, $t % 60, int($t / 60) % 60, int($t / 3600), 0,
                 $date, 100 + ($i + $seed) % 5000, 65, $i % 65536, 0x55AA);
    }' "$records" "$unit" >"$logs/EXLOG${unit}_1.exs"
done
files=("$logs"/EXLOG*_1.exs)

for db in one_at_a_time at_once; do
  psql -q -X "$uri" -c "CREATE DATABASE $db" >/dev/null
  "$cli" create-db "$base/$db" >/dev/null
done

now() { date +%s.%N; }

start=$(now)
for f in "${files[@]}"; do
  "$cli" import --keep --db "$base/one_at_a_time" "$f" >/dev/null
done
sequential=$(awk -v a="$(now)" -v b="$start" 'BEGIN { printf "%.3f", a - b }')

start=$(now)
pids=()
for f in "${files[@]}"; do
  "$cli" import --keep --db "$base/at_once" "$f" >/dev/null &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
parallel=$(awk -v a="$(now)" -v b="$start" 'BEGIN { printf "%.3f", a - b }')

count() { psql -q -X -t -A "$base/$1" -c "SELECT count(*) || ' events in ' || count(DISTINCT DownLoad) || ' downloads' FROM EventTable"; }
echo "records per file:  $records (4 files)"
echo "one at a time:     $sequential s  ($(count one_at_a_time))"
echo "four at once:      $parallel s  ($(count at_once))"
echo "throughput ratio:  $(awk -v a="$sequential" -v b="$parallel" 'BEGIN { printf "%.2f", a / b }')  (goal >= 1.5)"
