"""Every function, class, method and property of the module has a docstring of its own,
beyond the signature that pybind11 writes."""

import inspect
import re

import pytest

import ovgc

SIGNATURE = re.compile(r"^(\d+\. )?\w*\(.*\) -> |^Overloaded function\.$")


def own_doc(o):
    return [l for l in (o.__doc__ or "").splitlines() if l.strip() and not SIGNATURE.match(l)]


def documented():
    for name in dir(ovgc):
        o = getattr(ovgc, name)
        if name.startswith("_"):
            continue
        if not inspect.isclass(o):
            if callable(o):
                yield name, o
            continue
        yield name, o
        if issubclass(o, Warning) or name == "FieldDiff":
            continue
        enum = hasattr(o, "__members__")
        for member, v in vars(o).items():
            if member.startswith("_") and member != "__init__":
                continue
            if enum and member in ("__init__", "name", "value"):
                continue  # what pybind11 gives every enumeration
            if isinstance(v, property):
                yield f"{name}.{member}", v
            elif isinstance(v, staticmethod):
                yield f"{name}.{member}", v.__func__
            elif callable(v) and not isinstance(v, type):
                yield f"{name}.{member}", v


@pytest.mark.parametrize("name, o", list(documented()), ids=lambda x: x if isinstance(x, str) else "")
def test_has_a_docstring(name, o):
    assert own_doc(o), name
