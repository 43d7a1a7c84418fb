import json

import pytest

import zorvik_metadata as zm

MINIMAL = (
    '{"bottom_shell_layers":"1","bottom_surface_pattern":"monotonicline","elefant_foot_compensation":"0",'
    '"filament_settings_id":["Generic PLA","Generic PLA","Generic PLA","Generic PLA","Generic PLA",'
    '"Generic PLA","Generic PLA","Generic PLA"],"filament_type":["PLA","PLA","PLA","PLA","PLA","PLA","PLA","PLA"],'
    '"initial_layer_height":"0.08","layer_height":"0.08",'
    '"nozzle_temperature":["220","220","220","220","220","220","220","220"],'
    '"nozzle_temperature_initial_layer":["220","220","220","220","220","220","220","220"],'
    '"sparse_infill_density":"100%","sparse_infill_pattern":"zig-zag","top_shell_layers":"0","wall_loops":"1"}'
)
IDENTITY = {"from": "project", "name": "project_settings"}


def assemble(base, registry, options):
    dump = lambda value: value if isinstance(value, str) else json.dumps(value)
    return json.loads(zm.assemble_project_template(dump(base), None if registry is None else dump(registry), dump(options)))


@pytest.mark.parametrize("base, options, expected", [
    ("{}", "{}", "{}"),
    ("{}", '{"project_template_kind":"minimal"}', MINIMAL),
    ("[]", '{"project_template_kind":"minimal"}', MINIMAL),
    ("null", '{"project_template_kind":"minimal"}', MINIMAL),
    ('""', '{"project_template_kind":"minimal"}', '""'),
    ("[]", "{}", "[]"),
    ('{"b": "\u00e9", "a": 1}', "[]", '{"a":1,"b":"\u00e9"}'),
    ('{"a":1}', '{"project_template_kind":5}', '{"a":1}'),
    ('\ufeff{"a":1}', "{}", '{"a":1}'),
])
def test_without_registry_the_base_or_minimal_template_comes_back(base, options, expected):
    assert zm.assemble_project_template(base, None, options) == expected


def test_kind_none_returns_the_registry_template():
    assert zm.assemble_project_template('{"a":"1"}', "null", '{"project_template_kind":"none"}') == "null"
    assert zm.assemble_project_template("{}", '{"z":"1","type":"m"}', '{"project_template_kind":"none"}') == \
        '{"type":"m","z":"1"}'


def test_a_registry_with_kind_minimal_runs_the_printer_merge():
    assert assemble({}, {"printer_variant": "0.4"}, {"project_template_kind": "minimal"}) == \
        {**IDENTITY, "printer_variant": "0.4"}


@pytest.mark.parametrize("base, registry, options, message", [
    ("{", None, "{}", r"^\[json\.exception\.parse_error\.101\] .*"),
    ("{}", None, "[1,]", r"^\[json\.exception\.parse_error\.101\] .*"),
    ("{", "{}", "{", r"^\[json\.exception\.parse_error\.101\] parse error at line 1, column 2"),
    ("{}", "{,", "{}", r"^\[json\.exception\.parse_error\.101\] .*"),
    ("{}", "{}", "// c\n{}", r"^\[json\.exception\.parse_error\.101\] .*"),
    ("{}", "{,", '{"project_template_kind":"none"}', r"^\[json\.exception\.parse_error\.101\] .*"),
    ("{,", "{}", '{"project_template_kind":"none"}', r"^\[json\.exception\.parse_error\.101\] .*"),
    ("{}", None, "[]", r"^\[json\.exception\.type_error\.306\] cannot use value\(\) with array$"),
    ("{}", None, '{"project_template_kind":5}', r"^\[json\.exception\.type_error\.302\] type must be string, but is number$"),
    ("{}", None, '{"project_template_kind":null}', r"^\[json\.exception\.type_error\.302\] type must be string, but is null$"),
    ("{}", "{}", '{"project_template_kind":5}', r"^\[json\.exception\.type_error\.302\] type must be string, but is number$"),
    ("[1]", "{}", "{}", r"^\[json\.exception\.type_error\.307\] cannot use erase\(\) with array$"),
    ("null", "{}", "{}", r"^\[json\.exception\.type_error\.307\] cannot use erase\(\) with null$"),
    ("null", "{}", '{"source_version":"1.0"}', r"^\[json\.exception\.type_error\.306\] cannot use value\(\) with null$"),
    ('"t"', '{"printer_variant":"0.4"}', "{}", r"^\[json\.exception\.type_error\.305\] cannot use operator\[\] with a string argument with string$"),
    ("{}", "[]", '{"project_template_kind":"compatibility"}', r"^\[json\.exception\.type_error\.306\] cannot use value\(\) with array$"),
    ("{}", '{"a":"\\ud800"}', '{"project_template_kind":"none"}', r"^\[json\.exception\.parse_error\.101\] .*"),
    ("{}", "[]", '{"legacy_nozzle_size":"0.4","registry_nozzle_size":"0.6"}', r"^\[json\.exception\.type_error\.306\] cannot use value\(\) with array$"),
    ("{}", "[]", '{"slicer_id":"FlashStudio"}', r"^\[json\.exception\.type_error\.306\] cannot use value\(\) with array$"),
])
def test_library_errors_pass_as_value_errors(base, registry, options, message):
    with pytest.raises(ValueError, match=message):
        zm.assemble_project_template(base, registry, options)


