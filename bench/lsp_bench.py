#!/usr/bin/env python3
"""Measures karvelo-lsp on the benchmark's code workload (about 27,000 lines
that assemble to about 58 KB), as an editor would use it.

The server is started with the workload's source open, as one document. Then
100 edits go to it one at a time, each a small change somewhere in the file
(a digit of an operand, a character of a comment), and each edit's latency
is the time from the client's sending of the change to its receipt of the
diagnostics published for that version. After the edits, inlay hints are
asked for a screen of 60 lines at 20 places in the file. The peak resident
memory is the server's own high-water mark (VmHWM) at the end.

    python3 bench/lsp_bench.py                    # build/bin/karvelo-lsp
    python3 bench/lsp_bench.py --bin build-lsp/bin --edits 100 --json out.json

The exit status is 1 when the server fails or misses a goal with --check.
"""

import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

GOALS = {"publish_p95_ms": 20.0, "inlay_median_ms": 10.0, "peak_rss_mb": 20.0}


class Client:
    """A minimal client: framed JSON over the server's pipes, a reader thread
    that hands every message to whoever waits for it."""

    def __init__(self, argv, cwd):
        self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.lock = threading.Condition()
        self.messages = []
        self.next_id = 1
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        out = self.proc.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    with self.lock:
                        self.messages.append(None)
                        self.lock.notify_all()
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value)
            body = out.read(length)
            message = json.loads(body)
            stamp = time.perf_counter()
            with self.lock:
                self.messages.append((stamp, message))
                self.lock.notify_all()

    def send(self, message):
        body = json.dumps(message).encode()
        self.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.proc.stdin.flush()
        return time.perf_counter()

    def wait_for(self, predicate, timeout=60):
        deadline = time.time() + timeout
        with self.lock:
            while True:
                for i, item in enumerate(self.messages):
                    if item is None:
                        raise RuntimeError("the server ended")
                    if predicate(item[1]):
                        del self.messages[i]
                        return item
                left = deadline - time.time()
                if left <= 0:
                    raise TimeoutError("no answer from the server")
                self.lock.wait(left)

    def request(self, method, params):
        rid = self.next_id
        self.next_id += 1
        sent = self.send({"jsonrpc": "2.0", "id": rid, "method": method, "params": params})
        stamp, message = self.wait_for(lambda m: m.get("id") == rid and "method" not in m)
        if "error" in message:
            raise RuntimeError("%s: %s" % (method, message["error"]))
        return stamp - sent, message["result"]

    def notify(self, method, params):
        return self.send({"jsonrpc": "2.0", "method": method, "params": params})


def peak_rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def percentile(values, p):
    ordered = sorted(values)
    k = max(0, min(len(ordered) - 1, int(round(p / 100.0 * len(ordered) + 0.5)) - 1))
    return ordered[k]


def make_edit(rng, lines):
    """One small edit: a hex digit of an operand changed, or a character put
    into or taken out of a comment. Returns (line, start, end, text)."""
    while True:
        n = rng.randrange(len(lines))
        line = lines[n]
        hash_pos = line.find("#$")
        if hash_pos >= 0 and hash_pos + 2 < len(line) and line[hash_pos + 2] in "0123456789ABCDEF":
            column = hash_pos + 2
            digit = rng.choice([d for d in "0123456789ABCDEF" if d != line[column]])
            lines[n] = line[:column] + digit + line[column + 1:]
            return n, column, column + 1, digit
        semicolon = line.find(";")
        if semicolon >= 0:
            column = len(line)
            if line.endswith("x"):
                lines[n] = line[:-1]
                return n, column - 1, column, ""
            lines[n] = line + "x"
            return n, column, column, "x"


