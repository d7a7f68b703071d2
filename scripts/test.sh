#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the unit and end-to-end tests, the same
# unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each
# fuzz target. Ends with one line "N passed, N failed, N skipped"; a test that cannot run here
# (a missing tool, a fuzz target not built) is skipped, not passed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${TASKORA_JOBS:-$(nproc)}
fuzz_seconds=${TASKORA_FUZZ_SECONDS:-20}

bash scripts/setup.sh || { echo "set-up failed"; exit 1; }

passed=0; failed=0; skipped=0
did_not_run() {  # ctest log, kind (Skipped, Disabled): how many its "did not run" list names
  awk -v kind="($2)" '/^The following tests did not run:/ { list = 1; next }
      list && !/^[[:space:]]/ { list = 0 }
      list && $NF == kind { n++ }
      END { print n + 0 }' "$1"
}
count_ctest() {  # adds the counts of a ctest log to the totals
  local line total bad skip disabled
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  # ctest counts a skipped test among the passed ones; a disabled one is not in the total.
  skip=$(did_not_run "$1" Skipped); disabled=$(did_not_run "$1" Disabled)
  passed=$((passed + total - bad - skip)); failed=$((failed + bad)); skipped=$((skipped + skip + disabled))
}

build_tree() {  # dir, cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" 2>&1 | tail -n 40
  return "${PIPESTATUS[0]}"
}

mkdir -p build-logs
echo "== main build (g++)"
if build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  echo "== tests"
  ctest --test-dir build -j "$jobs" --output-on-failure 2>&1 | tee build-logs/ctest-main.log | tail -n 60
  count_ctest build-logs/ctest-main.log
else
  echo "main build failed"; failed=$((failed + 1))
fi

echo "== sanitizer build (clang, ASan + UBSan, fuzz targets)"
# The leak checker's walk over dynamic TLS crashes on blocks of libraries the printing
# support loads at run time (CUPS): those blocks are left out of the walk.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if build_tree build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTASKORA_SANITIZE=ON -DTASKORA_FUZZ=ON -DTASKORA_BENCH=OFF; then
  echo "== tests under the sanitizers"
  ctest --test-dir build-asan -j "$jobs" --output-on-failure 2>&1 | tee build-logs/ctest-asan.log | tail -n 60
  count_ctest build-logs/ctest-asan.log

  echo "== fuzz targets, ${fuzz_seconds} s each"
  for source in $(find tests -name '*_fuzz.cpp' | sort); do
    name=$(basename "$source" .cpp)
    target=$(find build-asan -name "$name" -type f -perm -u+x | head -n 1)
    if [ -z "$target" ]; then echo "fuzz $name: skipped (not built)"; skipped=$((skipped + 1)); continue; fi
    # A relative corpus path, as a developer gives it: targets that change their working
    # directory must still find it (and their crash files must still land in build-logs).
    corpus=$(mktemp -d "build-logs/corpus-$name-XXXXXX")
    [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name/." "$corpus/"
    if "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=4096 -print_final_stats=0 \
        -artifact_prefix="build-logs/$name-" "$corpus" >"build-logs/$name.log" 2>&1; then
      echo "fuzz $name: ok"; passed=$((passed + 1))
    else
      echo "fuzz $name: FAILED"; tail -n 30 "build-logs/$name.log"; failed=$((failed + 1))
    fi
    rm -rf "$corpus"
  done
else
  echo "sanitizer build failed"; failed=$((failed + 1))
fi

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
