#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The MD5 lanes against the one-stream MD5 on one core (taskset -c 0):
# checks that every lane path gives every file under a tree (/usr/include
# by default) the one-stream digest, then prints the throughput of each in
# GB/s, over those files and over messages of 64 KiB each.
# Usage: bench/md5_lanes.sh [ROUNDS [TREE]]   (5 rounds, /usr/include)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
rounds=${1:-5}
tree=${2:-/usr/include}
bash scripts/setup.sh util-linux
kit_quietly cmake --preset release
kit_quietly cmake --build --preset release --target md5-lanes-bench
echo "tree: $tree; $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); the best of $rounds rounds on one core"
find "$tree" -type f -print0 | LC_ALL=C sort -z | taskset -c 0 build/release/bench/md5-lanes-bench "$rounds"
