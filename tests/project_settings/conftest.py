import pytest

from saved_projects import saved_project


@pytest.fixture(scope="module")
def bambu():
    """The BambuStudio X1 Carbon 0.4 saved project and the request that binds it as saved."""
    _, request, project = saved_project("BambuStudio")
    return request, project
