"""The X server's screen as a user sees it: pixels read fast, windows and their
places, pictures of a part of it."""

import ctypes
import ctypes.util
import re

from basics import check, run


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
    ]


class Screen:
    """Reads pixels of the root window fast enough to see a 250 ms frame."""

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                       ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                       ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(None)
        check(self.display, "cannot open the X display")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def pixels(self, x, y, width, height):
        """(r, g, b) of every pixel of the rectangle."""
        image = self.x11.XGetImage(self.display, self.root, x, y, width, height,
                                   0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        check(bool(image), "cannot read the screen")
        img = image.contents
        check(img.bits_per_pixel == 32, f"unexpected {img.bits_per_pixel} bits per pixel")
        data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        result = []
        for row in range(img.height):
            line = data[row * img.bytes_per_line:]
            for col in range(img.width):
                b, g, r = line[col * 4], line[col * 4 + 1], line[col * 4 + 2]
                result.append((r, g, b))
        self.x11.XFree(img.data)
        self.x11.XFree(image)
        return result


def geometry_of(window):
    """(x, y, width, height) of a window on the screen."""
    info = run("xwininfo", "-id", window)
    return tuple(int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
                 for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def new_popup(before):
    """A menu that has opened since before: a new mapped top-level window."""
    return [g for w, g in mapped_top_windows().items() if w not in before and g[0] > 20 and g[1] > 10]


def mapped_top_windows():
    out = run("xwininfo", "-root", "-children", check_status=False)
    windows = {}
    for line in out.splitlines():
        match = re.match(r"\s+(0x[0-9a-f]+) .*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+", line)
        if not match:
            continue
        window = match.group(1)
        info = run("xwininfo", "-id", window, check_status=False)
        if "IsViewable" in info:
            windows[window] = tuple(int(match.group(i)) for i in range(2, 6))
    return windows


def find_window(title_pattern):
    out = run("xdotool", "search", "--onlyvisible", "--name", title_pattern, check_status=False)
    windows = out.split()
    return windows[0] if windows else None


def grab(path, x, y, width, height, scale=1):
    run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
        "-depth", "8", f"PNG32:{path}")
    if scale != 1:  # pixels kept sharp, so that a 22-pixel icon can be seen
        run("convert", path, "-filter", "point", "-resize", f"{scale * 100}%", f"PNG32:{path}")
