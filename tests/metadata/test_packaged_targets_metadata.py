"""Every packaged target other than PrusaSlicer 3 composes a package from its own dialect."""
import re

import pytest

from compose_inputs import (
    ORDINARY_TARGETS, compose, merged_object, merged_request, packaged_target, parts_by_role, plain_request, project,
)

INPUTS = {
    "plate_summary": {"bbox_all": [0, 0, 20, 20], "filament_colors": ["#FFFFFF"], "layer_height": 0.2,
                      "nozzle_diameter": 0.4, "name": "cube", "bed_type": "textured_plate"},
    "wipe_tower_placement": {"plates": []},
}


def header_items(xml):
    return re.findall(r'<header_item key="([^"]*)" value="([^"]*)"/>', xml)


@pytest.mark.parametrize("target", ORDINARY_TARGETS, ids=[t[0] for t in ORDINARY_TARGETS])
def test_plain_request_names_the_target_members(target):
    document = packaged_target(target[0])
    dialect = document["package_dialect"]
    components = dialect["metadata_components"]
    description = compose(project(), plain_request(target, component_inputs=INPUTS))
    parts = parts_by_role(description)

    settings = dialect["settings_parts"]
    for role in ("model_settings", "project_settings", "slice_info"):
        assert (parts[role]["path"], parts[role]["media_type"]) == (settings[role], components["settings_media_type"])
    assert description["settings_parts"] == {k: settings[k] for k in ("model_settings", "project_settings", "slice_info")}
    assert header_items(parts["slice_info"]["content"]) == [(h["name"], h["value"]) for h in dialect["slice_headers"]]

    for role in ("plate_summary", "wipe_tower_placement", "cut_information", "custom_gcode_per_layer"):
        assert (parts[role]["path"], parts[role]["media_type"]) == (
            components[role]["path"], components[role]["media_type"])
    assert ("filament_sequence" in parts) == ("filament_sequence" in components)
    resources = [(p["role"], p["path"], p["media_type"]) for p in description["parts"] if "resource_role" in p]
    assert resources == [(r["role"], r["path"], r["media_type"]) for r in components["resources"]]
    assert description["content_types"] == components["content_types"]
    root = description["root_model"]
    assert (root["namespaces"], root["metadata"], root["merge_policy"]) == (
        dialect["namespaces"], dialect["root_metadata"], dialect["root_metadata_merge_policy"])
    assert [m["name"] for m in root["external_metadata"]] == dialect["root_external_metadata_names"]
    assert [r["target"] for r in description["relationships"]] == [
        "/" + r["path"] for r in components["resources"] if "relationship" in r]

    model_settings = parts["model_settings"]["content"]
    for field in ("thumbnail_file", "thumbnail_no_light_file", "top_file", "pick_file"):
        resource = next(r for r in components["resources"] if r.get("model_field") == field)
        assert f'<metadata key="{field}" value="{resource["path"]}"/>' in model_settings
    named = '<metadata key="name" value="models/cube"/>' in model_settings
    assert named == (target[0] == "QIDIStudio" or components.get("object_name_from_source_file", False))


@pytest.mark.parametrize("target", ORDINARY_TARGETS, ids=[t[0] for t in ORDINARY_TARGETS])
def test_merged_request_from_the_target_itself(target):
    request = merged_request([merged_object(1, 10, target=target), merged_object(2, 11, ((30, 1),), target=target)],
                             target)
    description = compose(project(), request)
    assert [item["model_index"] for item in description["build_items"]] == [1, 2]
    properties = packaged_target(target[0])["package_dialect"]["metadata_components"].get("build_item_properties", {})
    assert all(item["properties"] == properties for item in description["build_items"])
    assert '<assemble_item object_id="11" instance_id="0"' in parts_by_role(description)["model_settings"]["content"]
