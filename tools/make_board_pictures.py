#!/usr/bin/env python3
"""Writes the pictures of the built-in boards catalog's products as SVG.

Each board is drawn from above on a transparent background with a soft shadow, in the
flat look of the device pictures (make_product_pictures.py): the board in its own
colour, its chips, connectors, pin headers and what tells it apart (the ESP32 module's
antenna, the camera, the Uno's USB-B socket, the micro:bit's LED grid). board.svg is
the picture of a board whose catalog entry names none. The catalog (assets/embedded/
catalog.json) names each file in its product's "image". Run from the repository root:
    python3 tools/make_board_pictures.py
"""
import os

OUT = "assets/embedded/pictures"
W, H = 480, 360

DARK = "#1f2329"
METAL = "#b8c0ca"
METAL_DARK = "#8a939e"
GOLD = "#d4af37"
LIGHT = "#f4f5f7"
HOLE = "#0f1114"


def pcb(x, y, w, h, colour, rx=12):
    """The board itself, with its soft shadow just under its lower edge."""
    return (f'<ellipse cx="{x + w / 2}" cy="{y + h + 12}" rx="{w * 0.55:.0f}" ry="14" fill="#000000" opacity="0.14"/>'
            f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{colour}"/>')


def header(x, y, count, horizontal=True, step=16):
    """A pin header: a black strip with gold pins."""
    if horizontal:
        strip = f'<rect x="{x - 4}" y="{y - 4}" width="{count * step}" height="{step}" rx="2" fill="{DARK}"/>'
        pins = "".join(f'<rect x="{x + i * step}" y="{y}" width="{step - 8}" height="{step - 8}" fill="{GOLD}"/>'
                       for i in range(count))
    else:
        strip = f'<rect x="{x - 4}" y="{y - 4}" width="{step}" height="{count * step}" rx="2" fill="{DARK}"/>'
        pins = "".join(f'<rect x="{x}" y="{y + i * step}" width="{step - 8}" height="{step - 8}" fill="{GOLD}"/>'
                       for i in range(count))
    return strip + pins


def pads(x, y, count, horizontal=True, step=16, r=4):
    """Castellated or through-hole pads along an edge."""
    if horizontal:
        return "".join(f'<circle cx="{x + i * step}" cy="{y}" r="{r + 2}" fill="{GOLD}"/>'
                       f'<circle cx="{x + i * step}" cy="{y}" r="{r - 1}" fill="{HOLE}"/>' for i in range(count))
    return "".join(f'<circle cx="{x}" cy="{y + i * step}" r="{r + 2}" fill="{GOLD}"/>'
                   f'<circle cx="{x}" cy="{y + i * step}" r="{r - 1}" fill="{HOLE}"/>' for i in range(count))


def esp_module(x, y, w=96, h=130):
    """The ESP32 module: a metal shield under the PCB antenna's zigzag."""
    antenna = h * 0.26
    zig = (f'M{x + 14} {y + antenna - 8} v-14 h14 v14 h14 v-14 h14 v14 h14 v-14 h14 v14')
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="4" fill="{DARK}"/>'
            + f'<path d="{zig}" stroke="{GOLD}" stroke-width="4" fill="none"/>'
            + f'<rect x="{x + 8}" y="{y + antenna}" width="{w - 16}" height="{h - antenna - 8}" rx="3" fill="{METAL}"/>'
            + f'<rect x="{x + 8}" y="{y + antenna}" width="{w - 16}" height="6" fill="{METAL_DARK}"/>')


def chip(x, y, size, legs=6, colour=DARK):
    """A square chip with legs on four sides."""
    step = size / (legs + 1)
    out = ""
    for i in range(1, legs + 1):
        o = step * i
        out += (f'<rect x="{x + o - 2:.1f}" y="{y - 6}" width="4" height="6" fill="{METAL}"/>'
                f'<rect x="{x + o - 2:.1f}" y="{y + size}" width="4" height="6" fill="{METAL}"/>'
                f'<rect x="{x - 6}" y="{y + o - 2:.1f}" width="6" height="4" fill="{METAL}"/>'
                f'<rect x="{x + size}" y="{y + o - 2:.1f}" width="6" height="4" fill="{METAL}"/>')
    return out + (f'<rect x="{x}" y="{y}" width="{size}" height="{size}" rx="3" fill="{colour}"/>'
                  f'<circle cx="{x + 7}" cy="{y + 7}" r="3" fill="#3a3f47"/>')


