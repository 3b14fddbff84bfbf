#!/usr/bin/env python3
"""The circle check on small trees made for it: what it must find, and what it must let pass."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unit_cycles  # noqa: E402


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


def includes(*headers):
    return "".join('#include "%s"\n' % h for h in headers)


# A small layered project without a circle: a header-only unit, a source without a header, a Windows
# twin, a folder-relative include, and includes of system and generated headers.
LAYERED = {
    "low/Text.h": "#pragma once\n#include <string>\n",
    "low/Text.cpp": includes("low/Text.h"),
    "low/Net.h": includes("low/Text.h"),
    "low/Net.cpp": includes("low/Net.h", "low/NetShared.h"),
    "low/NetShared.h": includes("low/Text.h"),
    "low/NetShared.cpp": includes("low/NetShared.h"),
    "low/win32/Net.cpp": includes("low/Net.h", "low/NetShared.h"),
    "low/NetQueries.cpp": includes("low/Net.h", "low/NetShared.h"),
    "high/Form.h": includes("low/Net.h"),
    "high/Form.cpp": includes("high/Form.h", "ui_Form.h", "Keys.h"),
    "high/Keys.h": "#pragma once\n",
}


class CircleCheck(unittest.TestCase):
    def check(self, files, folders=None):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            return unit_cycles.check(root, folders or unit_cycles.project_folders(root))

    def test_a_layered_tree_passes(self):
        report, clean = self.check(LAYERED)
        self.assertTrue(clean, report)
        # Text, Net (with its twin), NetShared, NetQueries, Form, Keys; the twin joins Net.
        self.assertIn("6 units", report)

    def test_circles_are_found_with_their_path_and_the_lines_that_make_them(self):
        cases = [
            # name, files added to the layered tree, the circle's path, one line that makes it
            ("a source includes back the unit whose source includes it",
             {"high/Access.h": "#pragma once\n",
              "high/Access.cpp": includes("high/Access.h", "high/Form.h"),
              "high/Form.cpp": includes("high/Form.h", "high/Access.h")},
             "high/Access -> high/Form -> high/Access", "high/Access.cpp:2 includes high/Form.h"),
            ("shared code that implements part of the header whose source includes it",
             {"low/NetShared.cpp": includes("low/NetShared.h", "low/Net.h")},
             "low/Net -> low/NetShared -> low/Net", "low/win32/Net.cpp:2 includes low/NetShared.h"),
            ("a low header that includes a high one, three units round",
             {"low/Text.h": includes("high/Form.h")},
             "high/Form -> low/Net -> low/Text -> high/Form", "low/Text.h:1 includes high/Form.h"),
        ]
        for name, changed, path, line in cases:
            with self.subTest(name):
                report, clean = self.check({**LAYERED, **changed})
                self.assertFalse(clean, report)
                self.assertIn("circle: " + path, report)
                self.assertIn(line, report)
                self.assertIn("never one that includes it back", report)

    def test_a_tangle_is_reported_once_with_all_its_units(self):
        files = {**LAYERED,
                 "high/A.h": includes("high/B.h", "high/C.h"), "high/B.h": includes("high/A.h"),
                 "high/C.h": includes("high/A.h")}
        report, clean = self.check(files)
        self.assertFalse(clean)
        self.assertIn("1 circle(s)", report)
        self.assertIn("among 3 units that all reach each other: high/A, high/B, high/C", report)

    def test_build_folders_and_folders_left_out_are_not_read(self):
        ring = {"build-x/A.h": includes("build-x/B.h"), "build-x/B.h": includes("build-x/A.h"),
                "other/A.h": includes("other/B.h"), "other/B.h": includes("other/A.h")}
        self.assertTrue(self.check({**LAYERED, **ring}, ["low", "high"])[1])
        self.assertFalse(self.check({**LAYERED, **ring})[1])  # other/ is read by default, build-x/ never

    def test_the_command_ends_with_1_on_a_circle(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, LAYERED)
            self.assertEqual(unit_cycles.main(["--root", root]), 0)
            make_tree(root, {"low/Text.cpp": includes("low/Text.h", "high/Form.h"),
                             "high/Form.h": includes("low/Text.h")})
            self.assertEqual(unit_cycles.main(["--root", root]), 1)


if __name__ == "__main__":
    unittest.main()
