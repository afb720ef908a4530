#!/usr/bin/env bash
# Runs the README's test command (scripts/test.sh) on a copy of this checkout
# at a host path of some 200 characters, deeper than the programs' DOS names
# and a Unix socket's address can hold, so a test that hands a long host path
# where only a short one fits fails here. The copy holds the working tree's
# files (tracked and new ones, not the ignored builds) and is removed at the
# end, whatever happens.
# Usage: scripts/longpath.sh [--sanitize] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

top=$(mktemp -d "${TMPDIR:-/tmp}/wb-longpath.XXXXXX")
trap 'rm -rf "$top"' EXIT
trap 'exit 130' INT TERM HUP

deep=$top
while [ $((${#deep} + 44)) -lt 190 ]; do deep+=/a-directory-deep-down-in-a-long-host-path; done
deep+=/checkout
while [ ${#deep} -lt 200 ]; do deep+=-; done
mkdir -p "$deep"
echo "checkout at a path of ${#deep} characters: $deep"

git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$deep"
bash "$deep/scripts/test.sh" "$@"
