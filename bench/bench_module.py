"""Where the bench scripts find the built module: --module-dir, else $ZORVIK_MODULE_DIR, else the
test build's build/test/python."""
import os
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def module_dir(given=None):
    return given or os.environ.get("ZORVIK_MODULE_DIR") or str(ROOT / "build" / "test" / "python")


def import_module(given=None):
    """The module from that directory, which goes first on the import path."""
    sys.path.insert(0, module_dir(given))
    import zorvik_metadata

    return zorvik_metadata