def main(argv):
    ap = argparse.ArgumentParser(description="Measures karvelo-lsp on the code workload.")
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"), help="folder of karvelo-lsp")
    ap.add_argument("--edits", type=int, default=100)
    ap.add_argument("--screens", type=int, default=20, help="inlay hint requests of 60 lines")
    ap.add_argument("--json", help="write the results to this file")
    ap.add_argument("--check", action="store_true", help="exit 1 when a goal is missed")
    args = ap.parse_args(argv)

    server = os.path.abspath(os.path.join(args.bin, "karvelo-lsp"))
    work = tempfile.mkdtemp(prefix="karvelo-lsp-bench-")
    subprocess.run([sys.executable, os.path.join(HERE, "workloads.py"), "--out", work, "--workload", "code"],
                   check=True, stdout=subprocess.DEVNULL)
    folder = os.path.join(work, "code")
    path = os.path.join(folder, "karvelo.asm")
    with open(path, "rb") as f:
        text = f.read().decode("cp437")
    lines = text.split("\n")
    uri = "file://" + path

    client = Client([server], folder)
    client.request("initialize", {"processId": os.getpid(), "rootUri": "file://" + folder, "capabilities": {}})
    client.notify("initialized", {})
    client.notify("textDocument/didOpen",
                  {"textDocument": {"uri": uri, "languageId": "karvelo", "version": 1, "text": text}})
    client.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                    and m["params"].get("version") == 1)

    rng = random.Random(6502)
    latencies = []
    for i in range(args.edits):
        version = i + 2
        n, start, end, new = make_edit(rng, lines)
        sent = client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": version},
            "contentChanges": [{"range": {"start": {"line": n, "character": start},
                                          "end": {"line": n, "character": end}}, "text": new}]})
        stamp, _ = client.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                                   and m["params"].get("version") == version)
        latencies.append((stamp - sent) * 1000.0)

    inlay = []
    hint_counts = []
    for _ in range(args.screens):
        first = rng.randrange(max(1, len(lines) - 60))
        took, hints = client.request("textDocument/inlayHint", {
            "textDocument": {"uri": uri},
            "range": {"start": {"line": first, "character": 0}, "end": {"line": first + 60, "character": 0}}})
        inlay.append(took * 1000.0)
        hint_counts.append(len(hints or []))

    rss = peak_rss_mb(client.proc.pid)
    client.request("shutdown", None)
    client.notify("exit", None)
    status = client.proc.wait(timeout=30)

    results = {
        "lines": len(lines),
        "edits": len(latencies),
        "publish_median_ms": statistics.median(latencies),
        "publish_p95_ms": percentile(latencies, 95),
        "publish_max_ms": max(latencies),
        "inlay_median_ms": statistics.median(inlay),
        "inlay_max_ms": max(inlay),
        "inlay_hints_per_screen": statistics.median(hint_counts),
        "peak_rss_mb": rss,
        "exit_status": status,
    }
    print("karvelo-lsp on the code workload (%d lines), %d edits" % (results["lines"], results["edits"]))
    print("%-34s %10s %10s" % ("measure", "value", "goal"))
    rows = [
        ("publish after an edit, median (ms)", results["publish_median_ms"], None),
        ("publish after an edit, p95 (ms)", results["publish_p95_ms"], GOALS["publish_p95_ms"]),
        ("publish after an edit, max (ms)", results["publish_max_ms"], None),
        ("inlay hints for 60 lines, median (ms)", results["inlay_median_ms"], GOALS["inlay_median_ms"]),
        ("inlay hints for 60 lines, max (ms)", results["inlay_max_ms"], None),
        ("inlay hints per screen", results["inlay_hints_per_screen"], None),
        ("peak resident memory (MB)", results["peak_rss_mb"], GOALS["peak_rss_mb"]),
    ]
    missed = False
    for name, value, goal in rows:
        mark = ""
        if goal is not None:
            mark = "%10.1f" % goal
            if value > goal:
                mark += "  missed"
                missed = True
        print("%-38s %8.2f %s" % (name, value, mark))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=2)
    subprocess.run(["rm", "-rf", work])
    if status != 0:
        print("karvelo-lsp ended with status %d" % status)
        return 1
    return 1 if (args.check and missed) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
