import sys
from pathlib import Path

# The host's roads and package writer live beside the scripts; the saved-project settings beside the
# project-settings tests.
_tests = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(_tests.parent / "scripts"))
sys.path.insert(0, str(_tests / "project_settings"))
