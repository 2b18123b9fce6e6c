"""The stubs beside the module name what it exports: every name, every member of each class
and the parameters of every function and method, overloads included."""

import ast
import inspect
import pathlib
import re

import pytest

import ovgc

STUBS = pathlib.Path(ovgc.__file__).with_name("ovgc.pyi")
TREE = ast.parse(STUBS.read_text())
WARNINGS = (ovgc.CheckFailed, ovgc.Diagnostic)


def stub_names(body):
    """The names a stub body declares: functions, classes and annotated names (plain
    assignments are the stubs' own type aliases)."""
    names = {}
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.setdefault(node.name, []).append(node)
        elif isinstance(node, ast.AnnAssign):
            names.setdefault(node.target.id, []).append(node)
    return names


MODULE = stub_names(TREE.body)


def public(names):
    return {n for n in names if not n.startswith("_")}


def test_every_exported_name_has_a_stub_and_no_more():
    assert public(MODULE) == public(dir(ovgc)) - {"annotations"}


CLASSES = [n for n, nodes in MODULE.items() if isinstance(nodes[0], ast.ClassDef)]


@pytest.mark.parametrize("name", CLASSES)
def test_every_member_of_each_class(name):
    cls = getattr(ovgc, name)
    if issubclass(cls, WARNINGS):
        return  # its attributes are set on each warning
    declared = public(stub_names(MODULE[name][0].body))
    assert declared == public(vars(cls))


def runtime_signatures(function):
    """The parameter names of each overload, as pybind11 writes them into the docstring."""
    doc = function.__doc__ or ""
    found = []
    for line in doc.splitlines():
        m = re.match(r"^(?:\d+\. )?%s\((.*)\) -> " % re.escape(function.__name__), line)
        if m:
            found.append(parameters(m.group(1)))
    return found


def parameters(text):
    """The names in a written parameter list, `**` for keyword arguments, without self."""
    names, depth, current = [], 0, ""
    for ch in text + ",":
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        if ch == "," and depth == 0:
            if current.strip():
                names.append(current.strip())
            current = ""
        else:
            current += ch
    out = []
    for p in names:
        name = re.match(r"^(\**\w+)", p).group(1)
        out.append("**" if name.startswith("**") else name)
    return [n for n in out if n != "self"]


def stub_signatures(nodes):
    out = []
    for node in nodes:
        a = node.args
        names = [x.arg for x in a.posonlyargs + a.args + a.kwonlyargs if x.arg != "self"]
        if a.vararg:
            names.append("*" + a.vararg.arg)
        if a.kwarg:
            names.append("**")
        out.append(names)
    return out


def functions():
    for name, nodes in MODULE.items():
        if isinstance(nodes[0], ast.FunctionDef):
            yield name, getattr(ovgc, name), nodes
        elif isinstance(nodes[0], ast.ClassDef) and not issubclass(getattr(ovgc, name), WARNINGS):
            cls = getattr(ovgc, name)
            members = stub_names(nodes[0].body)
            for member, defs in members.items():
                defs = [d for d in defs if isinstance(d, ast.FunctionDef) and not d.decorator_list
                        or isinstance(d, ast.FunctionDef) and any(
                            getattr(x, "id", "") in ("overload", "staticmethod") for x in d.decorator_list)]
                if defs and (member == "__init__" or not member.startswith("_")):
                    yield f"{name}.{member}", inspect.getattr_static(cls, member), defs


@pytest.mark.parametrize("name, function, nodes", list(functions()), ids=lambda x: x if isinstance(x, str) else "")
def test_parameters_of_every_function(name, function, nodes):
    if isinstance(function, staticmethod):
        function = function.__func__
    if name.endswith("__exit__"):
        return  # the stubs take *args
    assert runtime_signatures(function) == stub_signatures(nodes)
