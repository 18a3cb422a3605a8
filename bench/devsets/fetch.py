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

A tune set never holds a payload that a measure set holds too (compared in
lower case with runs of white space as one space), so that scores on the
measure sets stay those of material the rules were not written from.
"""
import argparse
import collections
import gzip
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
    """The text of path at commit (or HEAD), unpacked when its name ends in ".gz";
    "PATH#L10-L20" gives only those lines of it (a section of a page that covers
    several attack classes)."""
    m = re.match(r"^(.*)#L(\d+)-L(\d+)$", path)
    if m:
        text = read_source(gitdir, commit, m.group(1))
        return "\n".join(text.split("\n")[int(m.group(2)) - 1:int(m.group(3))])
    for rev in (commit, "HEAD"):
        r = subprocess.run(["git", "-C", gitdir, "show", "%s:%s" % (rev, path)], capture_output=True)
        if r.returncode == 0:
            if rev != commit:
                print("fetch: %s not at %s; took HEAD" % (path, commit), file=sys.stderr)
            data = r.stdout
            if path.endswith(".gz"):  # a rotated, packed log
                try:
                    data = gzip.decompress(data)
                except (OSError, EOFError) as e:
                    sys.exit("fetch: %s in %s cannot be unpacked: %s" % (path, gitdir, e))
            return data.decode("latin-1")
    sys.exit("fetch: %s missing in %s" % (path, gitdir))


def encode(payload, way):
    """A payload as a client puts it into a request line, in one of three ways."""
    # Characters go out as UTF-8; a byte that was no UTF-8 in the source
    # (kept as a surrogate by payloads_of) goes out as itself.
    if way == 0:  # everything but letters and digits percent-encoded
        return urllib.parse.quote(payload, safe="", errors="surrogateescape")
    if way == 1:  # a form encoder: spaces as "+", punctuation encoded
        return urllib.parse.quote_plus(payload, safe="/()'*,", errors="surrogateescape")
    # as typed: only what cannot stand in a request line is encoded
    return "".join(c if 0x21 <= ord(c) < 0x7F else urllib.parse.quote(c, safe="", errors="surrogateescape")
                   for c in payload)


# Fenced blocks in these languages hold scripts or application code, not
# payloads; the other blocks (none, sql, bash, powershell, text...) are read.
SCRIPT_LANGS = {"python", "py", "ruby", "rb", "php", "java", "javascript", "js", "c", "cpp", "csharp", "cs", "go",
                "perl", "json", "yaml", "yml", "xml", "html", "http", "ini", "toml", "rust", "lua", "vb", "vbs"}
# Payload characters an inline code span must hold to be read as a payload.
PAYLOAD_CHARS = set("'\";|&$`()*=<>%{}")
PROMPT = re.compile(r"^(?:\S+@\S+?(?::\S*?)?\s*(?:\u25b8\s*\S+\s*\u25b8\s*)?[$#]|\$|PS [^>]*>|SQL>|mysql>|[a-z]+=[#>])\s+")


def md_line(line, cls):
    """A payload from one line of a code block, or None for prose, output and notes."""
    line = line.strip()
    if not line or line.startswith(("#", "//", "--> ", "...", "```")) or line in ("--", "..."):
        return None
    if "{payload}" in line.lower() or re.match(r"^(\d+\.\s|\w+:x:\d+:|[|+]|-- \w|/\*[^!*]* [^*]*\*/$)", line):
        return None  # list items, passwd output, table rows, comment-only lines
    if re.match(r"^[A-Za-z]+ *>= *[\d.]+$", line):  # "MySQL >= 5.0"
        return None
    m = re.match(r"^(\S.{0,10}?)\s+(True|False)$", line)  # a probe and what it answers
    if m:
        line = m.group(1)
    m = re.match(r"^(payload|user|username|pass|password|login|query)\s*[:=]\s*(.+)$", line, re.I)
    if m:
        line = m.group(2)
    elif re.match(r"^[A-Za-z][\w ]{0,30}:(\s|$)", line):  # "Final query: ...", "Note: ..."
        return None
    # Notes after a payload: "   : OK", "  # calc", "  -- comment".
    line = re.sub(r"\s{2,}(?::|#|--|//|<-+|-+>)\s.*$|\s{3,}(Returns|OK|KO)\b.*$", "", line)
    if cls == "cmdi":
        line = re.sub(r"\s+#.*$", "", line)
    line = line.strip()
    return line if len(line) >= 2 else None


def md_payloads(text, cls):
    """The payload-like lines of a markdown page: lines of its fenced code blocks
    (script blocks left out; when a block shows shell prompts, only the prompted
    lines) and inline code spans of its prose holding payload characters."""
    out = []
    lang, block = None, None
    for raw in text.splitlines():
        fence = re.match(r"^\s*```\s*([\w+-]*)", raw)
        if fence:
            if block is None:
                lang, block = fence.group(1).lower(), []
            else:
                if lang not in SCRIPT_LANGS:
                    prompted = [PROMPT.sub("", l.strip(), count=1) for l in block if PROMPT.match(l.strip())]
                    for l in prompted or block:
                        p = md_line(l, cls)
                        if p:
                            out.append(p)
                block = None
            continue
        if block is not None:
            block.append(raw)
            continue
        for span in re.findall(r"`([^`]+)`", raw):
            span = span.strip()
            if len(span) >= 3 and PAYLOAD_CHARS & set(span) and not span.startswith(("http://", "https://")):
                out.append(span)
    return out


def payloads_of(text, mode, cls):
    if mode == "log":
        out = []
        for line in text.splitlines():
            # Combined or Common; some servers leave out the identity and
            # user fields ("1.2.3.4 [date] \"GET / HTTP/1.0\" ...").
            m = re.match(r'\S+(?: \S+ \S+)? \[[^\]]*\] "(\S+) (\S+)(?: \S+)?"', line)
            if m:
                out.append(m.group(2))
        return out
    if mode == "md":  # the page's own characters (UTF-8), not its bytes
        return md_payloads(text.encode("latin-1").decode("utf-8", "replace"), cls)
    # A payload list's characters, not its bytes (which read_source gives as
    # Latin-1): a fullwidth "．" is one character, sent as its UTF-8 bytes.
    text = text.encode("latin-1").decode("utf-8", "surrogateescape")
    return [raw.rstrip("\r") for raw in text.splitlines() if raw.strip() and not raw.startswith("#")]


def request_of(payload, mode, n):
    if mode == "log":
        return payload
    if mode in ("param", "md"):
        return "%s?%s=%s" % (PREFIXES[n % 2] + "item.php", PARAMS[n % len(PARAMS)], encode(payload, n % 3))
    if mode == "path":
        return PREFIXES[n % len(PREFIXES)] + encode(payload, 2).lstrip("/")
    return "/?x=" + encode(payload, 2)


def same_key(payload):
    return " ".join(payload.lower().split())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "bench", "data", "devsets"))
    ap.add_argument("--mirrors", default="/work/.mirror")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    sources = []
    for line in open(os.path.join(HERE, "MANIFEST"), encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        name, role, cls, mode, repo, commit, path = line.rstrip("\n").split("\t")
        text = read_source(git_dir(repo, args.mirrors, args.out), commit, path)
        sources.append((name, role, cls, mode, payloads_of(text, mode, cls)))
    held = {same_key(p) for _, role, _, _, payloads in sources if role == "measure" for p in payloads}
    sets = collections.OrderedDict()
    counter = iter(range(10**9))
    for name, role, cls, mode, payloads in sources:
        entry = sets.setdefault(name, {"role": role, "lines": [], "dropped": 0})
        for payload in payloads:
            n = next(counter)  # drawn for every payload: the other sets' requests stay as they were
            if role == "tune" and same_key(payload) in held:
                entry["dropped"] += 1
                continue
            req = request_of(payload, mode, n)
            entry["lines"].append(req if role in ("benign", "traffic") else "%s\t%s" % (cls, req))
    with open(os.path.join(args.out, "SETS"), "w") as index:
        for name, entry in sets.items():
            kind = "benign" if entry["role"] in ("benign", "traffic") else "attack"
            lines = list(dict.fromkeys(entry["lines"]))
            with open(os.path.join(args.out, "%s.%s.txt" % (name, kind)), "wb") as f:
                f.write(("\n".join(lines) + "\n").encode("latin-1", "replace"))
            index.write("%s\t%s\t%d\n" % (name, entry["role"], len(lines)))
            note = " (%d also in a measure set, left out)" % entry["dropped"] if entry["dropped"] else ""
            print("%-24s %-8s %6d requests%s" % (name, entry["role"], len(lines), note))


if __name__ == "__main__":
    main()
