#!/usr/bin/env python3
"""Draws the product pictures under assets/images with ImageMagick.

Simple flat illustrations, one look per product kind (desk arm, humanoid, car,
quadruped, board) in the product's own colour. Run from the repository root:
    python3 tools/make_product_pictures.py
"""
import os
import subprocess

W, H = 480, 360
PRODUCTS = {
    # file: (kind, main colour)
    "dovrel": ("car", "#3b82f6"), "brevian": ("arm", "#f89232"), "quorbin": ("humanoid", "#10b981"),
    "miravel": ("car", "#8b5cf6"), "solvane": ("arm", "#ef4444"), "vindrel": ("quadruped", "#0ea5e9"),
    "taldris": ("humanoid", "#f59e0b"), "brastow": ("car", "#64748b"), "wendrop": ("arm", "#14b8a6"),
    "halvek": ("humanoid", "#6366f1"), "ulmaro": ("car", "#22c55e"), "skollet": ("quadruped", "#f97316"),
    "fallorn": ("arm", "#a855f7"), "nuvrek": ("board", "#0f766e"), "grellin": ("car", "#e11d48"),
    "crondle": ("humanoid", "#0284c7"), "selvoy": ("quadruped", "#84cc16"), "pembrik": ("board", "#1d4ed8"),
    "dessik": ("arm", "#db2777"), "ostrel": ("car", "#ca8a04"), "yarrowel": ("board", "#7c3aed"),
    "tiramel": ("humanoid", "#059669"), "vepranth": ("quadruped", "#dc2626"), "quennet": ("car", "#2563eb"),
}

DARK = "#2b2f36"
LIGHT = "#f4f5f7"


def shadow():
    return ["-fill", "#00000022", "-draw", f"ellipse {W//2},{H-48} 150,16 0,360"]


def car(c):
    return shadow() + [
        "-fill", c, "-draw", "roundrectangle 110,170 370,260 26,26",
        "-fill", LIGHT, "-draw", "roundrectangle 140,185 340,215 10,10",
        "-fill", DARK, "-draw", "roundrectangle 215,120 265,170 8,8",
        "-fill", c, "-draw", "circle 240,112 240,92",
        "-fill", DARK, "-draw", "circle 160,270 160,236", "-draw", "circle 320,270 320,236",
        "-fill", "#9aa3ae", "-draw", "circle 160,270 160,254", "-draw", "circle 320,270 320,254",
    ]


def arm(c):
    return shadow() + [
        "-fill", DARK, "-draw", "roundrectangle 170,250 310,300 14,14",
        "-fill", c, "-draw", "roundrectangle 215,170 265,260 20,20",
        "-stroke", c, "-strokewidth", "34", "-draw", "line 240,190 300,110",
        "-draw", "line 300,110 360,150", "-stroke", "none",
        "-fill", DARK, "-draw", "circle 240,190 240,176", "-draw", "circle 300,110 300,96",
        "-fill", LIGHT, "-draw", "circle 240,190 240,184", "-draw", "circle 300,110 300,104",
        "-fill", DARK, "-draw", "roundrectangle 352,140 392,200 8,8",
    ]


def humanoid(c):
    return shadow() + [
        "-fill", c, "-draw", "roundrectangle 200,60 280,130 24,24",
        "-fill", DARK, "-draw", "roundrectangle 212,80 268,108 12,12",
        "-fill", "#7dd3fc", "-draw", "circle 228,94 228,88", "-draw", "circle 252,94 252,88",
        "-fill", c, "-draw", "roundrectangle 190,140 290,230 20,20",
        "-fill", LIGHT, "-draw", "circle 240,180 240,166",
        "-fill", DARK, "-draw", "roundrectangle 160,145 184,225 12,12", "-draw", "roundrectangle 296,145 320,225 12,12",
        "-draw", "roundrectangle 200,236 232,305 12,12", "-draw", "roundrectangle 248,236 280,305 12,12",
    ]


def quadruped(c):
    return shadow() + [
        "-fill", c, "-draw", "roundrectangle 130,130 350,200 30,30",
        "-fill", DARK, "-draw", "roundrectangle 330,110 390,165 16,16",
        "-fill", "#7dd3fc", "-draw", "circle 372,132 372,126",
        "-stroke", DARK, "-strokewidth", "18",
        "-draw", "line 160,190 140,300", "-draw", "line 200,190 215,300",
        "-draw", "line 290,190 275,300", "-draw", "line 320,190 340,300", "-stroke", "none",
        "-fill", LIGHT, "-draw", "roundrectangle 180,145 300,165 8,8",
    ]


