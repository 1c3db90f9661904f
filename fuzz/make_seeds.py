#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus/ (run by hand; the seeds are committed).

Every byte is made here: small pages with img tags, HTTP responses, and tiny
pictures in each format the worker reads (JPEG through cjpeg from libjpeg-turbo-progs; PNG, GIF
and BMP written directly).
"""
import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# Pages.
PAGES = {
    "one-tag.html": b'<img src="a.jpg">',
    "post.html": b'<div class="post"><a href="http://blog.example/post/1"><img class="photo"\n'
                 b'  alt="sea" width="500" src="http://media.example/1_500.jpg"/></a></div>\n'
                 b'<div><img src="http://media.example/2.png" alt=""></div>\n',
    "line-breaks.html": b'<IMG\nSRC\n=\r\n"a\nb.jpg"\nalt="x"\n>',
    "no-src.html": b'<img alt="x"><p>t</p><img src="b.jpg"> <img data-src="c.jpg">',
    "single-quotes.html": b"<img src='a.jpg'><img src=b.jpg><img src=\"c.jpg\">",
    "unclosed.html": b'<img src="a.jpg" <img src="b.jpg',
    "quotes-no-close.html": b'<img src="x' + b'"src="' * 8,
}
for name, page in PAGES.items():
    write("extract", name, page)


# HTTP responses: a flags byte (bit 0: the server closes after the bytes; bits
# 1-2: the body cap), a byte that seeds the cut positions, then the response.
RESPONSES = {
    "content-length": b"\x00\x00HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello",
    "to-the-close": b"\x01\x07HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<img src=\"a.jpg\">",
    "lf-head-crlf-body": b"\x01\x03HTTP/1.0 200 OK\nServer: x\n\nline\r\n\r\nmore",
    "past-a-small-cap": b"\x03\x11HTTP/1.0 200 OK\r\n\r\n" + b"0123456789" * 4,
    "auth-to-the-close": b"\x01\x00HTTP/1.0 401 Unauthorized\r\nContent-Length: 2\r\n\r\nno entry",
    "cr-lines-folded": b"\x01\x05HTTP/1.0 301 Moved\rLocation: http://a.example/\r X-Fold: a\r\tb\r\rmoved",
    "short-body": b"\x01\x09HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nshort",
    "header-cut-off": b"\x05\x02HTTP/1.0 200 OK\r\nX-Fill: " + b"x" * 600,
}
for name, response in RESPONSES.items():
    write("http_response", name, response)


# Pictures: a small gradient.
def pixels(w, h, alpha=False):
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            row += bytes((x * 255 // max(w - 1, 1), y * 255 // max(h - 1, 1), 128))
            if alpha:
                row.append((x + y) * 255 // max(w + h - 2, 1))
        rows.append(bytes(row))
    return rows


def png(w, h, colour_type, rows, palette=None):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", palette)
    out += chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + r for r in rows)))
    return out + chunk(b"IEND", b"")


write("picture", "rgb.png", png(4, 3, 2, pixels(4, 3)))
write("picture", "rgba.png", png(3, 3, 6, pixels(3, 3, alpha=True)))
write("picture", "palette.png",
      png(4, 2, 3, [bytes((0, 1, 2, 1)), bytes((2, 1, 0, 1))], palette=bytes((255, 0, 0, 0, 255, 0, 0, 0, 255))))


def gif(w, h, indices, transparent=None):
    out = b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF1, 0, 0)  # 4-colour global table
    out += bytes((0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255))
    if transparent is not None:
        out += b"\x21\xf9\x04\x01\x00\x00" + bytes((transparent,)) + b"\x00"
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0)
    # LZW with 3-bit codes and a clear code before every pixel, so no table
    # is ever built: clear = 4, end = 5.
    bits, nbits = 0, 0
    data = bytearray()
    for code in [c for i in indices for c in (4, i)] + [5]:
        bits |= code << nbits
        nbits += 3
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits)
    out += b"\x02" + bytes((len(data),)) + bytes(data) + b"\x00"
    return out + b"\x3b"


write("picture", "four.gif", gif(3, 2, [0, 1, 2, 3, 2, 1]))
write("picture", "transparent.gif", gif(2, 2, [3, 1, 1, 3], transparent=3))


def bmp(w, h, rows):
    stride = (w * 3 + 3) & ~3
    body = b"".join(bytes(r[x * 3 + 2 - c] for x in range(w) for c in range(3)).ljust(stride, b"\0")
                    for r in reversed(rows))
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(body), 0, 0, 14 + len(header)) + header + body


write("picture", "rgb.bmp", bmp(3, 2, pixels(3, 2)))


def jpeg(w, h, *flags):
    ppm = b"P6 %d %d 255\n" % (w, h) + b"".join(pixels(w, h))
    return subprocess.run(["cjpeg", "-quality", "75", *flags], input=ppm, check=True,
                          stdout=subprocess.PIPE).stdout


write("picture", "baseline.jpg", jpeg(8, 8))
write("picture", "progressive.jpg", jpeg(16, 8, "-progressive"))
write("picture", "grey.jpg", jpeg(9, 7, "-grayscale"))
whole = jpeg(32, 16)
scan = whole.find(b"\xff\xda")
write("picture", "cut-off.jpg", whole[:(scan + len(whole)) // 2])  # ends inside the scan data
