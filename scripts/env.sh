# Sourced by the build scripts: finds CPython 3.13 and prepares the project's virtual environment.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VENV="${ZORVIK_VENV:-$ROOT/.venv}"
# ZORVIK_JOBS caps the parallel compile jobs of every build (default: every core).
JOBS="${ZORVIK_JOBS:-$(nproc)}"

find_python313() {
    if command -v python3.13 >/dev/null 2>&1 && python3.13 -c 'import sys; assert sys.version_info[:2] == (3, 13)' 2>/dev/null; then
        command -v python3.13
        return
    fi
    if command -v pyenv >/dev/null 2>&1; then
        local prefix
        prefix="$(pyenv prefix 3.13 2>/dev/null | head -n 1 || true)"
        if [ -n "$prefix" ] && [ -x "$prefix/bin/python3.13" ]; then
            echo "$prefix/bin/python3.13"
            return
        fi
    fi
    echo "CPython 3.13 was not found (neither python3.13 on PATH nor 'pyenv prefix 3.13')" >&2
    exit 1
}

# Installs a Debian development package (as root) when its header is missing.
ensure_debian_header() {
    local header="$1" package="$2"
    if [ -f "/usr/include/$header" ] || [ -f "/usr/local/include/$header" ]; then return; fi
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
        apt-get update -qq >/dev/null
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >/dev/null
    else
        echo "$header is missing: install Debian's $package" >&2
        exit 1
    fi
}

ensure_tinyxml2() { ensure_debian_header tinyxml2.h libtinyxml2-dev; }
ensure_simdjson() { ensure_debian_header simdjson.h libsimdjson-dev; }
ensure_gtest() { ensure_debian_header gtest/gtest.h libgtest-dev; }

ensure_venv() {
    if [ ! -x "$VENV/bin/python" ]; then
        "$(find_python313)" -m venv "$VENV"
    fi
    "$VENV/bin/python" -m pip install -q --disable-pip-version-check -r "$ROOT/scripts/requirements-dev.txt" 2> >(grep -v "is ignored: it is neither" >&2)
}
