#!/usr/bin/env bash
# Installs what is needed, builds everything into build/bin, and scans a log
# with the shipped signatures: the sample log, or the log named as argument.
# Further arguments go to tervane-scan (see build/bin/tervane-scan --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)"
log=data/samples/access.log
if [ $# -gt 0 ] && [ "${1:0:2}" != "--" ]; then log=$1; shift; fi
set +e
build/bin/tervane-scan --known "$@" "$log"
status=$?
[ $status -le 1 ] && exit 0  # 1 only means that alerts were found
exit $status
