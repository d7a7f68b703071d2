#!/usr/bin/env bash
# Runs the TASKORA workbench on one of the bundled editions: zelva (the surveying edition,
# the default), clinic (the back-pain clinic) or office (customers, sales orders, the work
# queue).
#
#   bash scripts/run-demo.sh [EDITION] [DIR]
#
# On a fresh machine it installs what is needed (scripts/setup.sh), builds the program,
# lays out a demo installation in DIR (default ~/taskora-demo) the way the installer does
# - the program, its base environ and message catalogues in DIR, the edition in
# DIR/EDITION - and starts the workbench in DIR/EDITION. Running it again updates the
# program and keeps what the edition's directory holds (its environ, menus and data);
# --reset lays the edition out afresh. A first argument without a slash that names a
# folder of installation/ holding an environ is the edition; any other is DIR.
#
# Options: --reset, --build-dir B (default build), --no-build (use what B holds),
#          --no-start (lay out only). Without a display it says how to run it (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=$root/build
do_build=1
do_start=1
reset=0
target=
edition=
while [ $# -gt 0 ]; do
  case $1 in
    --reset) reset=1 ;;
    --build-dir)
      [ $# -ge 2 ] || { echo "run-demo: --build-dir needs a directory" >&2; exit 2; }
      build=$(realpath -m "$2"); shift ;;
    --no-build) do_build=0 ;;
    --no-start) do_start=0 ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run-demo: unknown option $1" >&2; exit 2 ;;
    *)
      if [ -z "$edition" ] && [ -z "$target" ] && [[ $1 != */* ]] && [ -f "installation/$1/environ" ]; then
        edition=$1
      elif [ -z "$target" ]; then
        target=$1
      else
        echo "run-demo: one EDITION and one DIR at most ($1 is one too many)" >&2; exit 2
      fi ;;
  esac
  shift
done
target=$(realpath -m "${target:-${TASKORA_DEMO_DIR:-$HOME/taskora-demo}}")
edition=${edition:-zelva}

if [ "$do_build" -eq 1 ]; then
  bash scripts/setup.sh
  mkdir -p "$build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/demo-configure.log" 2>&1 \
    || { cat "$build/demo-configure.log"; exit 1; }
  cmake --build "$build" --target taskora taskora_installation
fi

staged=$build/installation
for f in "$build/app/taskora" "$staged/environ" "$staged/$edition/environ"; do
  [ -f "$f" ] || { echo "run-demo: $f is missing; build first (drop --no-build)" >&2; exit 1; }
done

# The program and what stands beside it are always the build's.
mkdir -p "$target"
install -m 755 "$build/app/taskora" "$target/taskora"
install -m 644 "$staged/environ" "$target/environ"
for catalogue in "$staged"/error100.*; do
  [ -f "$catalogue" ] && install -m 644 "$catalogue" "$target/"
done

# The edition: what the installer copies, without touching a user's changes unless asked.
(cd "$staged" && find "$edition" -type f) | while read -r file; do
  if [ "$reset" -eq 1 ] || [ ! -e "$target/$file" ]; then
    mkdir -p "$(dirname "$target/$file")"
    install -m 644 "$staged/$file" "$target/$file"
  fi
done
echo "Demo installation in $target (the edition $edition in $target/$edition)"

[ "$do_start" -eq 1 ] || exit 0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the workbench on. Run it on a virtual one with:"
  echo "    xvfb-run -a -s '-screen 0 1280x1024x24' bash scripts/run-demo.sh $edition $target"
  echo "or start it by hand in the edition's directory: (cd $target/$edition && $target/taskora)"
  exit 1
fi
cd "$target/$edition"
exec "$target/taskora"
