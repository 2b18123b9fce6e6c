"""What the tests of the Python module share: where the test data are, and a fixture that
turns every warning of the module into a record."""

import os
import pathlib
import warnings

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = pathlib.Path(os.environ.get("OVGC_TEST_DATA", ROOT / "tests" / "data"))


@pytest.fixture
def data():
    return DATA


@pytest.fixture
def caught():
    """The warnings raised in the block, every one recorded."""
    with warnings.catch_warnings(record=True) as records:
        warnings.simplefilter("always")
        yield records