def board(c):
    pins = []
    for i in range(12):
        x = 130 + i * 19
        pins += ["-draw", f"rectangle {x},92 {x+9},104", "-draw", f"rectangle {x},256 {x+9},268"]
    return shadow() + [
        "-fill", c, "-draw", "roundrectangle 110,100 370,260 14,14",
        "-fill", DARK, "-draw", "roundrectangle 190,140 290,220 6,6",
        "-fill", "#9aa3ae", "-draw", "roundrectangle 320,130 380,180 4,4",
        "-fill", "#d4af37", *pins,
        "-fill", LIGHT, "-draw", "circle 128,118 128,112", "-draw", "circle 352,242 352,236",
    ]


def desk_arm(c, end):
    """The SO-ARM101 arm at 640x360: base, two links and the end the user tells apart by."""
    return [
        "-fill", "#00000030", "-draw", "ellipse 320,312 170,16 0,360",
        "-fill", DARK, "-draw", "roundrectangle 230,270 410,312 14,14",
        "-fill", c, "-draw", "roundrectangle 292,190 348,276 20,20",
        "-stroke", c, "-strokewidth", "36", "-draw", "line 320,205 390,110",
        "-draw", "line 390,110 470,150", "-stroke", "none",
        "-fill", DARK, "-draw", "circle 320,205 320,190", "-draw", "circle 390,110 390,95",
        "-fill", LIGHT, "-draw", "circle 320,205 320,198", "-draw", "circle 390,110 390,103",
    ] + end


# The leader ends in a handle with a trigger, the follower in a two-finger gripper.
LEADER_END = ["-fill", DARK, "-draw", "roundrectangle 462,132 500,222 12,12",
              "-fill", "#f89232", "-draw", "roundrectangle 446,170 466,200 6,6"]
FOLLOWER_END = ["-fill", DARK, "-draw", "roundrectangle 458,128 498,170 8,8",
                "-draw", "roundrectangle 460,168 472,228 4,4", "-draw", "roundrectangle 484,168 496,228 4,4"]


def bus_chain():
    """The board and six servos in a daisy chain of three-pin cables."""
    commands = ["-fill", "#1d4ed8", "-draw", "roundrectangle 30,140 130,220 10,10",
                "-fill", LIGHT, "-draw", "rectangle 118,170 134,190"]
    x = 170
    for i in range(6):
        commands += ["-stroke", "#e5e7eb", "-strokewidth", "6", "-draw", f"line {x - 36},180 {x},180", "-stroke", "none",
                     "-fill", DARK, "-draw", f"roundrectangle {x},150 {x + 50},210 8,8",
                     "-fill", "#f89232", "-draw", f"circle {x + 25},180 {x + 25},168"]
        x += 76
    return commands


def connection_overview():
    """Leader and follower side by side, each board on its own power and USB cable to the
    computer, the cables clear of the joints."""
    def half(end):
        return ["(", "-size", "640x360", "xc:none", *desk_arm("#f89232", end), "-resize", "50%", ")"]
    return [*half(LEADER_END), "-geometry", "+10+150", "-composite",
            *half(FOLLOWER_END), "-geometry", "+310+150", "-composite",
            "-fill", "#1f2329", "-draw", "roundrectangle 250,30 390,110 8,8",
            "-fill", "#9aa3ae", "-draw", "roundrectangle 262,42 378,98 4,4",
            "-fill", "#1f2329", "-draw", "roundrectangle 230,110 410,120 4,4",
            "-fill", "none", "-stroke", "#1d4ed8", "-strokewidth", "4",
            "-draw", "polyline 215,296 270,296 300,118", "-draw", "polyline 425,296 370,296 340,118",
            "-stroke", "#64748b", "-draw", "polyline 125,300 60,300 40,340",
            "-draw", "polyline 515,300 580,300 600,340", "-stroke", "none"]


def camera_follower_mount():
    """The follower with a small camera fixed beside the gripper, looking ahead of it, its
    cable led along the links with slack at each joint."""
    return [*desk_arm("#f89232", FOLLOWER_END),
            "-fill", "#1f2329", "-draw", "roundrectangle 500,118 536,146 6,6",
            "-fill", "#60a5fa", "-draw", "circle 528,132 528,124",
            "-fill", "#60a5fa30", "-draw", "polygon 536,124 632,92 632,200 536,142",
            "-fill", "none", "-stroke", "#64748b", "-strokewidth", "3",
            "-draw", "bezier 504,146 470,190 420,150 380,170",
            "-draw", "bezier 380,170 330,200 300,240 270,296", "-stroke", "none"]


