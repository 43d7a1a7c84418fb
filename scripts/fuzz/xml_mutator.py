"""Structured mutations of the XML members of a 3MF project (model settings, slice information,
3D model): deep nesting around the parser's depth cap, many repeated elements, huge attribute
values, entity references, extruder numbers near 256, awkward number texts, long point lists,
namespaces, comments before texts and ill-formed UTF-8."""
import re

NUMBER_VALUES = [b"0", b"1", b"2", b"255", b"256", b"257", b"65536", b"-1", b"+1", b" 1 ", b"01", b"1.0", b"1e400",
                 b"-1e400", b"1e-400", b"-0", b"nan", b"NaN", b"inf", b"-inf", b"0x10", b"0X1p3", b"1e5",
                 b"18446744073709551616", b"9223372036854775807", b"-9223372036854775808", b"", b" ", b"1,5", b"1;2"]
TEXT_VALUES = [b"Default", b"Textured PEI Plate", b"Cool Plate", b"BambuStudio-02.08.02.61", b"OrcaSlicer",
               b"PrusaSlicer-3.0.0-alpha12", b"ElegooSlicer", b"ACNext-2.0.0.3", b"QIDIStudio-02.07.02.60",
               b"Snapmaker_Orca-2.4.0", b"FlashStudio-1.7.18", b"X-BBL-Client-Version", b"extruder", b"name",
               b"Application", b"BambuStudio:3mfVersion", b"bed_type", b"plater_id", b"object_id", b"\xff\xfe",
               b"\xed\xa0\x80", b"\xc3", b"a\x00b", b"&amp;", b"&#0;", b"&#x110000;", b"&#xD800;", b"&bogus;",
               b"&#99999999999;", b"&lt;metadata/&gt;", b"]]>", b"\xe4\xb8\xad\xe6\x96\x87"]
ENTITIES = [b"&amp;", b"&lt;", b"&#65;", b"&#x41;", b"&#0;", b"&#x110000;", b"&#xD800;", b"&nope;", b"&#;", b"&",
            b"&#99999999999999999999;", b"&#x;", b"&amp"]
NAMES = [b"metadata", b"header_item", b"part", b"object", b"plate", b"model_instance", b"resources", b"config",
         b"header", b"mesh_stat", b"BambuStudio:metadata", b"a:b:metadata", b"p:plate", b"range", b"option"]
ATTRIBUTE = re.compile(rb'(\s[\w:.-]+\s*=\s*)("[^"]*"|\'[^\']*\')')
ELEMENT = re.compile(rb"<([\w:.-]+)\b[^<>]*?/>|<([\w:.-]+)\b[^<>]*>[^<]*</\2\s*>")
OPEN_TAG = re.compile(rb"<([\w:.-]+)\b[^<>]*?(?<!/)>")
TEXT = re.compile(rb">([^<]+)<")


def point_list(rng):
    """A point-list text of up to a million points, in the separators slicers use."""
    count = rng.choice([3, 4, 8, 255, 256, 257, 10000, 100000, 1000000])
    separator = rng.choice([b",", b";", b" ", b", "])
    mark = rng.choice([b"x", b"X", b" x "])
    return separator.join(b"%d%s%d" % (i % 1000, mark, (i * 7) % 1000) for i in range(count))


