"""The stub stubs/zorvik_metadata.pyi says what the built module offers: every name, and every
function's overloads in the module's order with the module's own signatures."""
import ast
import re
from pathlib import Path

import pytest

import zorvik_metadata as zm

STUB = Path(__file__).resolve().parents[2] / "stubs" / "zorvik_metadata.pyi"
TREE = ast.parse(STUB.read_text(encoding="utf-8"))

# Set by the import machinery, not by the module body.
IMPORT_ATTRIBUTES = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__", "__builtins__"}
# The stub is more precise than the module's own signatures, which name a bare dict.
REFINEMENTS = {"dict[str, Any]": "dict"}


def rendered(function):
    """The signature of one stub definition, written as the module writes its own."""
    arguments = function.args
    defaults = [None] * (len(arguments.args) - len(arguments.defaults)) + arguments.defaults
    parts = []
    for argument, default in zip(arguments.args, defaults):
        text = f"{argument.arg}: {ast.unparse(argument.annotation)}"
        parts.append(text if default is None else f"{text} = {ast.unparse(default)}")
    text = f"({', '.join(parts)}) -> {ast.unparse(function.returns)}"
    for precise, plain in REFINEMENTS.items():
        text = text.replace(precise, plain)
    return text


def stub_overloads():
    """Function name -> rendered signatures of its stub definitions, in stub order."""
    found = {}
    for node in TREE.body:
        if isinstance(node, ast.FunctionDef):
            found.setdefault(node.name, []).append(rendered(node))
    return found


def module_overloads(name):
    """The signatures the module's docstring gives for one function, in overload order."""
    return re.findall(rf"^(?:\d+\. )?{name}(\(.*\) -> .+)$", getattr(zm, name).__doc__, re.M)


STUB_FUNCTIONS = stub_overloads()
MODULE_FUNCTIONS = [name for name, value in vars(zm).items() if callable(value) and not isinstance(value, type)]


def test_names_are_the_modules():
    assigned = [node.target.id for node in TREE.body if isinstance(node, ast.AnnAssign)]
    classes = [node.name for node in TREE.body if isinstance(node, ast.ClassDef)]
    assert sorted(assigned + classes + list(STUB_FUNCTIONS)) == sorted(set(vars(zm)) - IMPORT_ATTRIBUTES)
    assert list(STUB_FUNCTIONS) == MODULE_FUNCTIONS


@pytest.mark.parametrize("name", MODULE_FUNCTIONS)
def test_signatures_are_the_modules(name):
    overloads = [node for node in TREE.body if isinstance(node, ast.FunctionDef) and node.name == name]
    # A function registered more than once is declared with typing.overload, once per registration.
    decorated = [[ast.unparse(decorator) for decorator in node.decorator_list] for node in overloads]
    assert decorated == ([["overload"]] * len(overloads) if len(overloads) > 1 else [[]])
    assert STUB_FUNCTIONS[name] == module_overloads(name)


def test_attribute_and_error_types():
    for node in TREE.body:
        if isinstance(node, ast.AnnAssign):
            assert type(getattr(zm, node.target.id)).__name__ == ast.unparse(node.annotation), node.target.id
    [error] = [node for node in TREE.body if isinstance(node, ast.ClassDef)]
    assert (error.name, [ast.unparse(base) for base in error.bases]) == ("ProjectValidationError", ["ValueError"])
    assert zm.ProjectValidationError.__bases__ == (ValueError,)
    assert [ast.unparse(member) for member in error.body] == ["detail: dict[str, Any]"]
