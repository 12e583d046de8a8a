#!/usr/bin/env python3
"""Writes the pictures of the connect-new-device page's product series as SVG.

Each series gets a 16:9 scene (its kind of device on a backdrop in its own colour)
and a square logo mark. The Jetson photo is drawn by make_product_pictures.py. Run
from the repository root:
    python3 tools/make_series_pictures.py
"""
import os

OUT = "assets/images/product_series"
W, H = 640, 360

SERIES = {
    # file: (kind, colour, logo text)
    "raspberry_pi": ("sbc", "#c51a4a", "Pi"),
    "esp32": ("module", "#e7352c", "ESP32"),
    "arduino": ("board", "#00979d", "UNO"),
    "stm32": ("chip", "#03234b", "STM32"),
    "k12": ("kit", "#f59e0b", "K12"),
    "vision_modules": ("camera", "#6366f1", "AI"),
    "lerobot": ("arm", "#f89232", "VLA"),
}
LOGO_ONLY = {"jetson": ("#76b900", "JETSON")}

DARK = "#1f2329"
METAL = "#9aa3ae"
GOLD = "#d4af37"


def backdrop(colour):
    return f"""<defs>
  <linearGradient id="bg" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="{colour}"/>
    <stop offset="1" stop-color="{DARK}"/>
  </linearGradient>
  <radialGradient id="glow" cx="0.5" cy="0.55" r="0.6">
    <stop offset="0" stop-color="#ffffff" stop-opacity="0.28"/>
    <stop offset="1" stop-color="#ffffff" stop-opacity="0"/>
  </radialGradient>
</defs>
<rect width="{W}" height="{H}" fill="url(#bg)"/>
<rect width="{W}" height="{H}" fill="url(#glow)"/>
<ellipse cx="320" cy="300" rx="200" ry="18" fill="#000000" opacity="0.25"/>"""


def pins(x0, y, count, step=18, w=9, h=12):
    return "".join(f'<rect x="{x0 + i * step}" y="{y}" width="{w}" height="{h}" fill="{GOLD}"/>' for i in range(count))


def sbc(c):
    return (f'<rect x="170" y="90" width="300" height="200" rx="14" fill="#2f8f4e"/>'
            + pins(190, 98, 14) + f'<rect x="250" y="150" width="80" height="80" rx="6" fill="{DARK}"/>'
            + f'<rect x="360" y="160" width="90" height="60" rx="4" fill="{METAL}"/>'
            + f'<rect x="360" y="232" width="90" height="42" rx="4" fill="{METAL}"/>'
            + f'<circle cx="188" cy="272" r="7" fill="#f4f5f7"/><circle cx="452" cy="108" r="7" fill="#f4f5f7"/>')


def module(c):
    return (f'<rect x="230" y="70" width="180" height="230" rx="10" fill="{DARK}"/>'
            + f'<rect x="250" y="90" width="140" height="100" rx="6" fill="{METAL}"/>'
            + f'<path d="M262 110 h40 v20 h-30 v20 h40 v20 h-50" stroke="{GOLD}" stroke-width="6" fill="none"/>'
            + f'<rect x="270" y="210" width="100" height="70" rx="4" fill="#3a3f47"/>'
            + "".join(f'<rect x="218" y="{90 + i * 18}" width="12" height="9" fill="{GOLD}"/>'
                      f'<rect x="410" y="{90 + i * 18}" width="12" height="9" fill="{GOLD}"/>' for i in range(11)))


def board(c):
    return (f'<path d="M150 100 h320 l20 20 v170 h-340 z" fill="{c}"/>' + pins(200, 106, 14)
            + pins(230, 272, 12) + f'<rect x="150" y="140" width="60" height="50" rx="4" fill="{METAL}"/>'
            + f'<rect x="150" y="215" width="45" height="50" rx="4" fill="{DARK}"/>'
            + f'<rect x="290" y="180" width="130" height="40" rx="4" fill="{DARK}"/>'
            + f'<circle cx="450" cy="250" r="10" fill="#f4f5f7"/>')


