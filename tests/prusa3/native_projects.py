"""Small native PrusaSlicer 3 documents for the tests."""
import copy


def mk4s_container():
    """An exported native config container: an MK4S with one 0.4 mm nozzle and Prusament PLA."""
    return {
        "configuration": {
            "print_settings": {"layer_height": 0.2, "first_layer_height": {"value": 0.2, "is_percent": False},
                               "wipe_tower": False, "wipe_tower_width": 60, "wipe_tower_brim_width": 2},
            "toolprint_settings": {"perimeter_speed": [170]},
            "printer_settings": {"bed_shape": [[0, 0], [250, 0], [250, 210], [0, 210]], "max_print_height": 220},
            "filament_settings": {"temperature": [215], "filament_type": ["PLA"], "filament_colour": ["#FF8000"]},
            "project_settings": {"extruder_colour": ["#FF8000"]},
        },
        "preset": {
            "print": {"name": "0.20mm SPEED @MK4S 0.4"},
            "materials": [{"name": "Prusament PLA", "id": "prusament-pla"}],
            "hw_config": {"technology": "fff", "config_id": "mk4s-0.4", "config_name": "Original Prusa MK4S 0.4 nozzle",
                          "model": "MK4S", "tool_count": 1, "tools": {"0": {"features": {"nozzle_diameter": 0.4}}},
                          "sheet": {"type": "satin", "name": "Satin Sheet"}},
        },
    }


def mk4s_project():
    """A full native project with two plates: a tower on the first, none on the second."""
    container = mk4s_container()
    container["beds"] = [
        {"position_x": 0.0, "position_y": 0.0, "custom_gcode": None,
         "wipe_tower": {"x": 170.0, "y": 140.0, "rotation_angle": 0.0}},
        {"position_x": 275.0, "position_y": 0.0, "custom_gcode": None, "wipe_tower": None},
    ]
    return {"project": {"version": 1, "id": "a1b2"}, "objects": [{"name": "cube", "volumes": []}],
            "config_containers": [container]}


def edited(document, edit):
    document = copy.deepcopy(document)
    edit(document)
    return document
