"""A PrusaSlicer 3 package assembled from its description alone, read as a real consumer reads it."""
import json
import xml.etree.ElementTree as ET
import zipfile

import lib3mf

import zorvik_metadata as zm

from .test_model_metadata import VERSION, native_project, saved_parts

CONTENT_TYPES_NS = "http://schemas.openxmlformats.org/package/2006/content-types"
RELATIONSHIPS_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
CORE_NS = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02"
MODEL_PATH = "3D/3dmodel.model"


def model_xml(description):
    """The host's model: one tetrahedron per build item, placed by the item's transform."""
    metadata = "".join(f'<metadata name="{m["name"]}">{m["value"]}</metadata>'
                       for m in description["root_model"]["metadata"])
    mesh = ('<mesh><vertices><vertex x="0" y="0" z="0"/><vertex x="10" y="0" z="0"/><vertex x="0" y="10" z="0"/>'
            '<vertex x="0" y="0" z="10"/></vertices><triangles><triangle v1="0" v2="2" v3="1"/>'
            '<triangle v1="0" v2="1" v3="3"/><triangle v1="1" v2="2" v3="3"/><triangle v1="0" v2="3" v3="2"/>'
            '</triangles></mesh>')
    items = description["build_items"]
    objects = "".join(f'<object id="{i["model_index"]}" type="model">{mesh}</object>' for i in items)
    build = "".join(f'<item objectid="{i["model_index"]}" transform="{i["transform"]}"/>' for i in items)
    return (f'<?xml version="1.0" encoding="UTF-8"?><model unit="millimeter" xml:lang="en-US" xmlns="{CORE_NS}">'
            f'{metadata}<resources>{objects}</resources><build>{build}</build></model>')


def write_package(path, description):
    """Content types by extension only, from the description: a package that needs any other is invalid."""
    defaults = "".join(f'<Default Extension="{t["extension"]}" ContentType="{t["media_type"]}"/>'
                       for t in description["content_types"])
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("[Content_Types].xml", f'<?xml version="1.0" encoding="UTF-8"?>'
                                                f'<Types xmlns="{CONTENT_TYPES_NS}">{defaults}</Types>')
        archive.writestr("_rels/.rels", f'<?xml version="1.0" encoding="UTF-8"?>'
                                        f'<Relationships xmlns="{RELATIONSHIPS_NS}"><Relationship Target="/{MODEL_PATH}" '
                                        f'Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/>'
                                        f'</Relationships>')
        archive.writestr(MODEL_PATH, model_xml(description))
        for part in description["parts"]:
            archive.writestr(part["path"], part["content"])


def test_the_described_content_types_cover_every_member_a_consumer_reads(tmp_path):
    objects = [{"model_index": 1, "assembly_id": 1, "source_file": "case_body.stl", "parts": saved_parts(40)},
               {"model_index": 2, "assembly_id": 100, "name": "lid", "transform": [1, 0, 0, 0, 1, 0, 0, 0, 1, 60, 0, 0],
                "parts": [{"part_id": 101, "name": "lid.stl", "material_index": 4}]}]
    request = {"slicer_id": "PrusaSlicer", "application_version": VERSION, "objects": objects,
               "component_inputs": {"wipe_tower_placement": {"plates": [{"x": 170, "y": 140}]}}}
    description = json.loads(zm.compose_model_metadata(json.dumps(native_project(5)), json.dumps(request)))
    path = tmp_path / "project.3mf"
    write_package(path, description)

    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        types = ET.fromstring(archive.read("[Content_Types].xml"))
        project = json.loads(archive.read("Metadata/PrusaSlicer3_project.json"))
    extensions = {entry.get("Extension") for entry in types.iter(f"{{{CONTENT_TYPES_NS}}}Default")}
    assert {name.rsplit(".", 1)[-1] for name in names if name != "[Content_Types].xml"} == extensions
    assert [(o["name"], len(o["volumes"])) for o in project["objects"]] == [("case_body.stl", 41), ("lid", 1)]

    model = lib3mf.get_wrapper().CreateModel()
    reader = model.QueryReader("3mf")
    reader.ReadFromFile(str(path))
    assert reader.GetWarningCount() == 0
    items = model.GetBuildItems()
    count = 0
    while items.MoveNext():
        count += 1
    assert count == 2
    assert [model.GetMetaDataGroup().GetMetaData(0).GetName()] == ["Application"]
