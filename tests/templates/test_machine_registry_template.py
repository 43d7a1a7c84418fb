import json

import pytest

import zorvik_metadata as zm

SLOT_MEMBERS = {
    "nozzle_temperature": "220", "nozzle_temperature_initial_layer": "220",
    "bed_temperature": "60", "bed_temperature_initial_layer": "60",
    "textured_plate_temp": "60", "textured_plate_temp_initial_layer": "60",
    "hot_plate_temp": "60", "hot_plate_temp_initial_layer": "60",
    "eng_plate_temp": "60", "eng_plate_temp_initial_layer": "60",
    "cool_plate_temp": "0", "cool_plate_temp_initial_layer": "0",
    "filament_type": "PLA",
}


def registry(settings, options):
    dump = lambda value: value if isinstance(value, str) else json.dumps(value)
    return json.loads(zm.assemble_machine_registry_template(dump(settings), dump(options)))


@pytest.mark.parametrize("settings, options, expected", [
    ('{"b":"x","a":[1]}', "[]", '{"application_metadata":null,"settings":{"a":[1],"b":"x"}}'),
    ('{"a":1}', "5", '{"application_metadata":null,"settings":{"a":1}}'),
    ('{"a":1}', '{"slot_count":"junk"}', '{"application_metadata":null,"settings":{"a":1}}'),
    ("null", "{}", '{"application_metadata":null,"settings":null}'),
])
def test_without_steps_the_settings_come_back(settings, options, expected):
    assert zm.assemble_machine_registry_template(settings, options) == expected


@pytest.mark.parametrize("options, metadata, settings", [
    ({"source_version": "2.1"}, "BambuStudio-2.1", {"a": "1"}),
    ({"source_version": "2.1", "slicer_id": "ElegooSlicer"}, "ElegooSlicer-2.1", {"a": "1"}),
    ({"source_version": "2.1", "slicer_id": " ElegooSlicer"}, "BambuStudio-2.1", {"a": "1"}),
    ({"source_version": "1.7.18", "slicer_id": "FlashStudio"}, "BambuStudio-1.7.18", {"a": "1", "version": "1.7.18"}),
    ({"source_version": "1.7.18", "slicer_id": "FlashStudio", "default_application_metadata": "BambuStudio-02.00.00.50"},
     "BambuStudio-02.00.00.50", {"a": "1", "version": "02.00.00.50"}),
    ({"source_version": "1.7.18", "slicer_id": "FlashStudio", "default_application_metadata": ""},
     "", {"a": "1", "version": "1.7.18"}),
    ({"source_version": "1", "default_application_metadata": False}, "False", {"a": "1"}),
    ({"source_version": None, "slicer_id": "FlashStudio"}, "BambuStudio-", {"a": "1", "version": ""}),
    ({"source_version": 1.0, "slicer_id": "QIDIStudio", "nozzle_size": 0.4},
     "BambuStudio-1.0", {"a": "1", "version": "1.0", "printer_variant": "0.4", "printer_extruder_id": ["1"]}),
    ({"source_version": "1", "slicer_id": "QIDIStudio"},
     "BambuStudio-1", {"a": "1", "version": "1", "printer_variant": "", "printer_extruder_id": ["1"]}),
])
def test_metadata_step_names_the_application(options, metadata, settings):
    assert registry({"a": "1"}, options) == {"application_metadata": metadata, "settings": settings}


def test_an_existing_printer_extruder_id_stays():
    result = registry({"printer_extruder_id": None}, {"source_version": "1", "slicer_id": "QIDIStudio"})
    assert result["settings"]["printer_extruder_id"] is None


def test_registry_settings_step_writes_slots_and_one_difference_entry():
    settings = {"different_settings_to_system": ["x;y", "z"], "nozzle_temperature": ["1"], "keep": "k"}
    options = {
        "protected_process_settings": {"nozzle_temperature": "250", "wall_loops": {"a": 1}},
        "line_width_settings": {"line_width": "0.42", "wall_loops": "3"},
        "source_profile_name": "Src 0.4",
        "slot_count": 2,
    }
    keys = {"x", "y", "z", "nozzle_temperature", "wall_loops", "line_width", "printer_settings_id", *SLOT_MEMBERS}
    assert registry(settings, options) == {"application_metadata": None, "settings": {
        **{member: [text, text] for member, text in SLOT_MEMBERS.items()},
        "keep": "k", "line_width": "0.42", "wall_loops": "3", "printer_settings_id": "Src 0.4",
        "different_settings_to_system": [";".join(sorted(keys))],
    }}


