# The screenshots of a script's walk: each NAME.png in the folder must be a PNG of
# the screen's size (320 × 568 points at 2×).
import os
import struct


def check(folder, names):
    for name in names:
        path = os.path.join(folder, name + ".png")
        with open(path, "rb") as f:
            head = f.read(24)
        assert head[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG"
        w, h = struct.unpack(">II", head[16:24])
        assert (w, h) == (640, 1136), "%s: %dx%d" % (path, w, h)
