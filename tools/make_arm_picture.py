#!/usr/bin/env python3
"""Draws the arm picture of the robot arm's servo-controller panel with ImageMagick.

A flat side view of the six-servo desktop arm (base turn, shoulder, elbow, wrist
pitch, wrist turn, gripper) on a transparent ground, laid out so that each servo sits
beside the place the panel gives its control: the panel stretches the picture to
500 x 568 units at (-15, -5). Run from the repository root:
    python3 tools/make_arm_picture.py
"""
import os
import subprocess

W, H = 500, 568
OUT = "assets/images/brevian/arm_6dof.png"

BRAND = "#f89232"
SERVO = "#2b2f36"
SERVO_EDGE = "#1a1d22"
METAL = "#c9ced6"
METAL_EDGE = "#8b939e"
HORN = "#e5e7eb"

# Joint centres in picture units (panel position + (15, 5)).
BASE = (165, 505)
SHOULDER = (125, 405)
ELBOW = (307, 267)
WRIST = (290, 97)
TURN = (222, 92)
GRIP = (150, 90)


def link(a, b, width):
    """A bracket between two joints: an edged metal bar."""
    return [
        "-stroke", METAL_EDGE, "-strokewidth", str(width + 6), "-draw", f"line {a[0]},{a[1]} {b[0]},{b[1]}",
        "-stroke", METAL, "-strokewidth", str(width), "-draw", f"line {a[0]},{a[1]} {b[0]},{b[1]}",
        "-stroke", "none",
    ]


def servo(centre, w, h, horn=14):
    """A servo body with its output horn in the middle."""
    x, y = centre
    return [
        "-fill", SERVO, "-stroke", SERVO_EDGE, "-strokewidth", "2",
        "-draw", f"roundrectangle {x - w // 2},{y - h // 2} {x + w // 2},{y + h // 2} 6,6",
        "-stroke", "none", "-fill", BRAND, "-draw", f"circle {x},{y} {x + horn},{y}",
        "-fill", HORN, "-draw", f"circle {x},{y} {x + horn // 3},{y}",
    ]


def picture():
    commands = [
        # Ground shadow and base plate with the base-turn servo.
        "-fill", "#00000022", "-draw", f"ellipse {BASE[0]},{H - 22} 130,14 0,360",
        "-fill", SERVO, "-stroke", SERVO_EDGE, "-strokewidth", "2",
        "-draw", f"roundrectangle {BASE[0] - 120},{H - 60} {BASE[0] + 120},{H - 22} 12,12",
        "-stroke", "none", "-fill", BRAND, "-draw", f"rectangle {BASE[0] - 104},{H - 46} {BASE[0] + 104},{H - 40}",
        "-fill", "#3a3f47", "-draw", f"roundrectangle {BASE[0] - 62},{BASE[1] - 32} {BASE[0] + 62},{H - 58} 10,10",
    ]
    commands += servo(BASE, 96, 40, horn=16)
    commands += link((BASE[0] - 30, BASE[1] - 20), SHOULDER, 30)
    commands += link(SHOULDER, ELBOW, 34)
    commands += link(ELBOW, WRIST, 28)
    commands += link(WRIST, TURN, 26)
    commands += servo(SHOULDER, 54, 62, horn=17)
    commands += servo(ELBOW, 52, 58, horn=16)
    commands += servo(WRIST, 46, 50, horn=14)
    commands += servo(TURN, 40, 44, horn=12)
    # The gripper: its servo on the wrist, a palm and two fingers opening to the left.
    commands += servo((GRIP[0] + 30, GRIP[1]), 34, 40, horn=10)
    commands += [
        "-fill", METAL, "-stroke", METAL_EDGE, "-strokewidth", "3",
        "-draw", f"roundrectangle {GRIP[0] - 14},{GRIP[1] - 44} {GRIP[0] + 8},{GRIP[1] + 44} 5,5",
        "-draw", f"polygon {GRIP[0] - 14},{GRIP[1] - 44} {GRIP[0] - 96},{GRIP[1] - 56} "
                 f"{GRIP[0] - 100},{GRIP[1] - 40} {GRIP[0] - 14},{GRIP[1] - 24}",
        "-draw", f"polygon {GRIP[0] - 14},{GRIP[1] + 44} {GRIP[0] - 96},{GRIP[1] + 56} "
                 f"{GRIP[0] - 100},{GRIP[1] + 40} {GRIP[0] - 14},{GRIP[1] + 24}",
        "-stroke", "none", "-fill", BRAND,
        "-draw", f"rectangle {GRIP[0] - 98},{GRIP[1] - 50} {GRIP[0] - 84},{GRIP[1] - 40}",
        "-draw", f"rectangle {GRIP[0] - 98},{GRIP[1] + 40} {GRIP[0] - 84},{GRIP[1] + 50}",
    ]
    return commands


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    subprocess.run(["convert", "-size", f"{W}x{H}", "xc:none", *picture(), "-strip", OUT], check=True)


if __name__ == "__main__":
    main()
