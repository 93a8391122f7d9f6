#!/usr/bin/env bash
# Fails when a file of the program outside the layer's Qt port includes a Qt header, or reaches
# into the port's private headers: viewer/, app/, res/ and the layer's face speak only the layer.
set -euo pipefail
cd "$1"
# Qt's class headers (<QString>, <QtCore/...>) and its lower-case ones (<qstring.h>), in <> or "".
qt_header='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]|[Qq]t[A-Za-z]*/|q[a-z0-9_]+\.h[>"])'
port_header='^[[:space:]]*#[[:space:]]*include[[:space:]]*"framework/qt/'
files=$(find framework viewer app res -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) \
          -not -path 'framework/qt/*' | sort)
[ -n "$files" ] || { echo "no sources found under $1" >&2; exit 1; }
status=0
# shellcheck disable=SC2086
if grep -nE "$qt_header" $files; then
  echo "these files include a Qt header outside framework/qt/" >&2
  status=1
fi
# shellcheck disable=SC2086
if grep -nE "$port_header" $files; then
  echo "these files include a private header of framework/qt/" >&2
  status=1
fi
exit $status
