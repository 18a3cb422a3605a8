#!/usr/bin/env python3
"""Builds the development sets named in bench/devsets/MANIFEST.

Usage: bench/devsets/fetch.py [--out DIR] [--mirrors DIR]

Each source file is read from a local copy of its repository: DIR/owner+name
under --mirrors (default /work/.mirror, where the project's fetch tool leaves
its snapshots), or else a clone into OUT/repos made with git. The sets are
written to OUT (default bench/data/devsets, which git ignores):
  SET.attack.txt   CLASS<TAB>REQUEST per line (tune and measure sets)
  SET.benign.txt   REQUEST per line (real traffic)
  SETS             set, role and line count of every set written
Nothing of the material goes into the repository.
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Parameter names and path prefixes the payloads are put behind, chosen in turn.
PARAMS = ["id", "q", "file", "page", "name", "search", "cat", "url", "user", "lang"]
PREFIXES = ["/", "/static/", "/download/", "/images/", "/cgi-bin/view/"]


def git_dir(repo, mirrors, out):
    owner_name = repo.replace("/", "+")
    for candidate in (os.path.join(mirrors, owner_name, "repo", ".git"), os.path.join(mirrors, owner_name, "repo")):
        if os.path.isdir(candidate) and subprocess.run(["git", "-C", candidate, "rev-parse"], capture_output=True).returncode == 0:
            return candidate
    clone = os.path.join(out, "repos", owner_name)
    if not os.path.isdir(clone):
        r = subprocess.run(["git", "clone", "--quiet", "--bare", "https://github.com/%s.git" % repo, clone])
        if r.returncode != 0:
            sys.exit("fetch: cannot get %s (no snapshot under %s, clone failed)" % (repo, mirrors))
    return clone


def read_source(gitdir, commit, path):
    for rev in (commit, "HEAD"):
        r = subprocess.run(["git", "-C", gitdir, "show", "%s:%s" % (rev, path)], capture_output=True)
        if r.returncode == 0:
            if rev != commit:
                print("fetch: %s not at %s; took HEAD" % (path, commit), file=sys.stderr)
            return r.stdout.decode("latin-1")
    sys.exit("fetch: %s missing in %s" % (path, gitdir))


def encode(payload, way):
    """A payload as a client puts it into a request line, in one of three ways."""
    if way == 0:  # everything but letters and digits percent-encoded
        return urllib.parse.quote(payload, safe="")
    if way == 1:  # a form encoder: spaces as "+", punctuation encoded
        return urllib.parse.quote_plus(payload, safe="/()'*,")
    # as typed: only what cannot stand in a request line is encoded
    return "".join(c if 0x21 <= ord(c) < 0x7F else urllib.parse.quote(c, safe="") for c in payload)


def requests_of(text, mode, counter):
    out = []
    if mode == "log":
        for line in text.splitlines():
            m = re.match(r'\S+ \S+ \S+ \[[^\]]*\] "(\S+) (\S+)(?: \S+)?"', line)
            if m:
                out.append(m.group(2))
        return list(dict.fromkeys(out))
    for raw in text.splitlines():
        payload = raw.rstrip("\r")
        if not payload.strip() or payload.startswith("#"):
            continue
        n = next(counter)
        if mode == "param":
            req = "%s?%s=%s" % (PREFIXES[n % 2] + "item.php", PARAMS[n % len(PARAMS)], encode(payload, n % 3))
        elif mode == "path":
            body = encode(payload, 2)
            req = PREFIXES[n % len(PREFIXES)] + body.lstrip("/")
        else:
            req = "/?x=" + encode(payload, 2)
        out.append(req)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "bench", "data", "devsets"))
    ap.add_argument("--mirrors", default="/work/.mirror")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    sets = collections.OrderedDict()
    counter = iter(range(10**9))
    for line in open(os.path.join(HERE, "MANIFEST"), encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        name, role, cls, mode, repo, commit, path = line.rstrip("\n").split("\t")
        text = read_source(git_dir(repo, args.mirrors, args.out), commit, path)
        entry = sets.setdefault(name, {"role": role, "lines": []})
        for req in requests_of(text, mode, counter):
            entry["lines"].append(req if role == "benign" else "%s\t%s" % (cls, req))
    with open(os.path.join(args.out, "SETS"), "w") as index:
        for name, entry in sets.items():
            kind = "benign" if entry["role"] == "benign" else "attack"
            lines = list(dict.fromkeys(entry["lines"]))
            with open(os.path.join(args.out, "%s.%s.txt" % (name, kind)), "wb") as f:
                f.write(("\n".join(lines) + "\n").encode("latin-1"))
            index.write("%s\t%s\t%d\n" % (name, entry["role"], len(lines)))
            print("%-24s %-8s %6d requests" % (name, entry["role"], len(lines)))


if __name__ == "__main__":
    main()
