#!/usr/bin/env bash
# The fault-injection harness (scripts/faults.py says what it fails and how it judges a run):
#   scripts/faults.sh [--without KIND,...] [--only JOB,...] [--quick] [BINARY]
set -euo pipefail
exec python3 "$(dirname "$0")/faults.py" "$@"
