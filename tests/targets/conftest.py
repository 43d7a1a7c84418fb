import pytest

from target_data import DataTree


@pytest.fixture
def tree(crafted_data):
    return DataTree(crafted_data)


@pytest.fixture
def acme(tree):
    """A tree with the one target Acme 1.0 and its contracts."""
    tree.target(
        "Acme",
        "1.0",
        process_settings_contract={"fields": {"layer_height": {"type": "float"}}, "aliases": {}, "source": {}},
    )
    return tree
