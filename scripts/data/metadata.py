"""The 3MF package members of each target: paths, media types, headers and root model metadata."""

PACKAGE_NAMESPACES = {
    "bbl": [{"prefix": "BambuStudio", "uri": "http://schemas.bambulab.com/package/2021"},
            {"prefix": "p", "uri": "http://schemas.microsoft.com/3dmanufacturing/production/2015/06"}],
    "qdt": [{"prefix": "QIDIStudio", "uri": "http://schemas.qidilab.com/package/2021"}],
}
PACKAGE_NAMESPACES["orca"] = PACKAGE_NAMESPACES["bbl"]

PACKAGE_SCHEMA = {"bbl": "http://schemas.bambulab.com/package/2021",
                  "qdt": "http://schemas.qidilab.com/package/2021"}
PACKAGE_SCHEMA["orca"] = PACKAGE_SCHEMA["bbl"]

VERSION_PREFIX = {"bbl": "BambuStudio", "qdt": "QIDIStudio", "orca": "BambuStudio"}

THUMBNAIL = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"


def resources(family):
    schema = PACKAGE_SCHEMA[family]
    return [
        {"role": "thumbnail", "path": "Metadata/plate_1.png", "media_type": "image/png",
         "model_field": "thumbnail_file", "relationship": {"source": "", "id": "rel-2", "type": THUMBNAIL}},
        {"role": "thumbnail_no_light", "path": "Metadata/plate_no_light_1.png", "media_type": "image/png",
         "model_field": "thumbnail_no_light_file"},
        {"role": "top_thumbnail", "path": "Metadata/top_1.png", "media_type": "image/png", "model_field": "top_file"},
        {"role": "pick_thumbnail", "path": "Metadata/pick_1.png", "media_type": "image/png",
         "model_field": "pick_file"},
        {"role": "small_thumbnail", "path": "Metadata/plate_1_small.png", "media_type": "image/png",
         "relationship": {"source": "", "id": "rel-5", "type": f"{schema}/cover-thumbnail-small"}},
    ]


def metadata_components(target):
    family = target["family"]
    components = {
        "settings_media_type": "application/xml",
        "resources": resources(family),
        "required_model_fields": {"thumbnail": "thumbnail_file"},
        "model_relationships": {"source": "3D/3dmodel.model", "type": "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel",
                                "id_prefix": "rel-", "part_roles": []},
        "content_types": [
            {"extension": "rels", "media_type": "application/vnd.openxmlformats-package.relationships+xml"},
            {"extension": "model", "media_type": "application/vnd.ms-package.3dmanufacturing-3dmodel+xml"},
            {"extension": "png", "media_type": "image/png"},
            {"extension": "gcode", "media_type": "text/x.gcode"},
        ],
        "build_item_properties": {"printable": "1"},
        "plate_summary": {"path": "Metadata/plate_1.json", "media_type": "application/json",
                          "bed_type_source": "input", "min_objects": 1},
        "wipe_tower_placement": {"path": "Metadata/wipe_tower_placement.json", "media_type": "application/json"},
        "filament_sequence": {"path": "Metadata/filament_sequence.json", "media_type": "application/json",
                              "plate_key": "plate_1", "sequence_key": "sequence", "min_objects": 1},
        "cut_information": {"path": "Metadata/cut_information.xml", "media_type": "application/xml",
                            "cut_id": "0", "check_sum": "1", "connectors_cnt": "0"},
        "custom_gcode_per_layer": {"path": "Metadata/custom_gcode_per_layer.xml", "media_type": "application/xml",
                                   "plate_id": "1", "mode": "SingleExtruder"},
        "layer_config_ranges": {"path": "Metadata/layer_config_ranges.xml", "media_type": "application/xml",
                                "option_fields": {"default_extruder_key": "extruder", "default_extruder_value": "0",
                                                  "layer_height_key": "layer_height",
                                                  "infill_density_key": "sparse_infill_density",
                                                  "infill_density_suffix": "%"}},
    }
    if family == "bbl":
        components["filament_map_mode"] = "Auto For Flush"
        components["filament_maps"] = ""
        components["filament_volume_maps"] = ""
    else:
        # Only the Bambu Studio line writes a per-plate filament sequence member.
        del components["filament_sequence"]
    return components


