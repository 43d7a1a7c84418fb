import os
import sys

# scripts/test.sh builds the module in place and points here; an installed module is used otherwise.
_module_dir = os.environ.get("ZORVIK_MODULE_DIR")
if _module_dir:
    sys.path.insert(0, _module_dir)

# Shared by every test folder: a crafted data directory beside a copy of the module.
from data_harness import crafted_data  # noqa: E402,F401