def usb_c(x, y, vertical=False):
    if vertical:
        return f'<rect x="{x}" y="{y}" width="16" height="34" rx="7" fill="{METAL}"/><rect x="{x + 5}" y="{y + 6}" width="6" height="22" rx="3" fill="{HOLE}"/>'
    return f'<rect x="{x}" y="{y}" width="34" height="16" rx="7" fill="{METAL}"/><rect x="{x + 6}" y="{y + 5}" width="22" height="6" rx="3" fill="{HOLE}"/>'


def micro_usb(x, y):
    return f'<path d="M{x} {y} h34 v14 l-5 5 h-24 l-5 -5 z" fill="{METAL}"/><rect x="{x + 7}" y="{y + 5}" width="20" height="5" fill="{HOLE}"/>'


def button(x, y, size=16):
    return (f'<rect x="{x}" y="{y}" width="{size}" height="{size}" rx="2" fill="{METAL_DARK}"/>'
            f'<circle cx="{x + size / 2}" cy="{y + size / 2}" r="{size * 0.3}" fill="{DARK}"/>')


def led(x, y, colour):
    return f'<rect x="{x}" y="{y}" width="8" height="5" rx="1" fill="{colour}"/>'


def lens(cx, cy, r):
    return (f'<rect x="{cx - r - 10}" y="{cy - r - 10}" width="{2 * r + 20}" height="{2 * r + 20}" rx="6" fill="{DARK}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#3a3f47"/><circle cx="{cx}" cy="{cy}" r="{r * 0.68}" fill="#111418"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r * 0.36}" fill="#1e3a8a"/>'
            f'<circle cx="{cx - r * 0.3}" cy="{cy - r * 0.3}" r="{r * 0.14}" fill="#ffffff" opacity="0.7"/>')


def esp32_devkit():
    return (pcb(90, 110, 300, 150, "#334155", rx=10)
            + pads(112, 124, 16) + pads(112, 246, 16)
            + esp_module(250, 140, 118, 90)
            + micro_usb(84, 168) + button(140, 150) + button(140, 190)
            + chip(190, 160, 34, 4, "#111418") + led(150, 222, "#ef4444"))


def esp32s3_cam():
    return (pcb(120, 90, 240, 190, "#1e3a8a")
            + pads(140, 104, 14) + pads(140, 266, 14)
            + esp_module(140, 130, 92, 120)
            + f'<rect x="262" y="150" width="60" height="22" rx="2" fill="#f59e0b"/>'
            + lens(292, 212, 26)
            + usb_c(332, 120, vertical=True) + button(334, 166) + led(338, 244, "#22c55e"))


def esp32c3_mini():
    return (pcb(160, 100, 160, 170, "#0f766e", rx=14)
            + pads(176, 120, 9, horizontal=False, step=16) + pads(304, 120, 9, horizontal=False, step=16)
            + esp_module(196, 112, 88, 96)
            + usb_c(223, 258) + button(196, 222) + button(268, 222) + led(236, 228, "#38bdf8"))


def uno():
    c = "#00878f"
    return (f'<ellipse cx="240" cy="282" rx="180" ry="14" fill="#000000" opacity="0.14"/>'
            + f'<path d="M70 90 h320 l20 18 v46 l-12 12 v78 l12 12 v14 h-340 z" fill="{c}"/>'
            + f'<rect x="52" y="118" width="78" height="56" rx="4" fill="{METAL}"/><rect x="64" y="130" width="54" height="32" rx="2" fill="{METAL_DARK}"/>'
            + f'<rect x="56" y="204" width="62" height="46" rx="6" fill="{DARK}"/><circle cx="87" cy="227" r="10" fill="#3a3f47"/>'
            + header(176, 100, 14) + header(200, 264, 12)
            + f'<rect x="214" y="188" width="150" height="34" rx="3" fill="{DARK}"/>'
            + "".join(f'<rect x="{220 + i * 10}" y="182" width="4" height="6" fill="{METAL}"/>'
                      f'<rect x="{220 + i * 10}" y="222" width="4" height="6" fill="{METAL}"/>' for i in range(14))
            + f'<path d="M214 200 a6 6 0 0 0 0 10" fill="#3a3f47"/>'
            + button(146, 122) + f'<ellipse cx="170" cy="214" rx="14" ry="7" fill="{METAL}"/>'
            + led(150, 160, "#22c55e") + led(150, 172, "#f59e0b"))


