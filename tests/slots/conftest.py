"""The slot tests compose their projects with the fixtures of the composition folders."""
import sys
from pathlib import Path

_TESTS = Path(__file__).resolve().parent.parent
for _folder in ("project_settings", "source_materials"):
    if str(_TESTS / _folder) not in sys.path:
        sys.path.insert(0, str(_TESTS / _folder))

from saved_projects import bambu  # noqa: E402,F401
