"""The wheel carries every library the extension needs beyond the C and C++ runtime."""
import base64
import hashlib
import io
import os
import subprocess
import sys
import zipfile
from pathlib import Path, PurePosixPath

import pytest
from elftools.elf.dynamic import DynamicSection
from elftools.elf.elffile import ELFFile

import zorvik_metadata as zm

# The README's repair command names the same platform.
PLATFORM = "manylinux_2_34_x86_64"
LIBS = "zorvik_metadata.libs"
RUNTIME = {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1", "ld-linux-x86-64.so.2",
           "libpthread.so.0", "libdl.so.2"}


def dynamic_entries(data):
    """(NEEDED names, RUNPATH or RPATH) of an ELF shared object."""
    elf = ELFFile(io.BytesIO(data))
    section = next(s for s in elf.iter_sections() if isinstance(s, DynamicSection))
    needed = [tag.needed for tag in section.iter_tags("DT_NEEDED")]
    paths = [tag.runpath for tag in section.iter_tags("DT_RUNPATH")] + \
        [tag.rpath for tag in section.iter_tags("DT_RPATH")]
    return needed, paths


def record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def plain_wheel(extension, folder):
    """The built extension alone in a wheel shaped as the project's build writes it."""
    info = "zorvik_metadata-0.1.1.dist-info"
    members = {
        extension.name: extension.read_bytes(),
        f"{info}/METADATA": b"Metadata-Version: 2.4\nName: zorvik_metadata\nVersion: 0.1.1\n",
        f"{info}/WHEEL": b"Wheel-Version: 1.0\nGenerator: tests\nRoot-Is-Purelib: false\n"
                         b"Tag: cp313-cp313-linux_x86_64\n",
    }
    record = [record_line(name, data) for name, data in members.items()] + [f"{info}/RECORD,,"]
    path = folder / "zorvik_metadata-0.1.1-cp313-cp313-linux_x86_64.whl"
    with zipfile.ZipFile(path, "w") as wheel:
        for name, data in members.items():
            wheel.writestr(name, data)
        wheel.writestr(f"{info}/RECORD", "\n".join(record) + "\n")
    return path


@pytest.fixture(scope="module")
def repaired(tmp_path_factory):
    folder = tmp_path_factory.mktemp("wheel")
    source = plain_wheel(Path(zm.__file__), folder)
    tools = Path(sys.executable).parent
    env = {**os.environ, "PATH": f"{tools}{os.pathsep}{os.environ.get('PATH', '')}"}
    run = subprocess.run([str(tools / "auditwheel"), "repair", "--plat", PLATFORM, "-w", str(folder / "out"),
                          str(source)], env=env, capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    (path,) = (folder / "out").iterdir()
    with zipfile.ZipFile(path) as wheel:
        return path.name, {name: wheel.read(name) for name in wheel.namelist() if not name.endswith("/")}


def test_the_repaired_wheel_is_tagged_for_the_platform(repaired):
    name, _ = repaired
    assert name == f"zorvik_metadata-0.1.1-cp313-cp313-{PLATFORM}.whl"


def test_every_library_outside_the_runtime_is_carried_in_the_wheel(repaired):
    _, members = repaired
    extension = Path(zm.__file__).name
    carried = {PurePosixPath(name).name for name in members if name.startswith(LIBS + "/")}
    needed, paths = dynamic_entries(members[extension])
    assert paths == ["$ORIGIN/" + LIBS]
    assert set(needed) - RUNTIME <= carried
    for library in carried:
        needed, _ = dynamic_entries(members[f"{LIBS}/{library}"])
        assert set(needed) - RUNTIME <= carried, library
