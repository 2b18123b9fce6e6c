"""The audit's two steps in the module, and on Dask: a local cluster of worker processes
gives the report of ovgc audit --json, byte for byte."""

import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import ovgc

if not hasattr(ovgc, "audit_read"):
    pytest.skip("the module was built without the audit library", allow_module_level=True)

PYTHON = pathlib.Path(__file__).resolve().parents[1]


@pytest.fixture
def tree(tmp_path, data):
    """A copy of the audit's planted tree, with a link back to its top."""
    copy = tmp_path / "tree"
    shutil.copytree(data / "audit", copy)
    (copy / "models" / "loop").symlink_to("..")
    return copy


def program_report(tree, out):
    tool = pathlib.Path(os.environ["OVGC_BUILD_DIR"]) / "tools" / "ovgc" / "ovgc"
    subprocess.run([str(tool), "audit", "--quiet", "--json", str(out), str(tree)], check=True,
                   stdout=subprocess.DEVNULL)
    return out.read_bytes()


def test_steps_give_the_programs_report(tree, tmp_path):
    records = [ovgc.audit_read(path) for path in reversed(ovgc.audit_walk([str(tree)]))]
    assert ovgc.audit_merge(records).encode() == program_report(tree, tmp_path / "program.json")
    with pytest.raises(ValueError):
        ovgc.audit_merge(["{}"])


def test_dask_cluster_gives_the_programs_report(tree, tmp_path):
    distributed = pytest.importorskip("distributed")
    pytest.importorskip("dask.bag")
    # The workers, other processes, import this directory's script and the module.
    os.environ["PYTHONPATH"] = os.pathsep.join([str(PYTHON)] + sys.path)
    sys.path.insert(0, str(PYTHON))
    import ovgc_dask

    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        report = ovgc_dask.audit([str(tree)], client)
        assert len(client.scheduler_info()["workers"]) == 3
    assert report.encode() == program_report(tree, tmp_path / "program.json")