def stm32_f103():
    return (pcb(60, 130, 360, 110, "#1d4ed8", rx=8)
            + pads(84, 142, 20) + pads(84, 228, 20)
            + micro_usb(46, 170)
            + chip(238, 160, 50, 8)
            + f'<ellipse cx="180" cy="186" rx="18" ry="8" fill="{METAL}"/>'
            + f'<rect x="330" y="164" width="22" height="18" rx="2" fill="{DARK}"/><rect x="330" y="190" width="22" height="18" rx="2" fill="{DARK}"/>'
            + f'<rect x="334" y="166" width="14" height="8" fill="#facc15"/><rect x="334" y="198" width="14" height="8" fill="#facc15"/>'
            + button(120, 196) + led(370, 178, "#ef4444"))


def microbit():
    kit = "#f59e0b"
    leds = "".join(f'<rect x="{200 + col * 18}" y="{116 + row * 18}" width="7" height="10" rx="1" fill="#ef4444"/>'
                   for row in range(5) for col in range(5)
                   if (row, col) in {(1, 1), (1, 3), (3, 0), (3, 4), (4, 1), (4, 2), (4, 3)})
    dim = "".join(f'<rect x="{200 + col * 18}" y="{116 + row * 18}" width="7" height="10" rx="1" fill="#4b5563"/>'
                  for row in range(5) for col in range(5))
    rings = "".join(f'<circle cx="{x}" cy="226" r="11" fill="{GOLD}"/><circle cx="{x}" cy="226" r="6" fill="{HOLE}"/>'
                    for x in (152, 196, 240, 284, 328))
    fingers = "".join(f'<rect x="{146 + i * 7}" y="238" width="4" height="14" fill="{GOLD}"/>' for i in range(27))
    # The expansion board the micro:bit stands in.
    return (pcb(60, 220, 360, 70, kit, rx=18)
            + header(84, 252, 6) + header(300, 252, 6)
            + f'<rect x="136" y="236" width="208" height="22" rx="3" fill="{DARK}"/>'
            # The micro:bit.
            + f'<path d="M140 96 h200 a12 12 0 0 1 12 12 v136 h-224 v-136 a12 12 0 0 1 12 -12 z" fill="#2b2f36"/>'
            + dim + leds
            + f'<rect x="146" y="146" width="30" height="30" rx="4" fill="{METAL_DARK}"/><circle cx="161" cy="161" r="10" fill="{DARK}"/>'
            + f'<rect x="304" y="146" width="30" height="30" rx="4" fill="{METAL_DARK}"/><circle cx="319" cy="161" r="10" fill="{DARK}"/>'
            + rings + fingers)


def k210_vision():
    return (pcb(100, 90, 280, 190, "#4338ca", rx=14)
            + header(122, 102, 8) + header(122, 258, 8)
            + lens(186, 184, 40)
            + chip(268, 150, 56, 8)
            + f'<rect x="262" y="226" width="70" height="16" rx="2" fill="{DARK}"/>'
            + usb_c(346, 130, vertical=True) + button(348, 180) + led(350, 224, "#22c55e"))


def board():
    return (pcb(100, 100, 280, 170, "#3f6f5a")
            + pads(124, 116, 15) + pads(124, 254, 15)
            + chip(200, 150, 70, 8)
            + usb_c(86, 170) + button(318, 168) + led(320, 210, "#22c55e"))


PICTURES = {
    "orvex-esp32-devkit": esp32_devkit,
    "orvex-esp32s3-cam": esp32s3_cam,
    "orvex-esp32c3-mini": esp32c3_mini,
    "orvex-uno": uno,
    "orvex-stm32-f103": stm32_f103,
    "orvex-microbit": microbit,
    "orvex-k210-vision": k210_vision,
    "board": board,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in PICTURES.items():
        with open(f"{OUT}/{name}.svg", "w", encoding="utf-8") as out:
            out.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
                      f'{draw()}\n</svg>\n')


if __name__ == "__main__":
    main()
