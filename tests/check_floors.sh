#!/usr/bin/env bash
# Fails when a folder includes a floor above it or a sibling it may not use. The floors:
#   core <- platform <- resources <- shell <- forms <- output, messaging <- app
# (output and messaging do not include each other). Tests may use what the floor they
# test may, the test support of their height and their own folder.
set -u
root=${1:?usage: check_floors.sh SOURCE_DIR}
cd "$root" || exit 2

low="core platform resources"
declare -A allowed=(
  [core]="core"
  [platform]="core platform"
  [resources]="core platform resources"
  [shell]="$low shell"
  [forms]="$low shell forms"
  [output]="$low shell forms output"
  [messaging]="$low shell forms messaging"
  [app]="$low shell forms output messaging app"
)

bad=0
# check FOLDER ALLOWED... [-- EXCLUDED_DIR]: every quoted include of FOLDER's files must
# begin with one of the allowed paths; an allowed path written !path is refused even where
# a shorter allowed path would admit it.
check() {
  local folder=$1; shift
  local prefixes=() exclude=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then exclude=(--exclude-dir="$2"); shift 2; continue; fi
    prefixes+=("$1"); shift
  done
  [ -d "$folder" ] || return 0
  local hit file included prefix ok
  while IFS= read -r hit; do
    file=${hit%%:*}
    included=${hit#*\"}
    included=${included%\"*}
    ok=0
    for prefix in "${prefixes[@]}"; do
      case $prefix in
        !*) case $included in "${prefix#!}"/*) ok=0; break ;; esac ;;
        *) case $included in "$prefix"/*) ok=1 ;; esac ;;
      esac
    done
    if [ $ok -eq 0 ]; then
      echo "$file includes $included"
      bad=1
    fi
  done < <(grep -rHoE '^\s*#\s*include\s*"[^"]+"' --include='*.h' --include='*.cpp' "${exclude[@]}" "$folder")
}

for floor in "${!allowed[@]}"; do
  # shellcheck disable=SC2086
  check "$floor" ${allowed[$floor]}
  support="!tests/support/shell tests/support"
  case " ${allowed[$floor]} " in *" shell "*) support="tests/support tests/support/shell" ;; esac
  # shellcheck disable=SC2086
  check "tests/$floor" ${allowed[$floor]} $support "tests/$floor"
done
check tests/support core !tests/support/shell tests/support -- shell
# shellcheck disable=SC2086
check tests/support/shell ${allowed[shell]} tests/support

if [ $bad -ne 0 ]; then
  echo "Includes that point up or sideways between the floors (see above)"
  exit 1
fi
echo "Every include points down the floors"
