#!/usr/bin/env bash
# Runs one libFuzzer binary for a bounded time over a scratch copy of its seed corpus.
set -euo pipefail
bin=$1
seeds=$2
secs=${VORNIC_FUZZ_SECONDS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null || true
cd "$work"
exec "$bin" -max_total_time="$secs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work"