def camera_layout():
    """Both cameras at 640x310: the environment camera on its own stand taking in the arm,
    the object and the drop zone; the wrist camera at the follower's end."""
    return ["(", "-size", "640x360", "xc:none", *desk_arm("#f89232", FOLLOWER_END), "-resize", "80%", ")",
            "-geometry", "+150+30", "-composite",
            "-fill", "#2563eb", "-draw", "roundrectangle 560,250 600,270 4,4",
            "-fill", "#16a34a40", "-draw", "roundrectangle 520,236 630,286 8,8",
            "-fill", "#1f2329", "-draw", "roundrectangle 56,40 64,290 3,3",
            "-draw", "roundrectangle 30,284 90,294 4,4",
            "-draw", "roundrectangle 40,22 92,52 6,6",
            "-fill", "#60a5fa", "-draw", "circle 82,37 82,30",
            "-fill", "#60a5fa22", "-draw", "polygon 92,30 640,0 640,310 92,46",
            "-fill", "#1f2329", "-draw", "roundrectangle 520,112 548,132 5,5",
            "-fill", "#60a5fa", "-draw", "circle 541,122 541,116"]


def lerobot_series():
    """The LeRobot&VLA series picture: orange to dark with the follower arm."""
    return ["-size", "640x360", "gradient:#f89232-#1f2329", "-rotate", "0"] + desk_arm("#f4f5f7", FOLLOWER_END)


def l_pose(c, end_colour, handle):
    """An arm in the calibration middle pose at 640x480: base to the front, upper arm
    near vertical, forearm level, the end (gripper or handle) pointing left."""
    end = (["-fill", end_colour, "-draw", "roundrectangle 118,128 170,176 10,10",
            "-fill", "#f89232", "-draw", "roundrectangle 132,176 152,214 6,6"] if handle else
           ["-fill", end_colour, "-draw", "roundrectangle 130,130 176,172 8,8",
            "-draw", "roundrectangle 112,134 132,146 4,4", "-draw", "roundrectangle 112,156 132,168 4,4"])
    return [
        "-fill", "#00000030", "-draw", "ellipse 330,424 170,18 0,360",
        "-fill", DARK, "-draw", "roundrectangle 240,380 420,424 14,14",
        "-fill", c, "-draw", "roundrectangle 302,300 358,388 20,20",
        "-stroke", c, "-strokewidth", "38", "-draw", "line 330,320 330,150",
        "-draw", "line 330,150 180,150", "-stroke", "none",
        "-fill", DARK, "-draw", "circle 330,320 330,304", "-draw", "circle 330,150 330,134",
        "-fill", LIGHT, "-draw", "circle 330,320 330,312", "-draw", "circle 330,150 330,142",
        # the right angle the pose is named after
        "-fill", "none", "-stroke", "#1d4ed8", "-strokewidth", "4", "-draw", "polyline 300,190 300,180 290,180",
        "-stroke", "none",
    ] + end


def motor_ids():
    """The arm with its six servos numbered from the base (1) to the end (6)."""
    spots = [(320, 396), (320, 292), (396, 176), (470, 208), (520, 236), (560, 290)]
    commands = ["-fill", "#00000030", "-draw", "ellipse 320,430 170,16 0,360",
                "-fill", DARK, "-draw", "roundrectangle 230,384 410,428 14,14",
                "-fill", "#f89232", "-draw", "roundrectangle 292,290 348,390 20,20",
                "-stroke", "#f89232", "-strokewidth", "36", "-draw", "line 320,300 396,176",
                "-draw", "line 396,176 500,220", "-stroke", "none",
                "-fill", DARK, "-draw", "roundrectangle 490,200 540,250 8,8",
                "-draw", "roundrectangle 530,236 546,320 4,4", "-draw", "roundrectangle 560,236 576,320 4,4"]
    for number, (x, y) in enumerate(spots, start=1):
        commands += ["-fill", "#1d4ed8", "-stroke", LIGHT, "-strokewidth", "3", "-draw", f"circle {x},{y} {x},{y - 22}",
                     "-stroke", "none", "-fill", LIGHT, "-pointsize", "26", "-gravity", "NorthWest",
                     "-annotate", f"+{x - 8}+{y - 15}", str(number)]
    return commands


def teleoperation_demo():
    """A dark leader moved by hand beside the light follower copying it."""
    def half(colour, end):
        return ["(", "-size", "640x360", "xc:none", *desk_arm(colour, end), "-resize", "60%", ")"]
    return [*half("#2b2f36", LEADER_END), "-geometry", "+20+150", "-composite",
            *half("#f4f5f7", FOLLOWER_END), "-geometry", "+380+150", "-composite",
            "-fill", "#f2c9a0", "-draw", "roundrectangle 268,170 312,214 16,16",
            "-fill", "none", "-stroke", "#1d4ed8", "-strokewidth", "5", "-draw", "line 340,150 420,150",
            "-draw", "polyline 406,138 420,150 406,162", "-stroke", "none"]


