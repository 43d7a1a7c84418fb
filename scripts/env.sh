# Sourced by the build scripts: finds CPython 3.13 and prepares the project's virtual environment.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VENV="${ZORVIK_VENV:-$ROOT/.venv}"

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

ensure_tinyxml2() {
    if [ -f /usr/include/tinyxml2.h ] || [ -f /usr/local/include/tinyxml2.h ]; then return; fi
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
        apt-get update -qq >/dev/null
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libtinyxml2-dev >/dev/null
    else
        echo "tinyxml2 headers are missing: install Debian's libtinyxml2-dev" >&2
        exit 1
    fi
}

ensure_venv() {
    if [ ! -x "$VENV/bin/python" ]; then
        "$(find_python313)" -m venv "$VENV"
    fi
    "$VENV/bin/python" -m pip install -q --disable-pip-version-check -r "$ROOT/scripts/requirements-dev.txt" 2> >(grep -v "is ignored: it is neither" >&2)
}
