#!/usr/bin/env python3
"""Turns bot routes into input scripts (engine/input/InputScript.md) that the game plays.

    route.py ROUTE... [-o SCRIPT]      write the script of the routes played one after another
    route.py --check SCRIPT ROUTE...   fail when SCRIPT is not what the routes make

A route says what to do, one step a line, each step starting when the one before has ended; the
script it makes says when, in seconds since the start. Routes given together are chained: the
second starts where the first ends, so a bot of the whole game is the routes of its parts in
order. `#` starts a comment; a line `## TEXT` is copied into the script as a comment.

    speed M          walking speed, metres per second (default 3, the player's walkSpeed)
    degreesPerPixel D  turn per pixel of mouse movement (default 0.2: the look multiplies
                     "Mouse X" = pixels x 0.1 by the player's sensitivty of 2)
    wait S           do nothing for S seconds
    until S          wait until S seconds since the start of this route (never backwards)
    click X Y        left click at pixel X, Y (origin bottom-left); takes 0.1 s
    walk M, back M   walk forward or backward M metres (the axis "Vertical")
    right M, left M  step sideways M metres (the axis "Horizontal")
    turn D           turn right D degrees (negative: left), a drag with the right mouse button;
                     takes 0.05 s
    look D           look down D degrees (negative: up), dragged the same way; takes 0.05 s
    tap NAME         tap the virtual button NAME; takes 0.1 s
    ACTION ...       any other line of an input script (press, release, axis, key, mouse, touch),
                     played as it stands at the current time; takes no time
"""
import argparse
import math
import os
import sys

PASS_THROUGH = {"press", "release", "axis", "key", "mouse", "touch"}


class RouteError(Exception):
    pass


def number(word, where):
    try:
        value = float(word)
    except ValueError:
        value = math.nan
    if not math.isfinite(value):
        raise RouteError(f"{where}: '{word}' is not a number")
    return value


def fmt(t):
    text = f"{t:.3f}".rstrip("0").rstrip(".")
    return text if text else "0"


def compile_routes(paths):
    out = []
    t = 0.0
    for path in paths:
        speed, per_pixel, start = 3.0, 0.2, t
        name = os.path.basename(path)
        out.append(f"# ---- {name} (from {fmt(t)} s)")
        try:
            with open(path, encoding="utf-8-sig") as f:
                lines = f.read().splitlines()
        except UnicodeDecodeError:
            raise RouteError(f"{name}: not UTF-8 text") from None
        for n, raw in enumerate(lines, 1):
            where = f"{name}:{n}"
            if raw.lstrip().startswith("##"):
                out.append("# " + raw.lstrip()[2:].strip())
                continue
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            op, args = words[0], words[1:]

            def need(count):
                if len(args) != count:
                    raise RouteError(f"{where}: '{op}' takes {count} value(s), got {len(args)}")

            def emit(action, at=None):
                out.append(f"{fmt(t if at is None else at):<8} {action}")

            if op in PASS_THROUGH:
                emit(" ".join(words))
            elif op == "speed":
                need(1)
                speed = number(args[0], where)
                if speed <= 0:
                    raise RouteError(f"{where}: the speed must be above 0")
            elif op == "degreesPerPixel":
                need(1)
                per_pixel = number(args[0], where)
                if per_pixel <= 0:
                    raise RouteError(f"{where}: degreesPerPixel must be above 0")
            elif op == "wait":
                need(1)
                s = number(args[0], where)
                if s < 0:
                    raise RouteError(f"{where}: cannot wait {args[0]} seconds")
                t += s
            elif op == "until":
                need(1)
                at = start + number(args[0], where)
                if at < t - 1e-9:
                    raise RouteError(f"{where}: {args[0]} s is already past (this route is at "
                                     f"{fmt(t - start)} s)")
                t = at
            elif op == "click":
                need(2)
                x, y = (int(number(a, where)) for a in args)
                emit(f"mouse to {x} {y}")
                emit("mouse down 0")
                emit("mouse up 0", t + 0.05)
                t += 0.1
            elif op in ("walk", "back", "right", "left"):
                need(1)
                metres = number(args[0], where)
                if metres <= 0:
                    raise RouteError(f"{where}: '{op}' needs a distance above 0")
                axis = "Vertical" if op in ("walk", "back") else "Horizontal"
                sign = 1 if op in ("walk", "right") else -1
                emit(f"axis {axis} {sign}")
                t += metres / speed
                emit(f"axis {axis} 0")
            elif op in ("turn", "look"):
                need(1)
                pixels = round(number(args[0], where) / per_pixel)
                # A drag with the right button: a free cursor turns the view only while dragged.
                emit("mouse down 1")
                emit(f"mouse move {pixels} 0" if op == "turn" else f"mouse move 0 {-pixels}")
                emit("mouse up 1", t + 0.03)
                t += 0.05
            elif op == "tap":
                need(1)
                emit(f"tap {args[0]}")
                t += 0.1
            else:
                raise RouteError(f"{where}: unknown step '{op}'")
            if t > 1e6:
                raise RouteError(f"{where}: the route runs past {fmt(1e6)} seconds")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("routes", nargs="+")
    parser.add_argument("-o", "--output")
    parser.add_argument("--check", metavar="SCRIPT")
    a = parser.parse_args()
    try:
        lines = compile_routes(a.routes)
    except (RouteError, OSError) as e:
        print(e, file=sys.stderr)
        return 1
    names = " ".join(os.path.basename(r) for r in a.routes)
    header = ["# Made by tools/botroute/route.py from " + names + "; edit those."]
    text = "\n".join(header + lines) + "\n"
    if a.check:
        with open(a.check, encoding="utf-8") as f:
            if f.read() != text:
                print(f"{a.check} is not what {' '.join(a.routes)} make: run "
                      f"tools/botroute/route.py {' '.join(a.routes)} -o {a.check}",
                      file=sys.stderr)
                return 1
        return 0
    if a.output:
        with open(a.output, "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
