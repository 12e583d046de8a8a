#!/usr/bin/env python3
"""Draws the phone onboarding's power-step picture with ImageMagick.

A flat illustration of a robot controller board seen from the front, its power
button ringed in the accent colour with a pressing finger mark. Run from the
repository root:
    python3 tools/make_power_button_picture.py
"""
import subprocess

W, H = 944, 800
ACCENT = "#f89232"
BOARD = "#2b2f36"
LIGHT = "#f4f5f7"
OUT = "assets/images/device_setup/jetson_power_button.png"


def main():
    draw = [
        # shadow and board
        "-fill", "#00000022", "-draw", f"ellipse {W//2},{H-90} 330,26 0,360",
        "-fill", BOARD, "-draw", "roundrectangle 150,180 794,660 36,36",
        "-fill", "#3a404a", "-draw", "roundrectangle 190,220 560,620 18,18",
        # heat sink fins
        "-fill", "#59616d",
    ]
    for i in range(9):
        x = 215 + i * 38
        draw += ["-draw", f"roundrectangle {x},250 {x+20},590 6,6"]
    draw += [
        # ports along the right edge
        "-fill", "#9aa3ae", "-draw", "roundrectangle 620,230 760,290 8,8",
        "-draw", "roundrectangle 620,310 760,370 8,8",
        "-fill", "#6b7280", "-draw", "roundrectangle 640,245 740,275 4,4",
        "-draw", "roundrectangle 640,325 740,355 4,4",
        # status light
        "-fill", "#30d158", "-draw", "circle 640,420 640,410",
        # power button with its ring
        "-fill", "none", "-stroke", ACCENT, "-strokewidth", "14",
        "-draw", "circle 690,540 690,470",
        "-stroke", "none", "-fill", LIGHT, "-draw", "circle 690,540 690,500",
        "-fill", "none", "-stroke", ACCENT, "-strokewidth", "8",
        "-draw", "arc 668,518 712,562 -50,230",
        "-draw", "line 690,510 690,538",
        "-stroke", "none",
        # the press: a finger tip coming from below right
        "-fill", "#f2c6a0", "-draw", "roundrectangle 730,560 850,760 56,56",
        "-fill", "#e8b48a", "-draw", "roundrectangle 750,575 830,620 30,30",
    ]
    subprocess.run(["convert", "-size", f"{W}x{H}", "xc:none", *draw, OUT], check=True)


if __name__ == "__main__":
    main()