# How each slicer names itself in the root model and in the slice information header.
APPLICATION_PREFIX = {
    "BambuStudio": "BambuStudio", "OrcaSlicer": "BambuStudio", "QIDIStudio": "QIDIStudio",
    "ElegooSlicer": "ElegooSlicer", "AnycubicSlicerNext": "ACNext", "FlashStudio": "FlashStudio",
    "SnapmakerOrca": "Snapmaker_Orca", "PrusaSlicer": "PrusaSlicer",
}


def application_name(target):
    return f"{APPLICATION_PREFIX[target['slicer_id']]}-{target['version']}"


def slice_headers(target):
    slicer, version = target["slicer_id"], target["version"]
    if slicer == "QIDIStudio":
        return [{"name": "X-QDT-Client-Type", "value": "slicer"}, {"name": "X-QDT-Client-Version", "value": version}]
    if slicer == "AnycubicSlicerNext":
        return [{"name": "X-ACNext-Client-Type", "value": "slicer"},
                {"name": "X-ACNext-Client-Version", "value": version}]
    headers = [{"name": "X-BBL-Client-Type", "value": "slicer"}]
    if slicer == "ElegooSlicer":
        headers.append({"name": "X-BBL-Client-Name", "value": "ElegooSlicer"})
    # OrcaSlicer leaves the Bambu client version empty; its own version travels in the root model.
    headers.append({"name": "X-BBL-Client-Version", "value": "" if slicer == "OrcaSlicer" else version})
    return headers


def source_identity(target):
    if target["slicer_id"] == "OrcaSlicer":
        return {"name": "OrcaSlicer", "value": target["version"]}
    return {"name": "Application", "value": application_name(target)}


def package_members(target):
    family = target["family"]
    application = {"name": "Application", "value": application_name(target)}
    root_metadata = [application,
                     {"name": f"{VERSION_PREFIX[family]}:3mfVersion", "value": "1"},
                     {"name": "Copyright", "value": ""}, {"name": "CreationDate", "value": ""},
                     {"name": "Description", "value": ""}, {"name": "Designer", "value": ""},
                     {"name": "DesignerCover", "value": ""}, {"name": "DesignerUserId", "value": ""},
                     {"name": "License", "value": ""}, {"name": "ModificationDate", "value": ""},
                     {"name": "Origin", "value": ""}, {"name": "Title", "value": ""}]
    if target["slicer_id"] == "OrcaSlicer":
        root_metadata.append(source_identity(target))
    # The Bambu Studio line writes its root metadata in name order (QIDIStudio's version key after Origin).
    root_metadata.sort(key=lambda entry: entry["name"])
    return {
        "settings_parts": {"model_settings": "Metadata/model_settings.config",
                           "project_settings": "Metadata/project_settings.config",
                           "slice_info": "Metadata/slice_info.config", "plate_sidecar": "Metadata/plate_1.json"},
        "metadata_components": metadata_components(target),
        "slice_headers": slice_headers(target),
        "namespaces": PACKAGE_NAMESPACES[family],
        "root_metadata": root_metadata,
        "root_external_metadata_names": ["Title", "Designer", "Description", "License"],
        "root_metadata_merge_policy": "target_application_first_source_rest",
        "source_identity": source_identity(target),
    }


def prusa3_package_members(target):
    return {
        "settings_parts": {"model_settings": "Metadata/PrusaSlicer3_project.json",
                           "project_settings": "Metadata/PrusaSlicer3_project.json",
                           "slice_info": "Metadata/PrusaSlicer3_slice_info.json",
                           "plate_sidecar": "Metadata/wipe_tower_placement.json"},
        "metadata_components": {
            "resources": [{"role": "thumbnail", "path": "Metadata/thumbnail.png", "media_type": "image/png",
                           "relationship": {"source": "", "id": "rel-2", "type": THUMBNAIL}}],
            "model_relationships": {"source": "3D/3dmodel.model", "type": "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel",
                                    "id_prefix": "rel-", "part_roles": []},
            "wipe_tower_placement": {"path": "Metadata/wipe_tower_placement.json",
                                     "media_type": "application/json"},
        },
        "slice_headers": [],
        "namespaces": [{"prefix": "slic3rpe", "uri": "http://schemas.slic3r.org/3mf/2017/06"}],
        "root_metadata": [{"name": "Application", "value": application_name(target)},
                          {"name": "slic3rpe:Version3mf", "value": "1"}],
        "root_external_metadata_names": [],
        "root_metadata_merge_policy": "target_application_first_source_rest",
        "source_identity": {"name": "Application", "value": application_name(target)},
        "wipe_tower": {"project_format": "prusa3"},
    }
