#!/usr/bin/env bash
# The floor check itself: on a small tree of its own it passes the includes that point
# down and reports each one that points up or sideways.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

put() {  # file, included paths...
  local file=$1; shift
  mkdir -p "$tree/$(dirname "$file")"
  : >"$tree/$file"
  for included in "$@"; do echo "#include \"$included\"" >>"$tree/$file"; done
}

put core/a.cpp core/a.h
put platform/qt/window.cpp platform/window.h core/a.h
put shell/frame.cpp shell/frame.h platform/window.h resources/menus.h
put forms/records/customer.cpp shell/shell_hooks.h core/a.h
put messaging/server.cpp forms/records/customer.h
put output/survey/map.cpp forms/records/customer.h output/survey/map.h
put app/main.cpp messaging/server.h output/survey/map.h
put tests/shell/frame_test.cpp shell/frame.h tests/support/shell/shell_support.h
put tests/core/a_test.cpp core/a.h tests/support/scratch_dir.h
out=$(bash "$here/check_floors.sh" "$tree") || fail "a tree whose includes point down was refused: $out"

put shell/dispatcher.cpp shell/dispatcher.h forms/records/customer.h
put output/link/modem.cpp messaging/message_writers.h
put core/b.cpp platform/window.h
put tests/core/b_test.cpp tests/support/shell/shell_support.h
out=$(bash "$here/check_floors.sh" "$tree") && fail "wrong includes passed: $out"
for wrong in "shell/dispatcher.cpp includes forms/records/customer.h" \
             "output/link/modem.cpp includes messaging/message_writers.h" \
             "core/b.cpp includes platform/window.h" \
             "tests/core/b_test.cpp includes tests/support/shell/shell_support.h"; do
  grep -qF "$wrong" <<<"$out" || fail "not reported: $wrong (got: $out)"
done
[ "$(grep -c ' includes ' <<<"$out")" -eq 4 ] || fail "more than the wrong includes reported: $out"
echo "floor check: passes a sound tree, reports every wrong include"
