"""The module's attributes, its error class and the 29 registrations with their documentation."""
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import zorvik_metadata as zm

# Set by the import machinery, not by the module body.
IMPORT_ATTRIBUTES = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__", "__builtins__"}

ATTRIBUTES = [
    "__version__", "ProjectValidationError", "__source_revision__", "__source_dirty__",
    "__zorvik_cpp_extension__", "__zorvik_project_settings__",
]

# (function, signature, docstring) in registration order.
REGISTRATIONS = [
    ("metadata_target", "(slicer_id: str) -> str", "Read the installed target identity for a supported slicer."),
    ("metadata_resource_specs", "(slicer_id: str) -> str", "Read target-owned resource paths and relationships."),
    ("assemble_project_template",
     "(base_project_json: str, registry_machine_json: str | None, options_json: str) -> str",
     "Assemble the selected source project and machine templates in C++20."),
    ("assemble_machine_registry_template", "(source_settings_json: str, options_json: str) -> str",
     "Compose a machine registry metadata template from source facts."),
    ("source_material_settings_parts", "(request_json: str) -> str",
     "Return the target-described project/model settings member paths."),
    ("extract_source_material_slots", "(project_json: str, model_settings_xml: str, request_json: str) -> str",
     "Extract canonical source slot records for an explicit slicer/version."),
    ("read_project_layout", "(project_json: str, request_json: str) -> str",
     "Read numeric layout inputs from source project metadata."),
    ("read_placement_warnings", "(placement_json: str | None) -> str",
     "Read placement warning codes from an optional metadata part."),
    ("read_source_metadata",
     "(project_json: str, model_settings_xml: str, request_json: str, source_model_xml: str | None = None, "
     "slice_info_xml: str | None = None, placement_json: str | None = None) -> str",
     "Read source slots, project, object and plate metadata without parsing geometry."),
    ("serialize_layer_config_ranges",
     "(data_json: str, fine_layer_height_mm: typing.SupportsFloat | typing.SupportsIndex) -> str",
     "Serialize caller-computed layer ranges without computing geometry."),
    ("read_model_object_metadata", "(model_xml: str) -> str", "Read metadata attached to source model objects."),
    ("validate_template_hardware",
     "(template_json: str, expected_project_json: str, source_slicer: str, selected_slicer: str) -> None",
     "Compare an imported source's hardware with the selected template."),
    ("template_import_parts", "(request_json: str) -> str",
     "Return the target-described text member paths for template import."),
    ("resolve_template_build_plate",
     "(request_json: str, default_build_plate_uid: str, model_plate_value: str | None, "
     "sidecar_bed_value: str | None, project_bed_value: str | None) -> str",
     "Resolve an imported template's effective build plate from target bindings."),
    ("detect_template_source", "(source_model_xml: str | None, slice_info_xml: str | None) -> str",
     "Identify a supported source slicer and its declared version."),
    ("import_template_metadata",
     "(project_settings_json: str, source_model_xml: str | None, slice_info_xml: str | None, "
     "model_settings_xml: str | None, plate_sidecar_json: str | None, request_json: str, "
     "explicit_slicer_hint: bool) -> str",
     "Interpret a supported user template without changing its settings."),
    ("patch_wipe_tower", "(project_json: str, settings_json: str, dialect_json: str) -> str",
     "Patch caller-computed wipe-tower settings in project JSON text."),
    ("compose_project_settings", "(request_json: str) -> str",
     "Compose a selected Zorvik built-in native source without project JSON."),
    ("compose_project_settings", "(project_json: str | None, request_json: str) -> str",
     "Compose project settings from explicit project JSON or a built-in source."),
    ("compose_project_settings", "(request: dict) -> dict",
     "Compose a built-in source from a dictionary; return project_settings as a dictionary."),
    ("compose_project_settings", "(project: dict | None, request: dict) -> dict",
     "Compose an explicit source dictionary or None through the same C++20 composer as the text overloads."),
    ("list_targets", "() -> dict", "List installed slicer/version identities. 查询已安装的软件与版本。"),
    ("list_project_options", "(request: dict) -> dict",
     "List exact native choices and unavailable reasons. 查询原生候选及不可用原因。"),
    ("resolve_project_materials", "(request: dict) -> dict",
     "Resolve selected native materials and common compatible build plates. "
     "解析原生耗材选择、共同兼容板型与结构化问题。"),
    ("list_native_fields", "(slicer_id: str, application_version: str = '') -> dict",
     "Query native field evidence and process coverage; absent keys remain unverified. "
     "查询原生字段证据与工艺覆盖范围；清单外字段仍为待确认。"),
    ("list_machines", "(slicer_id: str, application_version: str = '') -> dict",
     "List exact machine/nozzle identities. 查询机型与喷嘴标识。"),
    ("native_project_source_catalog", "(slicer_id: str) -> str",
     "Read the installed native machine identities and hardware facts."),
    ("compose_model_metadata", "(project_json: str, request_json: str) -> str",
     "Generate metadata parts and package descriptions for the explicit slicer/version."),
    ("compose_model_metadata", "(project: dict, request: dict) -> dict",
     "Describe metadata from dictionaries using the same C++20 composer as the text overload."),
]

