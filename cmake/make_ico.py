#!/usr/bin/python3
"""Writes a Windows icon file from PNG images, one entry each, stored as PNG (Windows Vista and
later read them): make_ico.py OUT.ico IMAGE.png...; each image must be square."""
import struct
import sys


def png_size(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        sys.exit('not a PNG image')
    return struct.unpack('>II', data[16:24])


def main(out, images):
    entries = []
    for path in images:
        with open(path, 'rb') as f:
            data = f.read()
        width, height = png_size(data)
        if width != height or width > 256:
            sys.exit('%s: an icon image must be square and at most 256 pixels' % path)
        entries.append((width, data))
    entries.sort(key=lambda e: e[0])
    header = struct.pack('<HHH', 0, 1, len(entries))
    offset = len(header) + 16 * len(entries)
    directory = b''
    for width, data in entries:
        side = 0 if width == 256 else width  # 0 stands for 256
        directory += struct.pack('<BBBBHHII', side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, 'wb') as f:
        f.write(header + directory + b''.join(data for _, data in entries))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2:])
