import pytest

import zorvik_metadata as zm


@pytest.fixture
def without_module_file(monkeypatch):
    """The module object without `__file__`: every data-directory lookup fails."""
    monkeypatch.delattr(zm, "__file__")
