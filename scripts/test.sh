#!/usr/bin/env bash
# Builds the module in place (warnings are errors) and runs every test.
# ZORVIK_SANITIZE=1 builds and runs under AddressSanitizer and UBSan.
# ZORVIK_JOBS caps the parallel compile jobs (default: every core).
source "$(dirname "$0")/env.sh"
ensure_tinyxml2
ensure_simdjson
ensure_gtest
ensure_venv
BUILD="${ZORVIK_BUILD_DIR:-$ROOT/build/test}"
SANITIZE=OFF
if [ "${ZORVIK_SANITIZE:-0}" = 1 ]; then SANITIZE=ON; BUILD="$BUILD-sanitize"; fi
"$VENV/bin/cmake" -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_MAKE_PROGRAM="$VENV/bin/ninja" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython_EXECUTABLE="$VENV/bin/python" \
    -DZORVIK_WERROR=ON -DZORVIK_SANITIZE="$SANITIZE" >/dev/null
"$VENV/bin/cmake" --build "$BUILD" -j "$JOBS"
if [ -f "$BUILD/CTestTestfile.cmake" ] && grep -q add_test "$BUILD/CTestTestfile.cmake"; then
    "$VENV/bin/ctest" --test-dir "$BUILD" --output-on-failure
fi
export ZORVIK_MODULE_DIR="$BUILD/python"
if [ "$SANITIZE" = ON ]; then
    export LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
cd "$ROOT"
# Each build directory gets its own temporary tree, wiped at the start of every run.
"$VENV/bin/python" -m pytest --basetemp="$BUILD/pytest-tmp" "$@"
