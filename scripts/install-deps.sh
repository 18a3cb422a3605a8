#!/usr/bin/env bash
# Installs the Debian packages Tervane builds and tests with (idempotent:
# nothing is fetched when everything is there already). python3-dnslib runs
# the tests' own DNS server on loopback.
set -euo pipefail
packages=(cmake g++ make pkg-config zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libgl-dev qt6-charts-dev libqt6opengl6-dev clang clang-format python3
          libc-ares-dev python3-dnslib libsimdjson-dev  # JSON-lines logs; background lookups and their test's DNS server
          python3-distributed python3-dask  # tervane-cluster and its test (a real Dask cluster)
          chromium)  # the HTML report's test opens it in a headless browser
# The deep checks' expression rules: the regular-expression library of
# Hyperscan's interface. Debian 12's Vectorscan 5.4.9 misses matches on
# processors with AVX-512 (tests/engine/ExpressionRulesTest.cpp shows how),
# so x86-64 builds use Hyperscan itself; other machines have Vectorscan only.
# The two packages exclude each other: a machine set up with Vectorscan
# gives it up in the same step.
replaced=()
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  packages+=(libhyperscan-dev)
  for p in libvectorscan-dev libvectorscan5; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && replaced+=("$p-")
  done
else
  packages+=(libvectorscan-dev)
fi
# Optional: screenshots under Xvfb, and the tools bench/scan-speed compares with.
[ "${TERVANE_WITH_XVFB:-0}" = 1 ] && packages+=(xvfb xauth)
[ "${TERVANE_WITH_BENCH:-0}" = 1 ] && packages+=(ripgrep time)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" ${replaced[@]+"${replaced[@]}"}
fi
