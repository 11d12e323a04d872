#!/usr/bin/env python3
"""The layer check on a small fixture tree (tests/fixtures/layers): an include
up without its own edge fails, an edge covers only the file and header it
names, and an edge no include uses fails."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "layers")
LAYERS = ["engine", "core", "hall", "pay"]


def problems(upward):
    return check_layers.check(os.path.abspath(FIXTURE), LAYERS, upward)


class CheckLayersTest(unittest.TestCase):
    def test_an_edge_covers_only_its_file_and_header(self):
        found = problems([("core/Data", ["hall/Hall.h"], "the data reaches the hall")])
        self.assertEqual(found, [
            "core/Other.h:3: includes hall/Hall.h, but hall/ sits above core/",
            "core/Other.h:4: includes pay/Pay.h, but pay/ sits above core/",
        ])

    def test_an_edge_no_include_uses_fails(self):
        found = problems([
            ("core/Data", ["hall/Hall.h", "hall/Gone.h"], "the data reaches the hall"),
            ("core/Other", ["hall/Hall.h", "pay/Pay.h"], "the other file reaches both"),
            ("core/Gone", ["pay/Pay.h"], "a file that is no more"),
        ])
        self.assertEqual(found, [
            "unused edge: no include of core/Data (.h or .cpp) goes up to hall/Gone.h; remove it from UPWARD",
            "unused edge: no include of core/Gone (.h or .cpp) goes up to pay/Pay.h; remove it from UPWARD",
        ])

    def test_every_include_on_its_edge_passes(self):
        self.assertEqual(problems([
            ("core/Data", ["hall/Hall.h"], "the data reaches the hall"),
            ("core/Other", ["hall/Hall.h", "pay/Pay.h"], "the other file reaches both"),
        ]), [])


if __name__ == "__main__":
    unittest.main()
