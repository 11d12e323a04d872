#!/usr/bin/env python3
"""Fails when a folder includes a header of a folder it may not.

The library folders are layers, from the bottom up:

    host  engine  network  core  hall  framework
    game/rules  game/scenes  game/panels  hall_ui  pay

host is the stand-in of the phone's host layer and sits below the engine, as
the phone's layer does. A folder may include any folder below it. Above every
layer, and free to include any of them: the desktop program (host/desktop),
tools/, the shared test support (tests/), bench/, fuzz/, and the tests/ folder
of each library.

An include of a folder above is allowed only where UPWARD lists it, with the
reason the program's structure forces it. An edge is (including file or
folder, included header or folder), both matched as path prefixes. Where a
call can go through the hall entry API (core/HallInterface.h) or a delegate
instead, route it so rather than adding an edge. cmake/huzi.cmake links the
libraries that these edges tie together as one group.

Usage: check_layers.py [SOURCE_DIR]   (exit status 1 on a forbidden include)
"""

import os
import re
import sys

LAYERS = [
    "host", "engine", "network", "core", "hall", "framework",
    "game/rules", "game/scenes", "game/panels", "hall_ui", "pay",
]
ABOVE_ALL = ["host/desktop", "tools", "tests", "bench", "fuzz"]

UPWARD = [
    # The session data and the start-up.
    ("core/GameData", "hall/", "the session data creates the hall facade and the hall controller"),
    ("core/GameData", "pay/PayWrap.h", "the session data holds the pay wrapper"),
    ("core/GameData", "framework/GameProtocol.h", "the session data adds table players from solo-table records"),
    ("core/AppDelegate", "framework/MyGameDelegate.h", "start-up hands the game's delegate to the hall entry API"),
    # The hall entry API starts the hall, its screens and the pay library.
    ("core/HallInterface", "hall/", "the hall entry API binds the hall facade and the hall controller"),
    ("core/HallInterface", "framework/GameDelegate.h", "the hall entry API keeps the game delegate"),
    ("core/HallInterface", "hall_ui/", "the hall entry API starts the hall screens and the push helper"),
    ("core/HallInterface", "pay/", "the hall entry API starts the pay library"),
    # Shared screen pieces.
    ("core/BaseScene", "hall/", "the hall scene base reports to the hall controller and the hall facade"),
    ("core/DropDownBox", "hall_ui/MyTableView.h", "the remembered-accounts list is the hall's table view"),
    # The hall controller.
    ("hall/HallCore", "hall_ui/", "the hall controller starts the update screen and holds the safe-box and check-in records"),
    ("hall/HallCore", "framework/GameDelegate.h", "the hall controller hands a player to the game delegate"),
    ("hall/HallCore", "pay/", "the hall controller reaches the pay wrapper"),
    # The game delegate and the table base.
    ("framework/MyGameDelegate", "game/scenes/", "the game delegate starts the table scenes"),
    ("framework/MyGameDelegate", "game/panels/", "the game delegate runs the game audio and settings dialog"),
    ("framework/MyGameDelegate", "hall_ui/", "the game delegate starts the hall-task screen"),
    ("framework/BaseGame", "hall_ui/", "the table base opens the safe-box dialog"),
    ("framework/BaseGame", "pay/", "the table base opens the pay centre and hears its results"),
    # Screens that open the screens of a later subsystem.
    ("game/scenes", "game/panels/", "the table scenes open their panels and dialogs"),
    ("game/scenes", "pay/", "the table scenes open the pay centre"),
    ("game/panels", "pay/", "the game help scene is built on the pay library's tab layer"),
    ("game/panels/GameHelpScene", "hall_ui/Feedback", "the help screens share the hall's feedback client and panel"),
    ("hall_ui", "pay/", "the hall screens open the pay centre and the VIP shop"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c")


def folder_of(path):
    """The layer or top folder a project path belongs to, or None."""
    best = None
    for f in LAYERS + ABOVE_ALL:
        if (path == f or path.startswith(f + "/")) and (best is None or len(f) > len(best)):
            best = f
    return best


def is_above_all(path):
    return folder_of(path) in ABOVE_ALL or "/tests/" in path


def allowed(src, header):
    return any(src.startswith(a) and header.startswith(b) for a, b, _ in UPWARD)


def check(root):
    problems = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and not (rel_dir == "." and d == "build")]
        for name in sorted(filenames):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            src = os.path.normpath(os.path.join(rel_dir, name)).replace(os.sep, "/")
            src_folder = folder_of(src)
            if src_folder is None or is_above_all(src):
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    header = m.group(1)
                    dst_folder = folder_of(header)
                    if dst_folder is None or dst_folder not in LAYERS:
                        continue
                    if LAYERS.index(dst_folder) <= LAYERS.index(src_folder) or allowed(src, header):
                        continue
                    problems.append(f"{src}:{number}: includes {header}, but {dst_folder}/ sits above {src_folder}/")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layers. Route the call through the hall entry API or a "
              "delegate, or, where the program's structure forces it, add the edge with its reason to UPWARD in "
              "scripts/check_layers.py.")
        return 1
    print("layers: every include goes down, or along an allowed edge")
    return 0


if __name__ == "__main__":
    sys.exit(main())
