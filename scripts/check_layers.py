#!/usr/bin/env python3
"""Fails when a file includes a header of a folder it may not, or when an
allowed upward edge is no longer used.

The library folders are layers, from the bottom up:

    host  engine  network  core  hall  framework
    game/rules  game/panels  game/scenes  hall_ui  pay

host is the stand-in of the phone's host layer and sits below the engine, as
the phone's layer does. A folder may include any folder below it. Above every
layer, and free to include any of them: the desktop program (desktop/),
tools/, the shared test support (tests/), bench/, fuzz/, and the tests/ folder
of each library.

An include of a folder above is allowed only where UPWARD lists it, header by
header, with the reason the program's structure forces it. An entry names the
including file without its ending (so both its .h and its .cpp), the exact
headers above that it may include, and the reason. Every listed header must
be included by that file: an edge that no include uses any more fails too, so
the list stays the true map of the upward calls. Where a call can go through
the hall entry API (core/HallInterface.h) or a delegate instead, route it so
rather than adding an edge. cmake/huzi.cmake links the libraries that these
edges tie together as one group.

Usage: check_layers.py [SOURCE_DIR]   (exit status 1 on a forbidden include
or an unused edge)
"""

import os
import re
import sys

LAYERS = [
    "host", "engine", "network", "core", "hall", "framework",
    "game/rules", "game/panels", "game/scenes", "hall_ui", "pay",
]
ABOVE_ALL = ["desktop", "tools", "tests", "bench", "fuzz"]

UPWARD = [
    # The session data and the start-up.
    ("core/GameData", ["hall/HallCore.h", "hall/HallObjects.h", "hall/ICore.h"],
     "the session data creates the hall facade and the hall controller"),
    ("core/GameData", ["pay/PayWrap.h"], "the session data holds the pay wrapper"),
    ("core/GameData", ["framework/GameProtocol.h"], "the session data adds table players from solo-table records"),
    ("core/AppDelegate", ["framework/MyGameDelegate.h"], "start-up hands the game's delegate to the hall entry API"),
    # The hall entry API starts the hall, its screens and the pay library.
    ("core/HallInterface", ["hall/HallCore.h", "hall/ICore.h"],
     "the hall entry API binds the hall facade and the hall controller"),
    ("core/HallInterface", ["framework/GameDelegate.h"], "the hall entry API keeps the game delegate"),
    ("core/HallInterface", ["hall_ui/LoadingScene.h", "hall_ui/RoomScene.h", "hall_ui/XgUtils.h"],
     "the hall entry API starts the hall screens and the push helper"),
    ("core/HallInterface", ["pay/OqaMobilePay.h"], "the hall entry API starts the pay library"),
    # Shared screen pieces.
    ("core/BaseScene", ["hall/HallCore.h", "hall/ICore.h"],
     "the hall scene base reports to the hall controller and the hall facade"),
    ("core/DropDownBox", ["hall_ui/MyTableView.h"], "the remembered-accounts list is the hall's table view"),
    # The hall controller.
    ("hall/HallCore", ["hall_ui/CheckIn.h"], "the hall controller holds the check-in records"),
    ("hall/HallCore", ["hall_ui/UpdateLayer.h"], "the hall controller starts the update screen"),
    ("hall/HallCore", ["hall_ui/XgUtils.h"], "the hall controller binds the push helper"),
    ("hall/HallCore", ["framework/GameDelegate.h"], "the hall controller hands a player to the game delegate"),
    ("hall/HallCore", ["pay/PayWrap.h"], "the hall controller reaches the pay wrapper"),
    # The game delegate and the table base.
    ("framework/MyGameDelegate", ["game/scenes/ConsoleScene.h", "game/scenes/Game.h", "game/scenes/zeltGame.h"],
     "the game delegate starts the table scenes"),
    ("framework/MyGameDelegate", ["game/panels/GameAudio.h", "game/panels/MySettingUpPlane.h"],
     "the game delegate runs the game audio and settings dialog"),
    ("framework/MyGameDelegate", ["game/panels/TablePanelHost.h"], "the game delegate hands the panels their live table"),
    ("framework/MyGameDelegate", ["hall_ui/HallTaskScene.h"], "the game delegate starts the hall-task screen"),
    ("framework/BaseGame", ["hall_ui/MoneyBoxPlane.h"], "the table base opens the safe-box dialog"),
    ("framework/BaseGame", ["pay/OqaMobilePay.h"], "the table base opens the pay centre and hears its results"),
    # Screens that open the screens of a later subsystem.
    ("game/panels/GameHelpScene", ["pay/BaseMultiTabLayer.h"],
     "the game help scene is built on the pay library's tab layer"),
    ("game/panels/GameHelpScene", ["hall_ui/FeedbackClient.h", "hall_ui/FeedbackUI.h"],
     "the help screens share the hall's feedback client and panel"),
    ("hall_ui/FeedbackClient", ["pay/HttpClientDesign.h"], "the feedback client is built on the pay library's HTTP client"),
    ("hall_ui/ActivityScene", ["pay/OqaMobilePay.h"], "the activity screen opens the pay centre"),
    ("hall_ui/HallTaskScene", ["pay/OqaMobilePay.h", "pay/PayMain.h"], "the hall-task screen opens the pay centre"),
    ("hall_ui/PlayerInfoScene", ["pay/PayScene.h"], "the player screen opens the VIP shop"),
    ("hall_ui/RoomSceneDeposit", ["pay/OqaMobilePay.h"], "the room list opens the pay centre for a deposit"),
    ("hall_ui/RoomSceneWeb", ["pay/PayScene.h"], "the room list opens the VIP shop"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c")


def folder_of(path, layers=LAYERS):
    """The layer or top folder a project path belongs to, or None."""
    best = None
    for f in layers + ABOVE_ALL:
        if (path == f or path.startswith(f + "/")) and (best is None or len(f) > len(best)):
            best = f
    return best


def is_above_all(path, layers=LAYERS):
    return folder_of(path, layers) in ABOVE_ALL or "/tests/" in path


def check(root, layers=LAYERS, upward=UPWARD):
    """The forbidden includes and the unused edges under root, as messages."""
    edges = {(src, header) for src, headers, _ in upward for header in headers}
    used = set()
    problems = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and not (rel_dir == "." and d == "build"))
        for name in sorted(filenames):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            src = os.path.normpath(os.path.join(rel_dir, name)).replace(os.sep, "/")
            src_folder = folder_of(src, layers)
            if src_folder is None or is_above_all(src, layers):
                continue
            stem = os.path.splitext(src)[0]
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    header = m.group(1)
                    dst_folder = folder_of(header, layers)
                    if dst_folder is None or dst_folder not in layers:
                        continue
                    if layers.index(dst_folder) <= layers.index(src_folder):
                        continue
                    if (stem, header) in edges:
                        used.add((stem, header))
                        continue
                    problems.append(f"{src}:{number}: includes {header}, but {dst_folder}/ sits above {src_folder}/")
    for edge in sorted(edges - used):
        problems.append(f"unused edge: no include of {edge[0]} (.h or .cpp) goes up to {edge[1]}; remove it from UPWARD")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} problem(s) with the layers. Route the call through the hall entry API or a "
              "delegate, or, where the program's structure forces it, add the header with its reason to UPWARD in "
              "scripts/check_layers.py; remove an edge from UPWARD when its include goes.")
        return 1
    print("layers: every include goes down, or along an allowed edge, and every allowed edge is used")
    return 0


if __name__ == "__main__":
    sys.exit(main())
