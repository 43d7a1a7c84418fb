"""A saved project of each slicer family, in the shapes its real saves take.

Project settings are the family's saved-project shape (some 420 keys, per-slot arrays); the model
settings carry the patterns real saves hold: several plates (one empty, one locked, objects not in
plate order), a negative part whose extruder is "0", a modifier mesh instanced as volumes that repeat
one part id, and a plate-sliced export without objects.
"""
import json

from saved_projects import saved_project


def part(part_id, name, subtype="normal_part", extruder=None):
    return (part_id, name, subtype, extruder)


# object: (id, name, extruder, parts); plate: (plater_id, locked, object ids)
FAMILIES = {
    # four plates, build order unlike plate order, two objects on the last plate
    "BambuStudio": (4, [
        (6, "Rounded Rectangle", "3", [part(5, "Rounded Rectangle")]),
        (2, "Cube", "1", [part(1, "Cube")]),
        (8, "Disc", "4", [part(7, "Disc")]),
        (4, "Cylinder", "2", [part(3, "Cylinder")]),
        (10, "Double Tear Romboid Cylinder", "2", [part(9, "Double Tear Romboid Cylinder")]),
    ], [("1", "false", [2]), ("2", "false", [4]), ("3", "false", [6]), ("4", "false", [8, 10])]),
    # a box with a negative part on extruder "0", three plates
    "OrcaSlicer": (3, [
        (5, "lid.stl", "2", [part(1, "lid.stl")]),
        (3, "box.stl_3", "1", [part(1, "box.stl"), part(2, "jhhjv.stl", "negative_part", "0")]),
        (7, "clip.stl", "3", [part(1, "clip.stl", extruder="3")]),
    ], [("1", "false", [5]), ("2", "false", [3]), ("3", "false", [7])]),
    # cases whose infill modifier is one mesh instanced as four volumes (part id 4 repeated)
    "ElegooSlicer": (2, [
        (20, "Assembly", "1", [part(1, "Cube", extruder="1"), part(2, "Cube", extruder="2"),
                               part(3, "roachslime_mobo_body.stl", extruder="1")]
         + [part(4, "Generic-Cube", "modifier_part")] * 4),
        (14, "Assembly", "2", [part(3, "roachslime_mobo_body.stl")] + [part(4, "Generic-Cube", "modifier_part")] * 2),
        (9, "lid", "1", [part(1, "lid")]),
    ], [("1", "false", [20, 9]), ("2", "false", [14])]),
    "AnycubicSlicerNext": (1, [
        (24, "Assembly", "1", [part(3, "roachslime_mobo_body.stl")] + [part(4, "Generic-Cube", "modifier_part")] * 3),
        (25, "Assembly", "1", [part(3, "roachslime_mobo_body.stl")] + [part(4, "Generic-Cube", "modifier_part")] * 2),
    ], [("1", "true", [24]), ("2", "true", [25])]),
    # calibration blocks on one plate
    "QIDIStudio": (1, [(2 * i, f"flowrate_{i}", "1", [part(1, f"flowrate_{i}")]) for i in range(1, 10)],
                   [("1", "false", [2 * i for i in range(1, 10)])]),
    # a plate-sliced export: a plate and no objects
    "FlashStudio": (2, [], [("1", "false", [])]),
    # a two-colour chip: one object of two parts on their own extruders
    "SnapmakerOrca": (2, [(2, "Poker Chip", "1", [part(1, "chip body", extruder="1"), part(2, "chip inlay", extruder="2")])],
                      [("1", "false", [2])]),
}


def model_settings(objects, plates):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<config>"]
    for object_id, name, extruder, parts in objects:
        lines += [f'  <object id="{object_id}">', f'    <metadata key="name" value="{name}"/>',
                  f'    <metadata key="extruder" value="{extruder}"/>', f'    <metadata face_count="{12 * len(parts)}"/>']
        for part_id, part_name, subtype, part_extruder in parts:
            lines += [f'    <part id="{part_id}" subtype="{subtype}">', f'      <metadata key="name" value="{part_name}"/>',
                      '      <metadata key="matrix" value="1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"/>']
            if part_extruder is not None:
                lines.append(f'      <metadata key="extruder" value="{part_extruder}"/>')
            lines += ['      <mesh_stat face_count="12" edges_fixed="0" degenerate_facets="0" facets_removed="0" '
                      'facets_reversed="0" backwards_edges="0"/>', "    </part>"]
        lines.append("  </object>")
    for plater_id, locked, members in plates:
        lines += ["  <plate>", f'    <metadata key="plater_id" value="{plater_id}"/>',
                  '    <metadata key="plater_name" value=""/>', f'    <metadata key="locked" value="{locked}"/>',
                  f'    <metadata key="thumbnail_file" value="Metadata/plate_{plater_id}.png"/>']
        for index, object_id in enumerate(members):
            lines += ["    <model_instance>", f'      <metadata key="object_id" value="{object_id}"/>',
                      '      <metadata key="instance_id" value="0"/>',
                      f'      <metadata key="identify_id" value="{400 + 10 * object_id + index}"/>', "    </model_instance>"]
        lines.append("  </plate>")
    lines.append("  <assemble>")
    lines += [f'   <assemble_item object_id="{object_id}" instance_id="0" '
              f'transform="1 0 0 0 1 0 0 0 1 {20 * i} 0 5" offset="0 0 0" />'
              for i, (object_id, *_) in enumerate(objects)]
    lines += ["  </assemble>", "</config>", ""]
    return "\r\n".join(lines)


def model_head(identity):
    """The 3D model's head as the family writes it: its identity among the root metadata."""
    name, value = identity["name"], identity["value"]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<model unit="millimeter" xml:lang="en-US" '
            'xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02" '
            'xmlns:BambuStudio="http://schemas.bambulab.com/package/2021">\n'
            f' <metadata name="{name}">{value}</metadata>\n <metadata name="BambuStudio:3mfVersion">1</metadata>\n'
            " <resources>\n </resources>\n <build/>\n</model>\n")


def slice_info(headers):
    items = "".join(f'    <header_item key="{h["name"]}" value="{h["value"]}"/>\n' for h in headers)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<config>\n  <header>\n{items}  </header>\n</config>\n'


def family_save(family):
    """(project text, model settings, model head, slice info, expected shape) of the family's save."""
    slots, objects, plates = FAMILIES[family]
    target, _, project = saved_project(family, slots=slots)
    dialect = target["package_dialect"]
    names = {object_id: name for object_id, name, _, _ in objects}
    expected = {
        "palette": [(c.upper(), t) for c, t in zip(project["filament_colour"], project["filament_type"])],
        "objects": sorted((name, len(parts)) for _, name, _, parts in objects),
        "plates": [(plater_id, "", locked, sorted(names[o] for o in members)) for plater_id, locked, members in plates],
    }
    return (json.dumps(project, indent=4), model_settings(objects, plates), model_head(dialect["source_identity"]),
            slice_info(dialect["slice_headers"]), expected)
