"""Structured JSON mutations for the fuzz drivers.

Documents are held in a form that keeps what Python's json would lose: objects are `Obj` (a
list of key/value pairs, so repeated keys survive) and numbers are `Num` (their literal text,
so "-0", "1e999" and 30-digit integers survive). `dump` writes such a tree back as bytes and may
add a byte-order mark, odd white space or raw ill-formed UTF-8.
"""
import json
import random

_LONG = 1 << 16


class Obj(list):
    """A JSON object as a list of [key, value] pairs."""


class Num(str):
    """A JSON number by its literal text."""


class Raw(bytes):
    """Bytes written as they are (broken syntax, ill-formed UTF-8 inside a string)."""


def load(text):
    """Parses JSON text into the mutable tree; None when it is not JSON."""
    try:
        return json.loads(
            text,
            object_pairs_hook=lambda pairs: Obj([list(pair) for pair in pairs]),
            parse_int=Num,
            parse_float=Num,
            parse_constant=Num,
        )
    except (ValueError, RecursionError):
        return None


class TooBig(Exception):
    """A generated document outgrew the size budget."""


MAX_DOCUMENT = 1 << 22


def _dump(value, out, pretty):
    # An explicit stack: generated documents nest deeper than Python's recursion limit.
    stack = [value]
    size = 0

    def emit(piece):
        nonlocal size
        size += len(piece)
        if size > MAX_DOCUMENT:
            raise TooBig()
        out.append(piece)

    while stack:
        item = stack.pop()
        if isinstance(item, Raw):
            emit(bytes(item))
        elif isinstance(item, Num):
            emit(item.encode("utf-8", "surrogatepass"))
        elif isinstance(item, str):
            emit(json.dumps(item, ensure_ascii=False).encode("utf-8", "surrogatepass"))
        elif item is None:
            emit(b"null")
        elif item is True:
            emit(b"true")
        elif item is False:
            emit(b"false")
        elif isinstance(item, (int, float)):
            emit(json.dumps(item).encode())
        elif isinstance(item, Obj):
            if len(item) > MAX_DOCUMENT // 4:
                raise TooBig()
            parts = [Raw(b"{")]
            for index, (key, member) in enumerate(item):
                if index:
                    parts.append(Raw(b"," + pretty))
                parts += [key if isinstance(key, Raw) else str(key), Raw(b":"), member]
            parts.append(Raw(b"}"))
            stack.extend(reversed(parts))
        elif isinstance(item, list):
            if len(item) > MAX_DOCUMENT // 2:
                raise TooBig()
            parts = [Raw(b"[")]
            for index, element in enumerate(item):
                if index:
                    parts.append(Raw(b"," + pretty))
                parts.append(element)
            parts.append(Raw(b"]"))
            stack.extend(reversed(parts))
        else:
            emit(json.dumps(str(item), ensure_ascii=False).encode("utf-8", "surrogatepass"))


def dump(value, rng=None):
    out = []
    pretty = b""
    if rng is not None and rng.random() < 0.05:
        pretty = rng.choice([b" ", b"\n  ", b"\t", b"\r\n"])
    _dump(value, out, pretty)
    data = b"".join(out)
    if rng is not None and rng.random() < 0.05:
        data = b"\xef\xbb\xbf" + data
    return data


NUMBER_TEXTS = [
    "0", "-0", "-0.0", "-0e0", "-0.000e+00", "0.0", "1", "-1", "255", "256", "257", "65535", "65536",
    "4294967295", "4294967296", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
    "-9223372036854775809", "18446744073709551615", "18446744073709551616", "123456789012345678901234567890",
    "1e308", "1.7976931348623157e308", "1.8e308", "1e309", "-1e309", "1e-400", "-1e-400", "5e-324",
    "2.2250738585072014e-308", "1e-7", "1e21", "1e22", "0.1", "-0.5", "3.0", "256.0", "255.5", "2.5e2",
    "1E2", "1e+2", "1e-2", "1e99999999999999999999", "1e-99999999999999999999", "0.30000000000000004",
    "100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
]