FUNCTION_NAMES = list(dict.fromkeys(name for name, _, _ in REGISTRATIONS))


def documented_overloads(function):
    """(signature, summary, rest) of a pybind11 function's documentation, per overload in order."""
    doc = function.__doc__
    if "\nOverloaded function.\n" in doc:
        entries = re.findall(r"^\d+\. (.+?)\n\n(.+?)\n\n(.+?)\n$", doc, re.M)
    else:
        entries = [tuple(doc.rstrip("\n").split("\n\n"))]
    return [(signature.removeprefix(function.__name__), *texts) for signature, *texts in entries]


def test_attributes_values_and_order():
    assert len(REGISTRATIONS) == 29 and len(FUNCTION_NAMES) == 25
    names = [name for name in vars(zm) if name not in IMPORT_ATTRIBUTES]
    assert names == ATTRIBUTES + FUNCTION_NAMES
    assert zm.__doc__ == "C++20: core for Zorvik 3MF project and slicer metadata components."
    assert len(zm.__doc__) == 66
    assert zm.__version__ == "0.1.1"
    assert zm.__source_dirty__ is False
    assert zm.__zorvik_cpp_extension__ is True and zm.__zorvik_project_settings__ is True


def test_source_revision_is_the_checkout_head():
    assert re.fullmatch(r"[0-9a-f]{40}", zm.__source_revision__)
    git = shutil.which("git")
    if git is None:
        pytest.skip("git is not available")
    head = subprocess.run([git, "rev-parse", "HEAD"], cwd=Path(__file__).parent, capture_output=True, text=True)
    if head.returncode != 0:
        pytest.skip("the tests do not run inside a checkout")
    assert zm.__source_revision__ == head.stdout.strip()


def test_project_validation_error_is_a_plain_value_error_subclass():
    error = zm.ProjectValidationError
    assert isinstance(error, type)
    assert f"{error.__module__}.{error.__qualname__}" == "zorvik_metadata.ProjectValidationError"
    assert error.__bases__ == (ValueError,)
    assert error.__doc__ is None
    assert set(vars(error)) <= {"__module__", "__doc__", "__weakref__", "__dict__"}
    assert str(error("message")) == "message" and error("message").args == ("message",)


@pytest.mark.parametrize("name", FUNCTION_NAMES)
def test_signatures_and_docstrings(name):
    # Each summary is followed by the section of the reference that describes the function.
    pointer = f"See docs/reference.md#{name}."
    expected = [(signature, text, pointer) for function, signature, text in REGISTRATIONS if function == name]
    assert documented_overloads(getattr(zm, name)) == expected


def test_a_module_entry_of_none_is_left_to_the_import():
    # The data directory is found through the module's entry in sys.modules; a None there is
    # refused by the import in its own words, not read as a module.
    saved = sys.modules["zorvik_metadata"]
    sys.modules["zorvik_metadata"] = None
    try:
        message = r"^ModuleNotFoundError: import of zorvik_metadata halted; None in sys\.modules$"
        with pytest.raises(ValueError, match=message):
            zm.list_targets()
    finally:
        sys.modules["zorvik_metadata"] = saved
