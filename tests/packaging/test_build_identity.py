"""How a build names its version and source revision: from a checkout, a source package, or neither."""
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
CMAKE = Path(sys.executable).parent / "cmake"
REVISION = "0123456789abcdef0123456789abcdef01234567"
REFUSAL = (
    "cannot determine the source revision: {tree} is neither a git checkout nor a source package; "
    "build from a git clone, or from a source package made in one with 'python -m build --sdist'"
)


def configure_identity(tree, tmp_path):
    """Runs CMake on the tree as a source package build does, which stops once the identity is known."""
    shutil.copy(ROOT / "CMakeLists.txt", tree)
    shutil.copytree(ROOT / "cmake", tree / "cmake")
    run = subprocess.run(
        [str(CMAKE), "-S", str(tree), "-B", str(tmp_path / "build"), "-DSKBUILD_STATE=sdist"],
        capture_output=True, text=True, timeout=120)
    return run.returncode, run.stdout, " ".join(run.stderr.split())


def write_tree(tmp_path, version_line='version = "0.1.1"', revision=None):
    tree = tmp_path / "tree"
    tree.mkdir()
    (tree / "pyproject.toml").write_text(f'[project]\nname = "zorvik_metadata"\n{version_line}\n')
    if revision is not None:
        (tree / "source_revision.txt").write_text(revision)
    return tree


def test_a_source_package_builds_the_revision_it_carries(tmp_path):
    tree = write_tree(tmp_path, revision=REVISION + "\n")
    code, out, err = configure_identity(tree, tmp_path)
    assert code == 0, err
    assert f"-- zorvik_metadata 0.1.1, source revision {REVISION}\n" in out


def test_a_checkout_writes_its_head_into_the_source_package(tmp_path):
    git = shutil.which("git")
    if git is None:
        pytest.skip("git is not available")
    tree = write_tree(tmp_path, version_line='version = "2.0.3"')
    for command in (["init", "-q"], ["add", "pyproject.toml"],
                    ["-c", "user.name=t", "-c", "user.email=t@t", "commit", "-q", "-m", "first"]):
        subprocess.run([git, *command], cwd=tree, check=True)
    head = subprocess.run([git, "rev-parse", "HEAD"], cwd=tree, capture_output=True, text=True).stdout.strip()
    (tree / "source_revision.txt").write_text(REVISION)
    code, out, err = configure_identity(tree, tmp_path)
    assert code == 0, err
    assert f"-- zorvik_metadata 2.0.3, source revision {head}\n" in out
    assert (tree / "source_revision.txt").read_text() == head + "\n"


@pytest.mark.parametrize("version_line, revision, message", [
    ('version = "0.1.1"', None, REFUSAL),
    ('version = "0.1.1"', "", "source revision '' is not 40 hexadecimal digits"),
    ('version = "0.1.1"', REVISION[:39], f"source revision '{REVISION[:39]}' is not 40 hexadecimal digits"),
    ('version = "0.1.1"', REVISION + "0", f"source revision '{REVISION}0' is not 40 hexadecimal digits"),
    ('version = "0.1.1"', REVISION.upper(), f"source revision '{REVISION.upper()}' is not 40 hexadecimal digits"),
    ('dynamic = ["version"]', REVISION,
     "pyproject.toml does not give the project version as one 'version = \"...\"' line"),
])
def test_refuses_a_tree_without_a_usable_identity(tmp_path, version_line, revision, message):
    tree = write_tree(tmp_path, version_line=version_line, revision=revision)
    code, out, err = configure_identity(tree, tmp_path)
    assert code != 0
    assert "CMake Error at cmake/build_identity.cmake" in err
    assert message.format(tree=tree) in err
