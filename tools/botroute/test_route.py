#!/usr/bin/env python3
"""Tests of route.py: the script a route makes, chaining, and the messages broken routes get."""
import importlib.util
import os
import random
import subprocess
import sys
import tempfile
import unittest

ROUTE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "route.py")


def run(*routes, check=None):
    """Writes each route text to a file and runs route.py over them: (exit code, out, err)."""
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for i, text in enumerate(routes):
            paths.append(os.path.join(folder, f"r{i}.route"))
            with open(paths[-1], "w", encoding="utf-8") as f:
                f.write(text)
        args = [sys.executable, ROUTE] + paths
        if check is not None:
            script = os.path.join(folder, "s.txt")
            with open(script, "w", encoding="utf-8") as f:
                f.write(check)
            args = [sys.executable, ROUTE, "--check", script] + paths
        p = subprocess.run(args, capture_output=True, text=True)
        return p.returncode, p.stdout.replace(folder + os.sep, ""), p.stderr.replace(folder + os.sep, "")


def actions(out):
    return [line.split(None, 1) for line in out.splitlines() if line and not line.startswith("#")]


class Script(unittest.TestCase):
    def test_steps_follow_one_another_and_routes_chain(self):
        code, out, _ = run("wait 1\nwalk 3   # 1 s at 3 m/s\nturn 90\ntap Interact\n",
                           "## the second part\nspeed 1.5\nback 3\nuntil 5\nclick 10 20\n")
        self.assertEqual(code, 0)
        self.assertIn("# the second part", out)
        self.assertEqual(actions(out), [
            ["1", "axis Vertical 1"], ["2", "axis Vertical 0"],
            ["2", "mouse down 1"], ["2", "mouse move 450 0"], ["2.03", "mouse up 1"],
            ["2.05", "tap Interact"],
            ["2.15", "axis Vertical -1"], ["4.15", "axis Vertical 0"],
            ["7.15", "mouse to 10 20"], ["7.15", "mouse down 0"], ["7.2", "mouse up 0"]])

    def test_check_tells_a_stale_script(self):
        code, out, _ = run("wait 1\ntap Pause\n")
        self.assertEqual(run("wait 1\ntap Pause\n", check=out)[0], 0)
        code, _, err = run("wait 2\ntap Pause\n", check=out)
        self.assertEqual(code, 1)
        self.assertIn("is not what", err)


class BrokenRoutes(unittest.TestCase):
    CASES = [
        ("hop 3\n", "r0.route:1: unknown step 'hop'"),
        ("wait\n", "r0.route:1: 'wait' takes 1 value(s), got 0"),
        ("wait -1\n", "r0.route:1: cannot wait -1 seconds"),
        ("walk 1,5\n", "r0.route:1: '1,5' is not a number"),
        ("walk 0\n", "r0.route:1: 'walk' needs a distance above 0"),
        ("speed 0\n", "r0.route:1: the speed must be above 0"),
        ("degreesPerPixel -2\n", "r0.route:1: degreesPerPixel must be above 0"),
        ("wait 3\nuntil 2\n", "r0.route:2: 2 s is already past (this route is at 3 s)"),
        ("click 10\n", "r0.route:1: 'click' takes 2 value(s), got 1"),
        ("walk nan\n", "r0.route:1: 'nan' is not a number"),
        ("wait inf\n", "r0.route:1: 'inf' is not a number"),
        ("\ufeffwait 1\n\x00\n", "r0.route:2: unknown step"),
        ("speed 1e-300\nwalk 1\n", "r0.route:2: the route runs past 1000000 seconds"),
    ]

    def test_each_is_refused_with_its_line(self):
        for text, message in self.CASES:
            with self.subTest(text=text):
                code, out, err = run(text)
                self.assertEqual(code, 1)
                self.assertEqual(out, "")
                self.assertIn(message, err)


class MutatedRoutes(unittest.TestCase):
    """The real routes with bytes changed, dropped and repeated: each is turned into a script or
    refused with a message naming the file, never anything else."""

    def test_every_mutant_is_made_or_refused(self):
        found = importlib.util.spec_from_file_location("route", ROUTE)
        route = importlib.util.module_from_spec(found)
        found.loader.exec_module(route)
        bots = os.path.join(os.path.dirname(ROUTE), "..", "..", "tests", "bots")
        sources = [open(os.path.join(bots, n), "rb").read()
                   for n in sorted(os.listdir(bots)) if n.endswith(".route")]
        self.assertTrue(sources)
        rng = random.Random(7)
        alphabet = b"0123456789 .-#\n\tabcxyz\xff\xc3\x00"
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "m.route")
            for _ in range(300):
                data = bytearray(rng.choice(sources))
                for _ in range(rng.randint(1, 6)):
                    i = rng.randrange(len(data))
                    kind = rng.randrange(3)
                    if kind == 0:
                        data[i] = rng.choice(alphabet)
                    elif kind == 1:
                        del data[i:i + rng.randint(1, 8)]
                    else:
                        data[i:i] = data[i:i + rng.randint(1, 16)]
                with open(path, "wb") as f:
                    f.write(data)
                try:
                    route.compile_routes([path])
                except route.RouteError as e:
                    self.assertTrue(str(e).startswith("m.route"), str(e))


if __name__ == "__main__":
    unittest.main()
