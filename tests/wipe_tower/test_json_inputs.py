import json
import time

import pytest
import zorvik_metadata as zm

from .conftest import DIALECT, patch_error, run_patch

BOM = "\ufeff"
TOO_DEEP = "invalid JSON: [json.exception.parse_error.101] parse error: nesting exceeds 512 levels"


@pytest.mark.parametrize("settings, message", [
    ('{"a":1,"a":2}', "duplicate JSON field: a"),
    ('{"a":1,"b":2,"a":3,"b":4}', "duplicate JSON field: b"),
    ('[{"x":1,"x":2}]', "duplicate JSON field: x"),
    # The dropped second "a" is an object: its keys must not leak into the outer key set.
    ('{"a":{"x":1},"a":{"x":2},"x":3}', "duplicate JSON field: a"),
    ('{"a":{"x":{"y":1}},"a":{"x":{"y":2}},"x":3,"y":4}', "duplicate JSON field: a"),
    ('{"a":1,"a":{"b":1,"b":2}}', "duplicate JSON field: b"),
    (BOM + '{"a":1,"a":2}', "duplicate JSON field: a"),
    # The same key in a nested object is no repeat; the settings reader refuses it later.
    ('{"x_mm":{"x_mm":1}}', "unknown wipe tower settings field: x_mm"),
    ('{"a":1,"a":2', "invalid JSON: [json.exception.parse_error.101] parse error at line 1, column 13: "
                     "syntax error while parsing object - unexpected end of input; expected '}'"),
    ("{} // c", "invalid JSON: [json.exception.parse_error.101] parse error at line 1, column 4: "
                "syntax error while parsing value - invalid literal; last read: '{} /'; expected end of input"),
    ('{"a":1e400}', "invalid JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"),
    ("[" * 513 + "]" * 513, TOO_DEEP),
    ("[" * 600 + "]" * 600, TOO_DEEP),
    ("[" * 512 + "]" * 512, "wipe tower settings must be an object"),
])
def test_settings_text_reading(settings, message):
    assert patch_error({}, settings) == message


def test_dialect_text_refuses_repeats_and_deep_nesting():
    repeated = json.dumps(DIALECT)[:-1] + ', "x_key": "other"}'
    assert patch_error({}, {}, repeated) == "duplicate JSON field: x_key"
    assert patch_error({}, {}, '{"a":' * 600 + "1" + "}" * 600) == TOO_DEEP


def test_project_text_keeps_the_last_repeated_value_but_is_depth_capped():
    assert run_patch('{"k":"1","k":"2"}', {}) == {"k": "2"}
    assert patch_error("[" * 600 + "]" * 600, {}) == TOO_DEEP


def test_byte_order_mark_accepted_on_every_text():
    assert run_patch(BOM + '{"k":"1"}', BOM + "{}", BOM + json.dumps(DIALECT)) == {"k": "1"}


def test_invalid_utf8_refused_with_a_readable_message():
    # The library quotes the bad byte; it must not turn the ValueError into a decode error.
    with pytest.raises(ValueError) as caught:
        zm.patch_wipe_tower("{}", b'{"wall_type":"\xc3\xa9\xff"}', json.dumps(DIALECT))
    assert str(caught.value) == (
        "invalid JSON: [json.exception.parse_error.101] parse error at line 1, column 17: syntax error while "
        "parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\u00e9\ufffd'")


def seconds_to_refuse(project, settings):
    start = time.perf_counter()
    with pytest.raises(ValueError):
        zm.patch_wipe_tower(project, settings, "[]")
    return time.perf_counter() - start


@pytest.mark.parametrize("open_, member, close, count", [("[", '{"a":1}', "]", 150000), ("{", '"k%d":{}', "}", 50000)])
def test_repeat_refusing_read_grows_linearly(open_, member, close, count):
    # Many objects in one container: reading the settings text with repeats refused must cost
    # about what the plain read of the same text as project costs, not a rescan per object.
    text = open_ + ",".join(member.replace("%d", str(i)) for i in range(count)) + close
    plain = seconds_to_refuse(text, "{}")
    refusing = seconds_to_refuse("{}", text)
    assert refusing < 10 * plain + 0.5, (plain, refusing)


@pytest.mark.parametrize("project, settings, text", [
    # Keys in byte order at every level, a repeated key once with its last value, the patched member in place.
    ('{"z":1,"enable_prime_tower":"0","b":{"y":2,"x":1},"z":3,"different_settings_to_system":["q;enable_prime_tower"]}',
     {"enabled": True},
     '{"b":{"x":1,"y":2},"different_settings_to_system":["q;enable_prime_tower"],"enable_prime_tower":"1","z":3}'),
    # A member the patch adds lands among the others; keys beyond ASCII come last.
    ('{"\u00e9":"\u00fc","a":[1.5,-2,1E2,"\\u0001"],"zz":null,"different_settings_to_system":[";x;;",""]}',
     {"width_mm": 35},
     '{"a":[1.5,-2,100.0,"\\u0001"],"different_settings_to_system":["x;prime_tower_width",""],'
     '"prime_tower_width":"35","zz":null,"\u00e9":"\u00fc"}'),
    ('{"prime_tower_width":"1","different_settings_to_system":["q"],"prime_tower_width":"2"}', {},
     '{"different_settings_to_system":["q"],"prime_tower_width":"2"}'),
    # A "-0" is the library's to read: an integer zero.
    ('{"b":-0,"a":-0.0,"different_settings_to_system":["q"]}', {"rotation_deg": 90},
     '{"a":-0.0,"b":0,"different_settings_to_system":["q;wipe_tower_rotation_angle"],"wipe_tower_rotation_angle":"90"}'),
    ("{}", {}, "{}"),
])
def test_project_text_written_in_the_library_order(project, settings, text):
    assert zm.patch_wipe_tower(project, json.dumps(settings), json.dumps(DIALECT)) == text
