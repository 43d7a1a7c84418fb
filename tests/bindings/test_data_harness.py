"""The crafted-data harness itself: the tree it lays out and the records it returns."""
import json
import os

from data_harness import call


def test_lays_out_a_crafted_tree_and_runs_the_call_table(crafted_data):
    records = crafted_data(
        {
            "translations/supported-targets.json": {"targets": [{"slicer_id": "X"}]},
            "translations/targets/broken.json": "{broken",
            "translations/targets/bom.json": b"\xef\xbb\xbf{}",
            "native_project_sources/": None,
            "../outside.json": {"name": "é"},
        },
        [
            ("metadata_target", "X"),
            call("compose_project_settings", project={}, request={"project_source": None}),
            ("source_material_settings_parts", "{}"),
        ],
        symlinks={"translations/targets/escape.json": "../../../outside.json"},
    )
    data = crafted_data.data_dir
    assert crafted_data.data_root == str(data) + os.sep
    assert json.loads((data / "translations/supported-targets.json").read_text()) == {"targets": [{"slicer_id": "X"}]}
    assert (data / "translations/targets/broken.json").read_text() == "{broken"
    assert (data / "translations/targets/bom.json").read_bytes() == b"\xef\xbb\xbf{}"
    assert (data / "native_project_sources").is_dir()
    assert os.readlink(data / "translations/targets/escape.json") == "../../../outside.json"
    assert json.loads((data / "translations/targets/escape.json").read_text(encoding="utf-8")) == {"name": "é"}

    assert records[0]["error"] == "RuntimeError" and isinstance(records[0]["message"], str)
    assert records[1:] == [
        {"error": "ValueError",
         "message": "project_source requires project_json=None or the one-argument built-in overload"},
        {"error": "ValueError", "message": "[json.exception.out_of_range.403] key 'slicer_id' not found"},
    ]


def test_runs_without_a_data_directory(crafted_data):
    records = crafted_data(None, [("read_project_layout", "{}", "[]")])
    assert not crafted_data.data_dir.exists()
    assert records == [{"error": "RuntimeError", "message": "[json.exception.type_error.304] cannot use at() with array"}]