def arm_setup_pictures():
    """The pictures of the motor, calibration and teleoperation steps."""
    folder = "assets/images/lerobot/soarm101"
    os.makedirs(folder, exist_ok=True)
    subprocess.run(["convert", "-size", "640x453", "xc:#eef1f5", *motor_ids(), "-strip",
                    f"{folder}/so101_motor_ids.png"], check=True)
    subprocess.run(["convert", "-size", "640x480", "xc:#eef1f5", *l_pose("#f4f5f7", DARK, False), "-strip",
                    "-quality", "88", f"{folder}/so101_calibration_follower.jpg"], check=True)
    subprocess.run(["convert", "-size", "640x480", "xc:#eef1f5", *l_pose("#2b2f36", "#f89232", True), "-strip",
                    "-quality", "88", f"{folder}/so101_calibration_leader.jpg"], check=True)
    subprocess.run(["convert", "-size", "768x400", "xc:#dfe4ea", *teleoperation_demo(), "-strip", "-quality", "88",
                    f"{folder}/so101_teleoperation_demo.jpg"], check=True)


KINDS = {"car": car, "arm": arm, "humanoid": humanoid, "quadruped": quadruped, "board": board}


def draw(path, commands):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["convert", "-size", f"{W}x{H}", "xc:none", *commands, "-strip", path], check=True)


def main():
    for name, (kind, colour) in PRODUCTS.items():
        draw(f"assets/images/device_setup/products/{name}.png", KINDS[kind](colour))
    # The generic picture: a robot with a compute board for a body.
    draw("assets/images/device_setup/jetson_robot.png", humanoid("#76b900"))
    # The Jetson and Raspberry-Pi series: a single-board computer.
    draw("assets/images/product_series/jetson.webp", board("#76b900") + ["-quality", "90"])
    # LeRobot: the series picture, the two arms of the SO-ARM101 pair and the servo bus.
    subprocess.run(["convert", *lerobot_series(), "-strip", "-quality", "88",
                    "assets/images/product_series/lerobot_vla.webp"], check=True)
    os.makedirs("assets/images/lerobot/soarm101", exist_ok=True)
    for name, end in (("so101_leader", LEADER_END), ("so101_follower", FOLLOWER_END)):
        subprocess.run(["convert", "-size", "640x360", "xc:#eef1f5", *desk_arm("#f89232", end), "-strip",
                        "-quality", "88", f"assets/images/lerobot/soarm101/{name}.webp"], check=True)
    subprocess.run(["convert", "-size", "640x360", "xc:#eef1f5", *bus_chain(), "-strip", "-quality", "88",
                    "assets/images/lerobot/soarm101/so101_bus_chain.jpg"], check=True)
    subprocess.run(["convert", "-size", "640x360", "xc:#eef1f5", *connection_overview(), "-strip", "-quality", "88",
                    "assets/images/lerobot/soarm101/so101_connection_overview.jpg"], check=True)
    arm_setup_pictures()
    camera_pictures()
    record_pictures()


def camera_pictures():
    subprocess.run(["convert", "-size", "640x360", "xc:#eef1f5", *camera_follower_mount(), "-strip", "-quality", "88",
                    "assets/images/lerobot/soarm101/so101_camera_follower_mount.jpg"], check=True)
    subprocess.run(["convert", "-size", "640x310", "xc:#eef1f5", *camera_layout(), "-strip", "-quality", "88",
                    "assets/images/lerobot/soarm101/so101_camera_layout.jpg"], check=True)


def record_scene(cube_in_gripper):
    """The recording layout at 640x384: the white follower, a red cube and a red container
    on the desk; with the cube in the gripper, an arrow towards the container."""
    cube = (["-fill", "#dc2626", "-draw", "roundrectangle 462,196 494,228 4,4"] if cube_in_gripper else
            ["-fill", "#00000025", "-draw", "ellipse 130,338 30,6 0,360",
             "-fill", "#dc2626", "-draw", "roundrectangle 106,298 154,338 5,5"])
    arrow = (["-fill", "none", "-stroke", "#1d4ed8", "-strokewidth", "5", "-draw", "line 512,220 548,268",
              "-draw", "polyline 532,264 548,268 550,252", "-stroke", "none"] if cube_in_gripper else [])
    return ["-fill", "#d5dae1", "-draw", "rectangle 0,320 640,384",
            "(", "-size", "640x360", "xc:none", *desk_arm(LIGHT, FOLLOWER_END), ")", "-geometry", "+0+24", "-composite",
            "-fill", "#b91c1c", "-draw", "roundrectangle 510,300 620,344 8,8",
            "-fill", "#ef4444", "-draw", "roundrectangle 518,300 612,312 4,4", *cube, *arrow]


def record_pictures():
    folder = "assets/images/lerobot/soarm101"
    for name, held in (("so101_record_start", False), ("so101_record_place", True)):
        subprocess.run(["convert", "-size", "640x384", "xc:#eef1f5", *record_scene(held), "-strip", "-quality", "88",
                        f"{folder}/{name}.jpg"], check=True)


if __name__ == "__main__":
    main()
