#!/usr/bin/python3
"""tervane-cluster against a real Dask cluster on loopback (a scheduler and two
worker processes started here): the merged outputs must be byte-identical to
those of tervane-scan over the same logs, whatever the pieces' cut points."""

import gzip
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

BIN = os.environ.get("TERVANE_BIN_DIR", os.path.join(os.path.dirname(__file__), "../../build/bin"))
SCAN = os.path.join(BIN, "tervane-scan")
CLUSTER = os.path.join(BIN, "tervane-cluster")
DASK_BIN = os.environ.get("TERVANE_DASK_BIN", "/usr/bin")

REQUESTS = ["/index.html", "/a/../b", "/q?union+select+1", "/cgi-bin/phf", "/img/logo.png",
            "/s?q=<script>", "/x?%n%n", "/about", "/api/v1/items?page=2"]


def clf(ip, request, status="200"):
    return f'{ip} - - [10/Oct/2026:13:55:36 -0700] "GET {request} HTTP/1.1" {status} 512'.encode()


def make_log(lines, seed):
    """Bytes of a log with every kind of line end, blank runs, and mixed-case
    host fields (one source, letter case ignored) spread through it."""
    out = bytearray()
    ends = [b"\r\n", b"\n", b"\r", b"\r\n\r\n  \t\r\n", b"\n\n\n"]
    for i in range(lines):
        n = (i * 7 + seed) % 97
        ip = f"10.{seed}.{n % 13}.{n % 7}"
        if i > 6 and n % 11 == 0:
            ip = "Crawler.Example" if n % 2 else "crawler.example"
        out += clf(ip, REQUESTS[n % len(REQUESTS)], "404" if n % 5 == 0 else "200")
        # The first lines stay plain: the format check samples the sixth physical line.
        out += ends[(i + seed) % len(ends)] if i > 6 else b"\r\n"
    return bytes(out)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class ClusterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="tervane-cluster-test-")
        port = free_port()
        cls.address = f"tcp://127.0.0.1:{port}"
        quiet = subprocess.DEVNULL
        cls.processes = [subprocess.Popen(
            [os.path.join(DASK_BIN, "dask-scheduler"), "--host", "127.0.0.1", "--port", str(port),
             "--no-dashboard"], stdout=quiet, stderr=quiet, start_new_session=True)]
        for i in range(2):
            cls.processes.append(subprocess.Popen(
                [os.path.join(DASK_BIN, "dask-worker"), cls.address, "--nthreads", "1", "--no-dashboard",
                 "--host", "127.0.0.1", "--local-directory", os.path.join(cls.dir, f"worker{i}")],
                stdout=quiet, stderr=quiet, start_new_session=True))
        deadline = time.time() + 60
        while True:  # the scheduler's port first: a client gives up only after its whole timeout
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.1)
        from distributed import Client
        with Client(cls.address, timeout="30s") as client:
            client.wait_for_workers(2, timeout=60)

    @classmethod
    def tearDownClass(cls):
        # Each was started in a process group of its own (a worker and its nanny): end the groups at once,
        # rather than wait for a graceful close.
        for process in cls.processes:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        opener = gzip.open if name.endswith(".gz") else open
        with opener(path, "wb") as f:
            f.write(data)
        return path

    def outputs(self, command, tag):
        """Exit status, standard output, results and sources files of a run."""
        results = os.path.join(self.dir, f"{tag}.results")
        sources = os.path.join(self.dir, f"{tag}.sources")
        for path in (results, sources):
            if os.path.exists(path):
                os.remove(path)
        status, out, err = run(command + ["--results", results, "--sources", sources])
        get = lambda path: read(path) if os.path.exists(path) else None
        return status, out, get(results), get(sources), err

    def cluster(self, logs, tag, *extra):
        return self.outputs([CLUSTER, "--scheduler", self.address, "--no-resolve", "--known", "-q", *extra, *logs],
                            tag)

    def scan(self, logs, tag, *extra):
        logs = [logs] if isinstance(logs, str) else logs
        return self.outputs([SCAN, "--no-resolve", "--known", "-q", *extra, *logs], tag)

    def assertSameAsOneScan(self, log, *cluster_options, both=(), json=True):
        for extra in ([*both], ["--json", *both])[: 2 if json else 1]:
            got = self.cluster([log], "cluster", *cluster_options, *extra)
            want = self.scan(log, "scan", *extra)
            self.assertEqual(got[:4], want[:4], f"{cluster_options} {extra}: {got[4]}")
            self.assertEqual(got[0], 1)

    def test_plain_log_cut_at_awkward_places(self):
        data = bytearray(make_log(160, 1))
        long_line = clf("10.9.9.9", "/" + "A" * 3000) + b"\r\n"  # over-long request, longer than a piece
        data[5000:5000] = long_line
        log = self.write("plain.log", bytes(data))
        # A piece size whose exact cuts fall on a CR LF pair, inside a blank run and inside the long line.
        def awkward(size):
            cuts = range(size, len(data), size)
            return (any(data[c - 1:c + 1] == b"\r\n" for c in cuts)
                    and any(data[c - 2:c + 2] in (b"\n  \t", b"\r\n  ", b"\n\n\n", b"  \t\r") for c in cuts)
                    and sum(5000 + 10 < c < 5000 + len(long_line) - 10 for c in cuts) >= 2)
        size = next(s for s in range(700, 1500) if awkward(s))
        self.assertSameAsOneScan(log, "--piece-size", str(size), "--exact-cuts")
        self.assertSameAsOneScan(log, "--piece-size", "2K", json=False)  # cuts moved after a line end
        self.assertSameAsOneScan(log, "--piece-size", str(size), "--exact-cuts", both=["--max-line", "700"],
                                 json=False)

    def test_ctrl_z_bytes_in_the_pieces(self):
        data = make_log(120, 2)
        log = self.write("ctrlz.log", data[:4000] + b"\x1a" + data[4000:])
        self.assertSameAsOneScan(log, "--piece-size", "700", "--exact-cuts")

    def test_gz_log(self):
        self.assertSameAsOneScan(self.write("one.log.gz", make_log(150, 3)))

    def test_local_cluster_without_a_scheduler(self):
        log = self.write("local.log", make_log(200, 9))
        got = self.outputs([CLUSTER, "--workers", "2", "--no-resolve", "--known", "-q", "--piece-size", "4K", log],
                           "local")
        self.assertEqual(got[:4], self.scan(log, "scan")[:4], got[4])

    def test_mixed_folder_is_one_scan_of_its_logs(self):
        # A rotated set (oldest first), a .gz log, a log without a line end at its end.
        for name, data in [("mixed/access.log", make_log(200, 4)), ("mixed/access.log.1", make_log(90, 5)),
                           ("mixed/other.log.gz", make_log(90, 6)), ("mixed/z.log", make_log(60, 7)[:-2])]:
            self.write(name, data)
        folder = os.path.join(self.dir, "mixed")
        for extra in ([], ["--json"]):
            got = self.cluster([folder], "cluster", "--piece-size", "1500", "--exact-cuts", *extra)
            want = self.scan(folder, "scan", *extra)
            self.assertEqual(got[:4], want[:4], f"{extra}: {got[4]}")
            self.assertEqual(got[0], 1)

    def test_format_error_fails_the_run_and_writes_nothing(self):
        log = self.write("bad.log", b"".join(b"not-an-address " + clf("1.2.3.4", "/a/../b") + b"\n"
                                             for _ in range(40)))
        status, out, results, sources, err = self.cluster([log], "bad", "--piece-size", "500", "--format",
                                                          "Common Log Format")
        self.assertEqual((status, out, results, sources), (2, b"", None, None))
        self.assertIn("Error: Incorrect Log File Format.", err)

        # Among several logs it is left out, as a scan of them all leaves it out.
        good = self.write("good.log", make_log(100, 10))
        got = self.cluster([good, log], "cluster", "--piece-size", "500", "--format", "Common Log Format")
        want = self.scan([good, log], "scan", "--format", "Common Log Format")
        self.assertEqual(got[:4], want[:4], got[4])
        self.assertEqual(got[0], 2)

    def program_folder(self, name, script):
        """A program folder whose tervane-scan is a wrapper script around the real one."""
        folder = os.path.join(self.dir, name)
        os.makedirs(folder, exist_ok=True)
        wrapper = os.path.join(folder, "tervane-scan")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\n" + script + f'\nexec "{os.path.realpath(SCAN)}" "$@"\n')
        os.chmod(wrapper, 0o755)
        return folder

    def test_a_lost_worker_is_retried(self):
        log = self.write("lost.log", make_log(300, 7))
        mark = os.path.join(self.dir, "killed-once")
        # The first piece to run kills the worker process that runs it.
        folder = self.program_folder(
            "killer", f'if mkdir "{mark}" 2>/dev/null; then echo $PPID > "{mark}/pid"; kill -9 $PPID; exit 9; fi')
        got = self.cluster([log], "lost", "--piece-size", "3000", "--program-dir", folder)
        with open(os.path.join(mark, "pid")) as f:
            worker = int(f.read())
        with self.assertRaises(ProcessLookupError):  # the worker process is gone
            os.kill(worker, 0)
        self.assertEqual(got[:4], self.scan(log, "scan")[:4], got[4])

    def test_a_piece_that_fails_twice_fails_the_run(self):
        log = self.write("failing.log", make_log(300, 8))
        folder = self.program_folder(
            "failing", 'for a; do [ "$a" = "2000:4000" ] && { echo "disk on fire" >&2; exit 3; }; done')
        status, out, results, sources, err = self.cluster([log], "failing", "--piece-size", "2000",
                                                          "--exact-cuts", "--program-dir", folder)
        self.assertEqual((status, out, results, sources), (2, b"", None, None))
        self.assertIn(f"{log} bytes 2000:4000: the piece failed twice: disk on fire", err)


if __name__ == "__main__":
    unittest.main(verbosity=2)
