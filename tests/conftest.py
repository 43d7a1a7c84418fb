import os
import sys

# scripts/test.sh builds the module in place and points here; an installed module is used otherwise.
_module_dir = os.environ.get("ZORVIK_MODULE_DIR")
if _module_dir:
    sys.path.insert(0, _module_dir)
