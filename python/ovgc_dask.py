"""The audit of ovgc on Dask: ovgc_dask.py [--scheduler ADDRESS] [--json OUT] PATH...

The module's two steps of the audit spread over a cluster: the files under the paths, found
on the client, are read each by ovgc.audit_read on a worker (a dask.bag of the paths, one a
partition), and the records merged by ovgc.audit_merge on one worker, into the same report,
byte for byte, as ``ovgc audit --json`` gives. With --scheduler, on that cluster (its workers
need the module and the files under the same paths); without, on a local cluster of the
machine's cores. docs/audit.md says how to set a cluster up."""

import argparse
import functools
import os
import sys

import ovgc


def read(path, import_seconds=0.0, mtl_colors="linear"):
    """The first step on a worker: the record of one file, as JSON text."""
    return ovgc.audit_read(path, import_seconds=import_seconds, mtl_colors=mtl_colors)


def merge(parts, **options):
    """The second step on a worker: every partition's records merged into the report."""
    return ovgc.audit_merge([record for part in parts for record in part], **options)


def audit(paths, client, near=2.0, relative=0.02, by_name=False, import_seconds=0.0,
          mtl_colors="linear"):
    """The report of the files under `paths`, as JSON text, computed on `client`'s cluster."""
    import dask.bag

    options = {"near": near, "relative": relative, "by_name": by_name, "mtl_colors": mtl_colors}
    files = ovgc.audit_walk(list(paths))
    if not files:
        return ovgc.audit_merge([], **options)
    bag = dask.bag.from_sequence(files, npartitions=len(files))
    records = bag.map(read, import_seconds=import_seconds, mtl_colors=mtl_colors)
    # One aggregation over every partition: the merge is not associative on its own output.
    report = records.reduction(list, functools.partial(merge, **options),
                               split_every=len(files) + 1)
    return client.compute(report).result()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("paths", nargs="+", metavar="PATH")
    parser.add_argument("--scheduler", help="the address of a Dask scheduler, tcp://HOST:8786")
    parser.add_argument("--json", help="where the report goes (standard output by default)")
    parser.add_argument("--near", type=float, default=2.0)
    parser.add_argument("--relative", type=float, default=0.02)
    parser.add_argument("--by-name", action="store_true")
    parser.add_argument("--import-seconds", type=float, default=0.0)
    parser.add_argument("--mtl-colors", choices=("linear", "srgb"), default="linear")
    args = parser.parse_args(argv)
    import distributed

    with (distributed.Client(args.scheduler) if args.scheduler else
          distributed.Client(distributed.LocalCluster(threads_per_worker=1))) as client:
        report = audit(args.paths, client, args.near, args.relative, args.by_name,
                       args.import_seconds, args.mtl_colors)
    if args.json:
        with open(args.json + ".part", "w", encoding="utf-8", newline="") as out:
            out.write(report)
        os.replace(args.json + ".part", args.json)
    else:
        sys.stdout.write(report)


if __name__ == "__main__":
    main()
