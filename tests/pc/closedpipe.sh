#!/bin/sh
# Runs a command (its words) with stdout a pipe whose reader has gone, as
# after `| head -c1` has ended: every write to stdout meets a closed pipe.
# The command's exit status follows on stderr as "rc=N" (128 + the signal
# when a signal ended it).
gone=$(mktemp -d) || exit 2
{ while [ ! -e "$gone/gone" ]; do sleep 0.01; done; "$@"; echo "rc=$?" >&2; } |
    { exec 0<&-; : >"$gone/gone"; }
rm -rf "$gone"