def chip(c):
    legs = ""
    for i in range(8):
        o = 120 + i * 18
        legs += (f'<rect x="{o + 80}" y="78" width="8" height="22" fill="{METAL}"/>'
                 f'<rect x="{o + 80}" y="260" width="8" height="22" fill="{METAL}"/>'
                 f'<rect x="208" y="{o - 20}" width="22" height="8" fill="{METAL}"/>'
                 f'<rect x="410" y="{o - 20}" width="22" height="8" fill="{METAL}"/>')
    return (legs + f'<rect x="230" y="100" width="180" height="160" rx="10" fill="{DARK}"/>'
            + f'<circle cx="252" cy="122" r="7" fill="#3a3f47"/>'
            + f'<rect x="262" y="166" width="116" height="28" rx="4" fill="#3a3f47"/>')


def kit(c):
    return (f'<rect x="180" y="150" width="280" height="100" rx="26" fill="{c}"/>'
            + f'<rect x="210" y="165" width="220" height="34" rx="10" fill="#f4f5f7"/>'
            + f'<rect x="295" y="100" width="50" height="50" rx="8" fill="{DARK}"/>'
            + f'<circle cx="320" cy="92" r="18" fill="{c}"/>'
            + f'<circle cx="230" cy="262" r="32" fill="{DARK}"/><circle cx="410" cy="262" r="32" fill="{DARK}"/>'
            + f'<circle cx="230" cy="262" r="15" fill="{METAL}"/><circle cx="410" cy="262" r="15" fill="{METAL}"/>')


def camera(c):
    return (f'<rect x="200" y="110" width="240" height="160" rx="16" fill="{DARK}"/>'
            + f'<circle cx="320" cy="190" r="62" fill="#3a3f47"/><circle cx="320" cy="190" r="42" fill="{c}"/>'
            + f'<circle cx="320" cy="190" r="20" fill="#111418"/><circle cx="306" cy="176" r="7" fill="#ffffff" opacity="0.7"/>'
            + f'<rect x="220" y="126" width="34" height="14" rx="4" fill="{GOLD}"/>'
            + f'<circle cx="414" cy="134" r="7" fill="#22c55e"/>')


def arm(c):
    return (f'<rect x="230" y="250" width="180" height="44" rx="14" fill="{DARK}"/>'
            + f'<rect x="290" y="170" width="60" height="90" rx="22" fill="{c}"/>'
            + f'<path d="M320 190 L390 100 L460 140" stroke="{c}" stroke-width="36" stroke-linecap="round" stroke-linejoin="round" fill="none"/>'
            + f'<circle cx="320" cy="190" r="15" fill="{DARK}"/><circle cx="390" cy="100" r="15" fill="{DARK}"/>'
            + f'<circle cx="320" cy="190" r="6" fill="#f4f5f7"/><circle cx="390" cy="100" r="6" fill="#f4f5f7"/>'
            + f'<path d="M452 128 l26 -6 l8 40 l-14 4 z" fill="{DARK}"/><path d="M466 150 l22 18 l-8 10 l-22 -16 z" fill="{DARK}"/>')


KINDS = {"sbc": sbc, "module": module, "board": board, "chip": chip, "kit": kit, "camera": camera, "arm": arm}


def logo(colour, text):
    size = 56 if len(text) <= 3 else (40 if len(text) <= 5 else 32)
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
<circle cx="128" cy="128" r="112" fill="none" stroke="#ffffff" stroke-width="10"/>
<circle cx="128" cy="128" r="92" fill="{colour}" opacity="0.85"/>
<text x="128" y="{128 + size * 0.36:.0f}" text-anchor="middle" font-family="DejaVu Sans, Helvetica, Arial, sans-serif"
      font-weight="bold" font-size="{size}" fill="#ffffff">{text}</text>
</svg>
"""


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main():
    for name, (kind, colour, mark) in SERIES.items():
        scene = KINDS[kind](colour)
        write(f"{OUT}/{name}.svg", f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" '
              f'viewBox="0 0 {W} {H}">\n{backdrop(colour)}\n{scene}\n</svg>\n')
        write(f"{OUT}/logos/{name}.svg", logo(colour, mark))
    for name, (colour, mark) in LOGO_ONLY.items():
        write(f"{OUT}/logos/{name}.svg", logo(colour, mark))


if __name__ == "__main__":
    main()
