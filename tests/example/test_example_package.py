"""The README's main job writes a 3MF package that a real consumer opens."""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

import lib3mf
import pytest

import zorvik_metadata as zm

ROOT = Path(__file__).resolve().parents[2]
CONTENT_TYPES_NS = "{http://schemas.openxmlformats.org/package/2006/content-types}"
RELATIONSHIPS_NS = "{http://schemas.openxmlformats.org/package/2006/relationships}"


@pytest.fixture(scope="module")
def package(tmp_path_factory):
    path = tmp_path_factory.mktemp("example") / "project.3mf"
    env = {**os.environ, "PYTHONPATH": str(Path(zm.__file__).resolve().parent)}
    run = subprocess.run([sys.executable, str(ROOT / "scripts" / "example.py"), str(path)], env=env,
                         capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert f"wrote {path}" in run.stdout
    return path


def test_reference_reader_loads_the_model_and_its_build_item(package):
    model = lib3mf.get_wrapper().CreateModel()
    reader = model.QueryReader("3mf")
    reader.SetStrictModeActive(False)
    reader.ReadFromFile(str(package))
    # The slicer's own metadata names are not 3MF core names; nothing else is flagged.
    warnings = {reader.GetWarning(i)[1] for i in range(reader.GetWarningCount())}
    assert warnings <= {"Unknown Model Metadata."}
    items = model.GetBuildItems()
    assert items.MoveNext() and not items.MoveNext()
    meshes = model.GetMeshObjects()
    assert meshes.MoveNext()
    mesh = meshes.GetCurrentMeshObject()
    assert (mesh.GetVertexCount(), mesh.GetTriangleCount(), mesh.IsManifoldAndOriented()) == (8, 12, True)


def test_every_member_is_well_formed_and_referenced(package):
    with zipfile.ZipFile(package) as archive:
        names = set(archive.namelist())
        members = {name: archive.read(name) for name in names}
    for name, data in members.items():
        if name.endswith((".xml", ".model", ".rels")) or name.endswith("model_settings.config") \
                or name.endswith("slice_info.config"):
            ET.fromstring(data)
        elif name.endswith((".json", "project_settings.config")):
            json.loads(data)
        elif name.endswith(".png"):
            assert data.startswith(b"\x89PNG\r\n\x1a\n")
    types = ET.fromstring(members["[Content_Types].xml"])
    defaults = {entry.get("Extension") for entry in types.iter(CONTENT_TYPES_NS + "Default")}
    overrides = {entry.get("PartName") for entry in types.iter(CONTENT_TYPES_NS + "Override")}
    assert {"/" + name for name in names} >= overrides
    for name in names - {"[Content_Types].xml"}:
        assert name.rsplit(".", 1)[-1] in defaults or "/" + name in overrides, name
    for extension in defaults:
        assert any(name.endswith("." + extension) for name in names), extension
    for rels in (name for name in names if name.endswith(".rels")):
        for relation in ET.fromstring(members[rels]).iter(RELATIONSHIPS_NS + "Relationship"):
            assert relation.get("Target").lstrip("/") in names, relation.get("Target")
    project = json.loads(members["Metadata/project_settings.config"])
    assert len(project["filament_colour"]) == 4 and len(project) > 400
