"""The layer check on our own tree, and on a planted tree whose every
breach it must name."""
import os
import unittest

import check_layers

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
PLANTED = os.path.join(SOURCE_ROOT, "tests", "fixtures", "layers", "planted")


def places(found):
    return sorted(problem.split(": ")[0] for problem in found)


class LayersTest(unittest.TestCase):
    def test_our_tree_keeps_its_layers(self):
        self.assertGreater(len(list(check_layers.code_files(SOURCE_ROOT))), 100)
        self.assertEqual(check_layers.problems(SOURCE_ROOT), [])

    def test_every_planted_breach_is_named(self):
        self.assertEqual(places(check_layers.problems(PLANTED)), [
            "app/gui/Window.cpp:3",        # a window reaching up into the command line
            "app/system/Services.cpp:1",   # the bottom of app/ stands on workbook/ alone
            "carriers/Convert.cpp:2",      # Qt in a conversion
            "cli/Main.cpp:3",              # Qt in the command line itself
            "compare/Diff.cpp:3",          # upwards, past every layer between
            "extra/Stray.cpp",             # a code folder no layer holds
            "robot/feeding/Robot.cpp:2",   # a side branch reaching the windows
            "robot/input/Keys.cpp:2",     # input that knows of workbooks
            "routines/Tool.cpp:2",         # upwards through a relative name
            "template/Files.cpp:2",        # a system header outside platform/ (not stdio.h beside it)
            "workbook/Reader.cpp:2",       # the bottom layer reaching up
        ])

    def test_what_a_layer_reaches(self):
        self.assertEqual(check_layers.reach("compare"), {"compare", "carriers", "dialogs", "output", "template", "workbook"})
        self.assertIn("workbook", check_layers.reach("cli"))
        self.assertNotIn("routines", check_layers.reach("robot/feeding"))
        self.assertEqual(check_layers.reach("robot/input"), {"robot/input"})


if __name__ == "__main__":
    unittest.main()
