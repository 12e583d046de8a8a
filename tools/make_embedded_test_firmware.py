#!/usr/bin/env python3
"""Writes the small firmware images the built-in boards catalog ships and prints the
catalog's segment lines (path, size, sha256). The images are test patterns of our own:
enough for the flash flow end to end, not programs that run on the boards."""
import hashlib
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "embedded", "firmwares")


def pattern(seed: int, size: int) -> bytes:
    value = seed & 0xFFFFFFFF
    out = bytearray()
    while len(out) < size:
        value = (value * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((value >> 16) & 0xFF)
    return bytes(out)


def esp_image(seed: int, size: int) -> bytes:
    # ESP image header: magic, one segment, flash mode DIO, 4 MB / 40 MHz.
    header = struct.pack("<BBBBI", 0xE9, 1, 2, 0x20, 0x40080000)
    return header + pattern(seed, size - len(header))


def intel_hex(base: int, data: bytes) -> bytes:
    lines = []

    def record(kind: int, address: int, payload: bytes) -> None:
        body = bytes([len(payload), (address >> 8) & 0xFF, address & 0xFF, kind]) + payload
        checksum = (-sum(body)) & 0xFF
        lines.append(":" + (body + bytes([checksum])).hex().upper())

    upper = None
    for offset in range(0, len(data), 16):
        address = base + offset
        if address >> 16 != upper:
            upper = address >> 16
            record(4, 0, struct.pack(">H", upper))
        record(0, address & 0xFFFF, data[offset:offset + 16])
    record(1, 0, b"")
    return ("\n".join(lines) + "\n").encode("ascii")


IMAGES = {
    "esp32/devkit-demo-bootloader.bin": esp_image(1, 1024),
    "esp32/devkit-demo-partitions.bin": pattern(2, 256),
    "esp32/devkit-demo-app.bin": esp_image(3, 4096),
    "esp32s3/s3-demo-merged.bin": esp_image(4, 6144),
    "esp32c3/c3-demo-merged.bin": esp_image(5, 3072),
    "stm32/f103-blink.bin": pattern(6, 2048),
    "avr/uno-blink.hex": intel_hex(0x0000, pattern(7, 512)),
    "k210/k210-demo.bin": pattern(8, 4096),
    "microbit/microbit-demo.hex": intel_hex(0x0000, pattern(9, 1024)),
}


def main() -> int:
    for name, data in IMAGES.items():
        path = os.path.join(ROOT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
        print(f"assets/embedded/firmwares/{name}\t{len(data)}\t{hashlib.sha256(data).hexdigest()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
