#!/usr/bin/env bash
# Tries the program that installs itself, as a new user receives it: one program file.
#
#   bash scripts/run-installer.sh [DIR]
#
# On a fresh machine it installs what is needed (scripts/setup.sh), builds the program with
# the installation appended (build/app/taskora-setup), lays it alone into DIR (default
# ~/taskora-install) as "taskora" and starts it there. Its "SETUP" window installs the
# surveying edition beside it and puts the group "Pemako Oy" into your desktop's
# application menu (its ZELVA entry starts the workbench); "Uninstall" takes them away
# again. DIR must be empty or absent, or hold an earlier try (its program is then
# replaced by the new build and the installation left as it is).
#
# Options: --build-dir B (default build), --no-build (use what B holds). Without a display
# it says how to run it (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=$root/build
do_build=1
target=
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir)
      [ $# -ge 2 ] || { echo "run-installer: --build-dir needs a directory" >&2; exit 2; }
      build=$(realpath -m "$2"); shift ;;
    --no-build) do_build=0 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run-installer: unknown option $1" >&2; exit 2 ;;
    *) target=$1 ;;
  esac
  shift
done
target=$(realpath -m "${target:-$HOME/taskora-install}")

if [ -d "$target" ] && [ -n "$(ls -A "$target")" ] && [ ! -f "$target/taskora" ]; then
  echo "run-installer: $target holds other files; give an empty directory" >&2
  exit 1
fi

if [ "$do_build" -eq 1 ]; then
  bash scripts/setup.sh
  mkdir -p "$build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/installer-configure.log" 2>&1 \
    || { cat "$build/installer-configure.log"; exit 1; }
  cmake --build "$build" --target taskora_setup
fi
setup=$build/app/taskora-setup
[ -f "$setup" ] || { echo "run-installer: $setup is missing; build first (drop --no-build)" >&2; exit 1; }

mkdir -p "$target"
install -m 755 "$setup" "$target/taskora"
echo "The program alone in $target; it installs the surveying edition there"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the installer on. Run it on a virtual one with:"
  echo "    xvfb-run -a -s '-screen 0 1280x1024x24' bash scripts/run-installer.sh $target"
  echo "or start it by hand: (cd $target && ./taskora)"
  exit 1
fi
cd "$target"
exec ./taskora
