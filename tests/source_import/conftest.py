import json

import zorvik_metadata as zm


def request(slicer_id, application_version=""):
    """The target selection of the source readers."""
    return json.dumps({"slicer_id": slicer_id, "application_version": application_version})


def layout(project, slicer_id="OrcaSlicer"):
    """The parsed layout of a project (a dict, or a text passed as it is) for a packaged target."""
    text = project if isinstance(project, str) else json.dumps(project)
    return json.loads(zm.read_project_layout(text, request(slicer_id)))


def slots(project, model_settings_xml, slicer_id="BambuStudio"):
    return json.loads(zm.extract_source_material_slots(json.dumps(project), model_settings_xml, request(slicer_id)))


def model_settings(*parts):
    """A model settings member holding one object with the given (name, extruder) parts."""
    body = "".join(
        f'    <part id="{i + 1}" subtype="normal_part">\n'
        f'      <metadata key="name" value="{name}"/>\n'
        f'      <metadata key="extruder" value="{extruder}"/>\n'
        "    </part>\n"
        for i, (name, extruder) in enumerate(parts)
    )
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<config>\n  <object id="2">\n'
            '    <metadata key="name" value="Cube"/>\n' + body + "  </object>\n</config>\n")


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


def model_xml(*pairs):
    """A 3D model member with root metadata (name, value) pairs, written as the slicers write them."""
    metadata = "".join(f' <metadata name="{escape(n)}">{escape(v)}</metadata>\n' for n, v in pairs)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<model unit="millimeter" xml:lang="en-US" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02"'
            ' xmlns:BambuStudio="http://schemas.bambulab.com/package/2021">\n'
            + metadata + ' <resources>\n </resources>\n <build/>\n</model>\n')


def slice_info_xml(*pairs):
    """A slice information member with header items (key, value)."""
    items = "".join(f'    <header_item key="{escape(k)}" value="{escape(v)}"/>\n' for k, v in pairs)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<config>\n  <header>\n' + items + '  </header>\n'
            '  <plate>\n    <metadata key="index" value="1"/>\n  </plate>\n</config>\n')