@pytest.mark.parametrize("slot_count, length", [
    (None, "8"), ("0", "0"), ("2.0", "2"), ("256", "256"),
    ("-3", "0"), ("2.9", "2"), ("0.99", "0"), ("-0.5", "0"), ("256.9", "256"), ("-1e300", "0"),
    ("-9223372036854775808", "0"), ("-9223372036854775809", "0"),
])
def test_slot_count_sizes_the_per_slot_arrays(slot_count, length):
    options = '{"protected_process_settings":{}%s}' % ("" if slot_count is None else ',"slot_count":' + slot_count)
    settings = registry("null", options)["settings"]
    assert all(settings[member] == [text] * int(length) for member, text in SLOT_MEMBERS.items())


@pytest.mark.parametrize("slot_count", ["257", "257.0", "1e300", "9223372036854775807", "18446744073709551615"])
def test_slot_count_beyond_the_cap_is_refused(slot_count):
    options = '{"protected_process_settings":{},"slot_count":%s}' % slot_count
    with pytest.raises(RuntimeError, match=r"^slot_count must not exceed 256$"):
        zm.assemble_machine_registry_template("{}", options)


@pytest.mark.parametrize("name, model, expected", [
    (" None ", None, None),
    (None, "P1", "P1"),
    ("", "P1", "P1"),
    (" Src ", "P1", " Src "),
    (0, " null ", None),
    (False, 0.4, "0.4"),
    (None, False, "False"),
    (None, 0, "0"),
    (None, "none", "none"),
    (None, "\t\v\f\r\n ", None),
    (None, [" a ", 1], '[" a ",1]'),
])
def test_printer_settings_id_comes_from_a_named_profile(name, model, expected):
    options = {"protected_process_settings": {}, "slot_count": 0}
    if name is not None:
        options["source_profile_name"] = name
    settings = registry({} if model is None else {"printer_model": model}, options)["settings"]
    assert settings.get("printer_settings_id") == expected
    assert "printer_settings_id" in settings["different_settings_to_system"][0].split(";")


@pytest.mark.parametrize("differences, keys", [
    (None, []),
    (" None ", []),
    ("null", []),
    ("a; b;;a ;", ["a", "b"]),
    ([None, False, 5], ["5", "False", "None"]),
    ({"k": 1}, ['{"k":1}']),
])
def test_registry_settings_step_reads_the_old_difference_list(differences, keys):
    options = {"protected_process_settings": {}, "slot_count": 0, "slicer_id": "OrcaSlicer"}
    entry = registry({"different_settings_to_system": differences}, options)["settings"]["different_settings_to_system"]
    assert entry == [";".join(sorted([*keys, "precise_outer_wall", "printer_settings_id", *SLOT_MEMBERS]))]


def test_only_orca_slicer_gets_precise_outer_wall():
    options = {"protected_process_settings": {}, "slot_count": 0}
    assert registry({}, {**options, "slicer_id": "OrcaSlicer"})["settings"]["precise_outer_wall"] == "0"
    settings = registry({"precise_outer_wall": "1"}, {**options, "slicer_id": " OrcaSlicer"})["settings"]
    assert settings["precise_outer_wall"] == "1"
    assert "precise_outer_wall" not in settings["different_settings_to_system"][0]


@pytest.mark.parametrize("settings, options, message", [
    ("{", "{}", r"^\[json\.exception\.parse_error\.101\] .*"),
    ("{}", "{", r"^\[json\.exception\.parse_error\.101\] .*"),
    ("[]", '{"protected_process_settings":[]}', r"^\[json\.exception\.type_error\.312\] cannot use update\(\) with array$"),
    ("{}", '{"protected_process_settings":[]}', r"^\[json\.exception\.type_error\.312\] cannot use update\(\) with array$"),
    ("{}", '{"protected_process_settings":{},"line_width_settings":null}',
     r"^\[json\.exception\.type_error\.312\] cannot use update\(\) with null$"),
    ("{}", '{"protected_process_settings":{},"slot_count":null}',
     r"^\[json\.exception\.type_error\.302\] type must be number, but is null$"),
    ("{}", '{"protected_process_settings":{},"slot_count":"8"}',
     r"^\[json\.exception\.type_error\.302\] type must be number, but is string$"),
    ("{}", '{"protected_process_settings":{},"slot_count":true}',
     r"^\[json\.exception\.type_error\.302\] type must be number, but is boolean$"),
    ("[]", '{"source_version":"1","slicer_id":"FlashStudio"}',
     r"^\[json\.exception\.type_error\.305\] cannot use operator\[\] with a string argument with array$"),
])
def test_failures_reach_python_as_runtime_errors(settings, options, message):
    with pytest.raises(RuntimeError, match=message):
        zm.assemble_machine_registry_template(settings, options)