REGISTRY = {
    "printer_variant": "0.4", "gcode_flavor": "marlin", "extruder_count": "1", "machine_max_speed": "5",
    "layer_height": "0.2", "type": "machine", "inherits": "base",
}


@pytest.mark.parametrize("options, copied", [
    ({}, {"printer_variant"}),
    ({"project_template_kind": "printer"}, {"printer_variant"}),
    ({"project_template_kind": "compatibility"}, {"printer_variant", "gcode_flavor", "extruder_count", "machine_max_speed"}),
    ({"project_template_kind": "Compatibility"}, {"printer_variant"}),
    ({"slicer_id": " FlashStudio\t"}, set(REGISTRY) - {"type", "inherits"}),
    ({"slicer_id": "\v\fFlashStudio\r\n"}, set(REGISTRY) - {"type", "inherits"}),
    ({"slicer_id": "Flash Studio"}, {"printer_variant"}),
    ({"slicer_id": "flashstudio"}, {"printer_variant"}),
])
def test_merge_modes_choose_the_registry_members(options, copied):
    base = {"a": "1", "type": "machine", "inherits": "x", "instantiation": "true"}
    assert assemble(base, REGISTRY, options) == {"a": "1", **IDENTITY, **{key: REGISTRY[key] for key in copied}}


def test_printable_area_becomes_trimmed_python_texts():
    registry = {"printable_area": [" 0x0 ", 5, None, 0.5, True], "bed_exclude_area": [" 1x1 "]}
    assert assemble({}, registry, {}) == {
        **IDENTITY, "printable_area": ["0x0", "5", "None", "0.5", "True"], "bed_exclude_area": [" 1x1 "]}


@pytest.mark.parametrize("template, registry, expected", [
    ({"different_settings_to_system": ["a;b", "x"]}, {"different_settings_to_system": "c; a ;;"}, ["a;b;c", "x"]),
    ({}, {"different_settings_to_system": []}, []),
    ({"different_settings_to_system": "z"}, {"different_settings_to_system": []}, ["z"]),
    ({"different_settings_to_system": []}, {"different_settings_to_system": ["k"]}, ["k"]),
    ({"different_settings_to_system": [None, 0, "y"]}, {"different_settings_to_system": ["k"]}, ["k", "", "y"]),
    ({"different_settings_to_system": [5, False]}, {"different_settings_to_system": None}, ["5", ""]),
    ({"different_settings_to_system": {"b": 1}}, {"different_settings_to_system": ["B"]}, ['B;{"b":1}']),
    ({"different_settings_to_system": "q"}, {}, "q"),
])
def test_compatibility_merge_unites_difference_lists(template, registry, expected):
    result = assemble(template, registry, {"project_template_kind": "compatibility"})
    assert result["different_settings_to_system"] == expected


def test_printer_merge_never_touches_the_difference_list():
    result = assemble({"different_settings_to_system": "b;a"}, {"different_settings_to_system": "c"}, {})
    assert result["different_settings_to_system"] == "b;a"


@pytest.mark.parametrize("registry, template_value, expected", [
    ({"filament_settings_id": [], "default_filament_profile": " Generic PETG "}, ["A", "B"], ["Generic PETG"] * 2),
    ({"filament_settings_id": [" X ", "Y"]}, "old", "X"),
    ({"filament_settings_id": "Z"}, ["A"], ["Z"]),
    ({"filament_settings_id": [0]}, ["A"], ["A"]),
    ({"filament_settings_id": "Z"}, " ", " "),
    ({"filament_settings_id": "Z"}, [], []),
    ({"filament_settings_id": "Z"}, 5, 5),
    ({"filament_settings_id": 7}, ["A"], ["A"]),
])
def test_compatibility_merge_names_the_filament_profile(registry, template_value, expected):
    result = assemble({"filament_settings_id": template_value}, registry, {"project_template_kind": "compatibility"})
    assert result["filament_settings_id"] == expected
