#!/usr/bin/env python3
"""Prints an expression that matches every file-name word except the given ones.

Usage: scripts/name-complement.py WORD...
       scripts/name-complement.py --check RULES_FILE

The expression rules have no negative look-ahead, so a rule for "any name but
these" spells the other names out: the printed expression matches a non-empty
run of letters, digits, "_", "." and "-" (lower case, as the rules see the
request) unless the run is one of WORDs. Paste it where the rule needs the
name, e.g. "/wp-EXPR\\.php".

With --check, each run of "# name-complement: WORD..." comment lines in
RULES_FILE must be followed by a rule that holds the expression made from
those words; the exit status is 1 when one does not (a list edited without
making the rule again).
"""
import sys

ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789_.-"
ANY = r"[\w.-]"


def escape(c):
    return "\\" + c if c in ".-" else c


def char_class(excluded):
    """A bracket expression of the alphabet's characters not in excluded."""
    runs = []
    for c in ALPHABET:
        if c in excluded:
            continue
        if runs and c.isalnum() and runs[-1][1].isalnum() and ord(c) == ord(runs[-1][1]) + 1:
            runs[-1][1] = c
        else:
            runs.append([c, c])
    parts = []
    for first, last in runs:
        if first == last:
            parts.append(escape(first))
        elif ord(last) == ord(first) + 1:
            parts.append(escape(first) + escape(last))
        else:
            parts.append(escape(first) + "-" + escape(last))
    return "[" + "".join(parts) + "]"


def complement(node, at_root):
    """Runs that, read from this trie node on, end anywhere but on a word."""
    children = sorted(k for k in node if k != "")
    ends_here = "" in node
    # Leave the words' paths at a character none of them takes next...
    alternatives = [char_class(children) + ANY + "*"] if children else [ANY + "+"]
    # ...or follow one of them further.
    for c in children:
        alternatives.append(escape(c) + complement(node[c], False))
    joined = "|".join(alternatives)
    # A run may also stop here when no word does (never before its first byte).
    if not at_root and not ends_here:
        return "(" + joined + ")?"
    return "(" + joined + ")" if len(alternatives) > 1 else joined


def check(path):
    """Every "# name-complement:" list in the rules file has its rule."""
    MARK = "# name-complement:"
    words, failures, lists = [], 0, 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith(MARK):
                words += line[len(MARK):].split()
            elif words and line.startswith("#"):
                continue
            elif words:
                lists += 1
                if expression(words) not in line:
                    print("%s:%d: the rule does not spell out the names but %s; make it again with "
                          "scripts/name-complement.py" % (path, number, " ".join(words)), file=sys.stderr)
                    failures += 1
                words = []
    if words:
        print("%s: a name-complement list ends the file without a rule" % path, file=sys.stderr)
        failures += 1
    print("%s: %d name-complement rule(s), %d out of date" % (path, lists, failures))
    return 1 if failures else 0


def expression(words):
    for w in words:
        if not w or any(c not in ALPHABET for c in w):
            sys.exit("name-complement: %r holds a character outside %s" % (w, ALPHABET))
    trie = {}
    for w in words:
        node = trie
        for c in w:
            node = node.setdefault(c, {})
        node[""] = {}
    return complement(trie, True)


def main(args):
    if len(args) == 2 and args[0] == "--check":
        return check(args[1])
    if not args or args[0].startswith("-"):
        sys.exit(__doc__.strip())
    print(expression(args))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
