#!/usr/bin/env python3
"""Checks that no source file includes a file of a higher layer.

The layers, bottom up: resources and platform, model, mail, widgets, screens,
users, app. Within platform the plain part includes no gui/, net/ or speech/
header, and model and mail include no Qt header at all.

    tools/check-layers.py [--dot FILE]

Prints every include that runs upward and exits 1 when there is one. With
--dot, writes the include graph between the layers (how many includes each
arrow stands for) in Graphviz's language.
"""
import argparse
import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LAYERS = ["resources", "platform", "model", "mail", "widgets", "screens", "users", "app"]
RANK = {"resources": 0, "platform": 0, "model": 1, "mail": 2, "widgets": 3, "screens": 4, "users": 5, "app": 6}
QT_FREE = {"model", "mail"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def layer_of(path):
    """The layer a root-relative path belongs to, or None outside the layers."""
    first = path.split("/", 1)[0]
    return first if first in RANK else None


def faults_and_graph():
    faults = []
    graph = collections.Counter()
    for layer in LAYERS:
        for source in sorted((ROOT / layer).rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            name = source.relative_to(ROOT).as_posix()
            text = source.read_text(encoding="utf-8", errors="replace")
            for bracket, target in INCLUDE.findall(text):
                if bracket == "<":
                    if layer in QT_FREE and re.match(r"Q[A-Za-z]", target):
                        faults.append(f"{name}: includes the Qt header <{target}>")
                    continue
                to = layer_of(target)
                if to is None:
                    continue
                if to != layer:
                    graph[(layer, to)] += 1
                if RANK[to] > RANK[layer]:
                    faults.append(f"{name}: includes {target}, a file of a higher layer")
                elif layer == "platform" and name.count("/") == 1 and target.count("/") > 1:
                    faults.append(f"{name}: the plain platform includes {target}")
    return faults, graph


def write_dot(graph, path):
    lines = ["digraph layers {", "  rankdir=BT;", "  node [shape=box, fontname=sans];"]
    for rank in sorted(set(RANK.values())):
        same = " ".join(f'"{name}";' for name in LAYERS if RANK[name] == rank)
        lines.append(f"  {{ rank=same; {same} }}")
    for (source, target), count in sorted(graph.items()):
        lines.append(f'  "{source}" -> "{target}" [label="{count}"];')
    lines.append("}")
    pathlib.Path(path).write_text("\n".join(lines) + "\n", encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dot", help="write the layer graph to this file")
    args = parser.parse_args()
    faults, graph = faults_and_graph()
    if args.dot:
        write_dot(graph, args.dot)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) run against the layers", file=sys.stderr)
        return 1
    print(f"layers kept: {sum(graph.values())} includes between layers, none upward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
