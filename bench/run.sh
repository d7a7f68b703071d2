#!/usr/bin/env bash
# Runs every benchmark once and prints the README's table of results from that one run.
#
#   bash bench/run.sh [--before OTHER_BUILD] [BUILD_DIR]     (default: build; build it first)
#
# Each benchmark runs pinned to one core (TASKORA_BENCH_CPU, by default the last one this
# shell may use), its comparisons timed in turn in one process, three repetitions of each,
# and the table shows the medians. The modem benchmark gets three cores: both of its sides
# are several processes (the link has socat between the two engines; XMODEM has sx, rx and
# the benchmark carrying their bytes). With --before, the benchmarks of another build (an
# earlier version of the program) run too, each right before the same benchmark of this
# one, and every cell shows "before → after". The raw results stay in BUILD_DIR/bench-results.
set -euo pipefail
cd "$(dirname "$0")/.."
before=
if [ "${1:-}" = --before ]; then
  before=$(realpath -m "$2")
  shift 2
fi
build=$(realpath -m "${1:-build}")
results=$build/bench-results
command -v jq >/dev/null || { echo "bench/run.sh: jq is needed (bash scripts/setup.sh installs it)" >&2; exit 1; }
for dir in "$build" $before; do
  [ -x "$dir/bench/definition_reader_bench" ] || { echo "bench/run.sh: no benchmarks in $dir/bench; build first" >&2; exit 1; }
done

cpus=$(taskset -pc $$ | sed 's/.*: //')
last=$(echo "$cpus" | tr ',' '\n' | tail -n 1 | sed 's/.*-//')
cpu=${TASKORA_BENCH_CPU:-$last}
three="$((cpu > 1 ? cpu - 2 : 0))-$cpu"
mkdir -p "$results/after"
[ -z "$before" ] || mkdir -p "$results/before"

run() {  # build directory, results directory, benchmark name
  local where=$cpu
  [ "$3" = modem_bench ] && where=$three
  echo "running $1/bench/$3 on cpu $where" >&2
  QT_QPA_PLATFORM=offscreen taskset -c "$where" "$1/bench/$3" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$2/$3.json" 2>"$2/$3.log" \
    || { echo "$3 failed (see $2/$3.log)" >&2; return 1; }
}

for b in "$build"/bench/*_bench; do
  name=$(basename "$b")
  if [ -n "$before" ] && [ -x "$before/bench/$name" ]; then run "$before" "$results/before" "$name"; fi
  run "$build" "$results/after" "$name"
done

# The median of a counter of one benchmark run in the results directory $src: file, run name,
# counter; then the same printed as a ratio or milliseconds.
value() {
  [ -f "$src/$1.json" ] || { echo n/a; return; }
  jq -r --arg run "$2" --arg key "$3" \
    '[.benchmarks[] | select(.run_name == $run and .aggregate_name == "median")][0][$key] // "n/a"' "$src/$1.json"
}
ratio() { local v; v=$(value "$@"); [ "$v" = n/a ] && echo n/a || printf '%.2f×' "$v"; }
ms() { local v; v=$(value "$@"); [ "$v" = n/a ] && echo n/a || printf '%.1f ms' "$v"; }
us() { local v; v=$(value "$@"); [ "$v" = n/a ] && echo n/a || printf '%.0f µs' "$v"; }
# A cell: the value after, or "before → after" with --before.
cell() {
  local after
  after=$(src=$results/after; "$@")
  if [ -n "$before" ]; then echo "$(src=$results/before; "$@") → $after"; else echo "$after"; fi
}
reader() { ratio definition_reader_bench "BM_ReaderAgainstRapidJson/bytes:$1/realistic:$2/release:$3/manual_time" speed_vs_rapidjson; }
trace() { ratio memory_manager_bench "BM_TreeTrace/customers:$1/order:$2/manual_time" speed_vs_malloc; }
scratch() { ratio memory_manager_bench "BM_ScratchBuffer/customers:$1/manual_time" speed_vs_malloc; }
server() { ratio server_bench "BM_ServerStepPerMessage/$1/manual_time" time_vs_floor; }
store() { ratio binary_store_bench "BM_StoreAgainst$1/manual_time" "$2"; }
startup() { ratio startup_bench BM_StartupToFirstWindow/iterations:40/manual_time "$1"; }
modem() { ratio modem_bench BM_ModemLinkBesideXmodem/iterations:4/manual_time speed_vs_xmodem; }
repaint() { ms survey_bench BM_MapRepaint/100000 "$1"; }
pointer() { us survey_bench BM_MapRepaint/100000 "$1"; }

model=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
cat <<EOF
Measured $(date -u +%Y-%m-%d) on $(uname -m), $model ($(nproc) cores, shared with other work),
pinned to core $cpu (the modem benchmark to cores $three); each figure is the median of three
repetitions of runs that time both sides in turn, from one run of \`bash bench/run.sh\`.

| Work | Project against reference, same run | Target |
|---|---|---|
| Definition reader, uniform records, 60 KB / 10 MB, with the release | $(cell reader 60000 0 1) / $(cell reader 10000000 0 1) RapidJSON's DOM parse of the same records (parse alone $(cell reader 60000 0 0) / $(cell reader 10000000 0 0)) | ≥ 1× |
| Reader, records of a realistic shape (6-12 fields, nested lists), 60 KB / 10 MB, with the release | $(cell reader 60000 1 1) / $(cell reader 10000000 1 1) RapidJSON (parse alone $(cell reader 60000 1 0) / $(cell reader 10000000 1 0)) | ≥ 1× |
| Sub-allocator, tree trace of 25,000 records, in order / shuffled | $(cell trace 25000 0) / $(cell trace 25000 1) glibc's malloc | keep |
| Sub-allocator, small tree (150 records); 1,000 customers after churn; 512-byte scratch buffer alone / beside 1,000 live customers | $(cell trace 150 0); $(cell trace 1000 2); $(cell scratch 0) / $(cell scratch 1000) malloc + free | ≥ 1× |
| Binary store load, 10,000 customers (98 files), with the release | $(cell store ReadingItsFiles time_vs_files) the time of opening and reading those files; $(cell store Text speed_vs_text) faster than the text | ≤ 1.5× |
| \`ServerStep\` per waiting message, 100 / 1,000 / 10,000 | $(cell server 100) / $(cell server 1000) / $(cell server 10000) the floor of opening, reading 512 bytes and closing one file | ≤ 2×, flat |
| Workbench start-up, exec to the first window shown, offscreen | $(cell startup time_vs_bare) a bare Qt window with an MDI area; memory $(cell startup memory_vs_bare) | ≤ 1.5×; ≤ 1.5× |
| Map window of 100,000 points through the platform layer: a repaint, then the info line of the nearest point as the pointer moves | $(cell repaint repaint_ms) (layout $(cell repaint layout_ms)); the first move after a paint $(cell repaint first_info_ms) (the index built), each move after $(cell pointer info_us) | repaint well inside 16 ms; a move well inside one |
| Modem link, 1 MB over pseudo-terminals, both timed from a link that is up | $(cell modem) XMODEM (lrzsz) | — |
EOF
