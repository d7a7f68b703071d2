#!/usr/bin/env bash
# Fails when a source outside platform/qt includes a Qt header.
set -u
root=$1
hits=$(cd "$root" && grep -rlE '^\s*#\s*include\s*[<"]Q[A-Za-z]+' \
  --include='*.h' --include='*.cpp' --include='*.hpp' \
  core platform shell forms output messaging resources app 2>/dev/null | grep -v '^platform/qt/')
if [ -n "$hits" ]; then
  echo "Qt headers included outside platform/qt:"; echo "$hits"; exit 1
fi
echo "Qt stays inside platform/qt"
