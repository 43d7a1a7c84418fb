#!/usr/bin/env bash
# Installs the module into the project's virtual environment and runs the example job.
# ZORVIK_JOBS caps the parallel compile jobs (default: every core).
source "$(dirname "$0")/env.sh"
ensure_tinyxml2
ensure_simdjson
ensure_venv
CMAKE_BUILD_PARALLEL_LEVEL="$JOBS" "$VENV/bin/python" -m pip install -q --disable-pip-version-check --no-build-isolation "$ROOT"
cd "$ROOT"
"$VENV/bin/python" "$ROOT/scripts/example.py" "$@"
