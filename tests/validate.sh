#!/usr/bin/env bash
# Runs a validator; fails on its errors and warnings (hints pass), and when it is not installed.
# Usage: validate.sh <Debian package> <validator command...>
set -uo pipefail
package=$1
shift
if ! command -v "$1" >/dev/null; then
    echo "validate: $1 is missing; install the Debian package $package (tools/setup.sh does)." >&2
    exit 1
fi
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if ((status != 0)) || grep -q ': warning: ' <<<"$output"; then
    echo "validate: $* found faults" >&2
    exit 1
fi