STRING_TEXTS = [
    "", " ", "0", "-0", "-0.0", "+1", "1.", ".5", "1e5", "1e999", "-1e999", "nan", "NaN", "-nan", "inf",
    "-inf", "Infinity", "1,5", "0x10", " 1", "1 ", "None", "null", "True", "1;2", ";", ";;a;;b;",
    "é", "\u00ff", "\u4e2d\u6587", "\U0001f600", "\ufeff", "\u0000", "a\u0000b", "\ud800", "\udfff",
    "\n", "\r\n", "\t", "\\", '"', "../x", "/abs", "C:\\x", "\\\\share\\x", "a/../b", "./a", "a//b",
    "Compensate for filament spillage during waiting temperature",
    "; FLUSH_START", "; FLUSH_END", "0.4", "0.6", "rib", "rectangle", "prusa3", "process",
]

RAW_STRINGS = [b'"\xff"', b'"\xc0\x80"', b'"\xed\xa0\x80"', b'"\xf4\x90\x80\x80"', b'"a\x80b"', b'"\xe2\x82"',
               b'"\\ud800"', b'"\\udc00\\ud800"', b'"\\u0000"', b'"\xef\xbb\xbf"']


class Mutator:
    """Mutates JSON trees, drawing names and values from what the seeds contain."""

    def __init__(self, seeds, extra_keys=(), extra_strings=()):
        self.keys = set(extra_keys)
        self.strings = set(extra_strings)
        for seed in seeds:
            self._harvest(seed)
        self.keys = sorted(self.keys)
        self.strings = sorted(self.strings)

    def _harvest(self, value):
        stack = [value]
        while stack:
            item = stack.pop()
            if isinstance(item, Obj):
                for key, member in item:
                    self.keys.add(key)
                    stack.append(member)
            elif isinstance(item, list):
                stack.extend(item)
            elif isinstance(item, str) and not isinstance(item, Num) and len(item) < 200:
                self.strings.add(item)

    # -- values ---------------------------------------------------------------------------

    def text(self, rng):
        roll = rng.random()
        if roll < 0.4 and self.strings:
            return rng.choice(self.strings)
        if roll < 0.7:
            return rng.choice(STRING_TEXTS)
        if roll < 0.8:
            return rng.choice(self.keys) if self.keys else "k"
        if roll < 0.9:
            piece = rng.choice(STRING_TEXTS + self.strings[:50]) or "x"
            return piece * max(1, rng.choice([2, 10, 1000, _LONG]) // len(piece))
        return "".join(chr(rng.choice([rng.randrange(32, 127), rng.randrange(0x80, 0x800),
                                       rng.randrange(0x800, 0xD800), rng.randrange(0x10000, 0x110000)]))
                       for _ in range(rng.randrange(1, 20)))

    def scalar(self, rng):
        roll = rng.random()
        if roll < 0.35:
            return Num(rng.choice(NUMBER_TEXTS))
        if roll < 0.75:
            return self.text(rng)
        if roll < 0.85:
            return rng.choice([True, False, None])
        if roll < 0.92:
            return Raw(rng.choice(RAW_STRINGS))
        return Num(str(rng.randrange(-3, 300)))

    def value(self, rng, depth=0):
        roll = rng.random()
        if depth > 3 or roll < 0.6:
            return self.scalar(rng)
        if roll < 0.8:
            return [self.value(rng, depth + 1) for _ in range(rng.randrange(0, 4))]
        return Obj([[rng.choice(self.keys) if self.keys else "k", self.value(rng, depth + 1)]
                    for _ in range(rng.randrange(0, 4))])

    def deep(self, rng):
        depth = rng.choice([100, 510, 511, 512, 513, 600, 5000, 100000])
        opener, closer = rng.choice([(b"[", b"]"), (b'{"a":', b"}"), (b'[{"a":', b"}]")])
        count = depth if opener != b'[{"a":' else depth // 2
        return Raw(opener * count + b"1" + closer * count)

    def big_array(self, rng):
        count = rng.choice([255, 256, 257, 1000, 100000])
        return [self.scalar(rng)] * count

    # -- tree edits -----------------------------------------------------------------------

    def _containers(self, tree):
        """Containers of the tree, found by a bounded walk (elements may be shared many times)."""
        found = []
        stack = [tree]
        visits = 0
        while stack and visits < 20000:
            visits += 1
            item = stack.pop()
            if isinstance(item, Obj):
                found.append(item)
                members = [member for _, member in item[:200]]
            elif isinstance(item, list):
                found.append(item)
                members = item[:200]
            else:
                continue
            stack.extend(member for member in members if isinstance(member, list))
        return found

    def mutate_tree(self, tree, rng):
        containers = self._containers(tree)
        if not containers or rng.random() < 0.03:
            return self.replacement(rng)
        target = rng.choice(containers)
        is_object = isinstance(target, Obj)
        op = rng.randrange(8)
        if op == 0 and target:  # replace a member's value
            index = rng.randrange(len(target))
            if is_object:
                target[index][1] = self.replacement(rng)
            else:
                target[index] = self.replacement(rng)
        elif op == 1:  # insert a member
            if is_object:
                target.insert(rng.randrange(len(target) + 1), [self._key(rng), self.replacement(rng)])
            else:
                target.insert(rng.randrange(len(target) + 1), self.replacement(rng))
        elif op == 2 and target:  # delete a member
            del target[rng.randrange(len(target))]
        elif op == 3 and target:  # repeat a member (a repeated key in an object)
            index = rng.randrange(len(target))
            item = target[index]
            target.insert(rng.randrange(len(target) + 1), list(item) if is_object else item)
        elif op == 4 and target and is_object:  # rename a key
            target[rng.randrange(len(target))][0] = self._key(rng)
        elif op == 5 and target:  # multiply an element
            index = rng.randrange(len(target))
            times = rng.choice([2, 255, 256, 257, 1000])
            if is_object:
                target.extend([[f"{target[index][0]}{i}", target[index][1]] for i in range(times)])
            else:
                target.extend([target[index]] * times)
        elif op == 6 and target:  # swap a scalar for its text / a text for a number
            index = rng.randrange(len(target))
            old = target[index][1] if is_object else target[index]
            new = str(old) if isinstance(old, Num) else (Num(old) if isinstance(old, str) and _is_number(old) else
                                                         self.replacement(rng))
            if is_object:
                target[index][1] = new
            else:
                target[index] = new
        elif target:  # wrap a member in a container
            index = rng.randrange(len(target))
            old = target[index][1] if is_object else target[index]
            new = rng.choice([[old], Obj([[self._key(rng), old]])])
            if is_object:
                target[index][1] = new
            else:
                target[index] = new
        return tree

    def _key(self, rng):
        roll = rng.random()
        if roll < 0.8 and self.keys:
            return rng.choice(self.keys)
        if roll < 0.9:
            return Raw(rng.choice(RAW_STRINGS))
        return self.text(rng)

    def replacement(self, rng):
        roll = rng.random()
        if roll < 0.04:
            return self.deep(rng)
        if roll < 0.08:
            return self.big_array(rng)
        return self.value(rng)

    def mutate_bytes(self, data, rng):
        """Byte-level damage: truncation, flips, splices of raw fragments."""
        if not data:
            return rng.choice(RAW_STRINGS)
        data = bytearray(data)
        op = rng.randrange(4)
        pos = rng.randrange(len(data) + 1)
        if op == 0:
            del data[pos:]
        elif op == 1 and pos < len(data):
            data[pos] = rng.randrange(256)
        elif op == 2:
            data[pos:pos] = rng.choice([b"\xff", b"\x00", b"-0", b",", b"]", b"}", b'"', b"\\", b"/*", b"\xef\xbb\xbf",
                                        b"1e999", b"\xed\xa0\x80"])
        else:
            end = min(len(data), pos + rng.randrange(1, 64))
            data[pos:pos] = data[pos:end]
        return bytes(data)

    def mutate_text(self, text, rng, rounds=None):
        """One mutated document from JSON bytes."""
        tree = load(text) if rng.random() < 0.97 else None
        if tree is None:
            if rng.random() < 0.5:
                return self.mutate_bytes(text, rng)
            tree = self.replacement(rng)
        for _ in range(rounds or rng.choice([1, 1, 2, 3, 5])):
            tree = self.mutate_tree(tree, rng)
        try:
            data = dump(tree, rng)
        except TooBig:
            return text
        if rng.random() < 0.03:
            data = self.mutate_bytes(data, rng)
        return data


def _is_number(text):
    try:
        float(text)
        return text.strip() == text and text != ""
    except ValueError:
        return False


def encode_arguments(arguments):
    """One fuzz input from a list of byte texts (None stays None)."""
    return json.dumps([None if a is None else a.decode("latin-1") for a in arguments]).encode()


def decode_arguments(data):
    try:
        items = json.loads(data)
    except (ValueError, UnicodeDecodeError):
        return None
    if not isinstance(items, list) or not all(item is None or isinstance(item, str) for item in items):
        return None
    return [None if item is None else item.encode("latin-1", "replace") for item in items]


def seeded_random(seed):
    return random.Random(seed)
