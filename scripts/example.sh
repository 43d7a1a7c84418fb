#!/usr/bin/env bash
# Installs the module into the project's virtual environment and runs the example job.
source "$(dirname "$0")/env.sh"
ensure_tinyxml2
ensure_simdjson
ensure_venv
"$VENV/bin/python" -m pip install -q --disable-pip-version-check --no-build-isolation "$ROOT"
cd "$ROOT"
"$VENV/bin/python" "$ROOT/scripts/example.py" "$@"
