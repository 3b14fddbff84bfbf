"""Packs PNG pictures of one icon at several sizes into a Windows icon file (.ico), each size as a
PNG-compressed entry (read by Windows Vista and later, and by Wine).

Usage: pack_ico.py OUTPUT.ico PICTURE.png...

The pictures must be square, of sizes 1 to 256 pixels, and distinct."""

import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(data, name):
    if not data.startswith(PNG_SIGNATURE) or data[12:16] != b"IHDR":
        raise SystemExit("%s is no PNG picture" % name)
    return struct.unpack(">II", data[16:24])


def pack(pictures):
    """The bytes of an icon file holding the (size, png bytes) pairs, smallest first."""
    pictures = sorted(pictures)
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(header) + 16 * len(pictures)
    directory = b""
    images = b""
    for size, data in pictures:
        edge = 0 if size == 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(data), offset + len(images))
        images += data
    return header + directory + images


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    pictures = []
    for name in argv[2:]:
        with open(name, "rb") as f:
            data = f.read()
        width, height = png_size(data, name)
        if width != height or not 1 <= width <= 256:
            raise SystemExit("%s: %dx%d is no icon size (square, 1 to 256)" % (name, width, height))
        if any(size == width for size, _ in pictures):
            raise SystemExit("%s: a second picture of %d pixels" % (name, width))
        pictures.append((width, data))
    with open(argv[1], "wb") as f:
        f.write(pack(pictures))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
