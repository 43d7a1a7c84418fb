import pytest

from .native_projects import mk4s_container, mk4s_project


@pytest.fixture
def project():
    return mk4s_project()


@pytest.fixture
def container():
    return mk4s_container()
