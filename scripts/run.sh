#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."
echo "The application is not built yet; run scripts/test.sh for the tests."
