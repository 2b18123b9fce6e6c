"""The module loaded into a fresh interpreter as Python loads it, with dlopen, also where
threads already run: the block cache's thread-local storage must allow it."""

import os
import shutil
import subprocess
import sys

import pytest

import ovgc

SCRIPT = """
import threading
ready, go, results = threading.Barrier(5), threading.Event(), []

def work():
    ready.wait()
    go.wait()
    import ovgc
    for _ in range(20000):
        c = ovgc.RGBColor(0.25, 0.5, 0.75, "sea").as_hls()
    results.append(repr(c))

threads = [threading.Thread(target=work) for _ in range(4)]
for t in threads:
    t.start()
ready.wait()  # the threads run before the module is loaded
import numpy  # and another extension's libraries are in place
import ovgc
go.set()
for t in threads:
    t.join()
print(ovgc.__version__, *sorted(set(results)))
"""


def test_import_in_a_fresh_interpreter_with_threads_running():
    run = subprocess.run([sys.executable, "-c", SCRIPT], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split(maxsplit=1) == [ovgc.__version__, "HLSColor(210.0, 0.5, 0.5, name='sea')\n"]
    assert run.stderr == ""


def test_version_is_the_librarys():
    assert ovgc.__version__.count(".") == 2


@pytest.mark.skipif(shutil.which("readelf") is None, reason="needs readelf")
def test_no_library_of_the_module_needs_static_tls():
    libraries = []
    with open("/proc/self/maps") as maps:
        for line in maps:
            path = line.split()[-1]
            name = os.path.basename(path)
            if name.startswith(("libov", "ovgc.")) and path not in libraries:
                libraries.append(path)
    assert any(os.path.basename(p).startswith("libovgc.so") for p in libraries)
    for path in libraries:
        dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True).stdout
        assert "STATIC_TLS" not in dynamic, path