def value(rng):
    roll = rng.random()
    if roll < 0.45:
        return rng.choice(NUMBER_VALUES)
    if roll < 0.8:
        return rng.choice(TEXT_VALUES)
    if roll < 0.9:
        return point_list(rng)
    piece = rng.choice(TEXT_VALUES + NUMBER_VALUES) or b"x"
    return piece * max(1, rng.choice([1000, 1 << 20, 8 << 20]) // len(piece))


LIMIT = 24 << 20  # bytes of one mutated document; the driver's inputs stay below -max_len


def repeat(piece, count):
    """`piece` `count` times, fewer when that would pass the size limit."""
    return piece * max(1, min(count, LIMIT // max(1, len(piece))))


def _pick(pattern, data, rng):
    matches = list(pattern.finditer(data))
    return rng.choice(matches) if matches else None


def mutate_xml(data, rng):
    """One mutated XML document from bytes, at most LIMIT long."""
    data = bytes(data or b"<config/>")
    result = _mutate_xml(data, rng)
    return result if len(result) <= LIMIT else data


def _mutate_xml(data, rng):
    op = rng.randrange(12)
    if op == 0:  # an attribute value
        match = _pick(ATTRIBUTE, data, rng)
        if match:
            return data[:match.start(2)] + b'"' + value(rng).replace(b'"', b"&quot;") + b'"' + data[match.end(2):]
    elif op == 1:  # an element text
        match = _pick(TEXT, data, rng)
        if match:
            return data[:match.start(1)] + value(rng).replace(b"<", b"&lt;") + data[match.end(1):]
    elif op == 2:  # an element repeated many times
        match = _pick(ELEMENT, data, rng)
        if match:
            count = rng.choice([2, 3, 255, 256, 257, 1000, 20000])
            return data[:match.start()] + repeat(match.group(0), count) + data[match.end():]
    elif op == 3:  # nesting around the depth cap, or far beyond it
        match = _pick(OPEN_TAG, data, rng)
        if match:
            depth = rng.choice([50, 98, 99, 100, 101, 500, 100000])
            name = rng.choice(NAMES)
            return data[:match.end()] + (b"<" + name + b">") * depth + (b"</" + name + b">") * depth + data[match.end():]
    elif op == 4:  # entity references
        position = rng.randrange(len(data) + 1)
        return data[:position] + rng.choice(ENTITIES) + data[position:]
    elif op == 5:  # a new metadata pair
        match = _pick(OPEN_TAG, data, rng)
        if match:
            name = rng.choice([b"metadata", b"header_item"])
            attribute = rng.choice([b"key", b"name"])
            pair = (b"<" + name + b" " + attribute + b'="' + rng.choice(TEXT_VALUES) + b'" value="' + value(rng)
                    .replace(b'"', b"&quot;") + b'"/>')
            return data[:match.end()] + repeat(pair, rng.choice([1, 1, 2, 300, 50000])) + data[match.end():]
    elif op == 6:  # an element renamed or given a namespace
        match = _pick(OPEN_TAG, data, rng)
        if match:
            return data[:match.start(1)] + rng.choice(NAMES) + data[match.end(1):]
    elif op == 7:  # a comment or CDATA before a text
        match = _pick(TEXT, data, rng) or _pick(OPEN_TAG, data, rng)
        if match:
            at = match.start(1) if match.re is TEXT else match.end()
            return data[:at] + rng.choice([b"<!-- c -->", b"<![CDATA[x<y]]>", b"<?pi x?>", b"<!-- -->" * 2]) + data[at:]
    elif op == 8:  # truncation
        return data[:rng.randrange(len(data) + 1)]
    elif op == 9:  # ill-formed bytes
        position = rng.randrange(len(data) + 1)
        return data[:position] + rng.choice([b"\xff", b"\x00", b"\xed\xa0\x80", b"\xc3", b"\xef\xbb\xbf", b"<", b">",
                                             b'"', b"</x>", b"<!DOCTYPE x [<!ENTITY e 'v'>]>"]) + data[position:]
    elif op == 10:  # many sibling elements of a kind the readers count
        match = _pick(OPEN_TAG, data, rng)
        if match:
            name = rng.choice([b"plate", b"object", b"part", b"model_instance", b"object id=\"1\""])
            closing = name.split(b" ")[0]
            inner = b'<metadata key="extruder" value="' + rng.choice(NUMBER_VALUES) + b'"/><metadata key="name" value="n"/>'
            count = rng.choice([2, 256, 257, 5000])
            return data[:match.end()] + repeat(b"<" + name + b">" + inner + b"</" + closing + b">", count) + data[match.end():]
    # the document moved under another root, or an element swapped for another document's piece
    return rng.choice([b"<?xml version=\"1.0\"?>\n", b"\xef\xbb\xbf", b""]) + data
