#!/usr/bin/env bash
# Builds the floor library of bench_floor.py against the module's own JSON and XML headers, with
# the optimisation of the module's RelWithDebInfo build (headers found through $PYTHON, else the
# project's interpreter). Not part of the module or of CI.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PYTHON="${PYTHON:-${ZORVIK_VENV:-$ROOT/.venv}/bin/python}"
OUT="${1:-$ROOT/build/bench/libzorvik_floor.so}"
INCLUDE="$("$PYTHON" -c 'import nlohmann_json; print(nlohmann_json.get_include())')"
mkdir -p "$(dirname "$OUT")"
"${CXX:-g++}" -std=c++20 -O2 -g -DNDEBUG -fPIC -shared -Wall -Wextra -isystem "$INCLUDE" \
    "$ROOT/bench/floor.cpp" -ltinyxml2 -o "$OUT"
echo "$OUT"
