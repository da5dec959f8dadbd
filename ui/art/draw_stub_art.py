#!/usr/bin/env python3
"""Draws the stub's pictures: dialog backgrounds, the warning sign, the
language flags and the program icon, as BMP and ICO files for the resource
compiler.

    draw_stub_art.py OUTPUT_DIR

Only the standard library: shapes are sampled several times per pixel
(smooth edges), the 8-bit backgrounds get a median-cut palette.
"""

import math
import os
import struct
import sys

# --- Colours of the product ----------------------------------------------------

SKY_TOP = (250, 252, 255)
SKY_BOTTOM = (208, 224, 244)
MARK_LIGHT = (52, 120, 214)
MARK_DARK = (10, 48, 132)
AMBER = (255, 178, 36)
AMBER_CORE = (255, 222, 120)
NOTICE_YELLOW = (255, 255, 192)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp01(t):
    return 0.0 if t < 0.0 else 1.0 if t > 1.0 else t


# --- Sampling ----------------------------------------------------------------------


def render(width, height, shade, samples):
    """Averages shade(x, y) -> (r, g, b, a) over samples x samples points per
    pixel; returns rows of (r, g, b, a) with r, g, b in 0..255 and a in 0..1."""
    rows = []
    step = 1.0 / samples
    for py in range(height):
        row = []
        for px in range(width):
            r = g = b = a = 0.0
            for sy in range(samples):
                y = py + (sy + 0.5) * step
                for sx in range(samples):
                    cr, cg, cb, ca = shade(px + (sx + 0.5) * step, y)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            n = samples * samples
            if a > 0:
                row.append((r / a, g / a, b / a, a / n))
            else:
                row.append((0.0, 0.0, 0.0, 0.0))
        rows.append(row)
    return rows


def opaque(rows):
    return [[tuple(int(round(c)) for c in px[:3]) for px in row] for row in rows]


# --- The product mark: a blue disc eclipsed by a smaller one, an amber light ----------


def mark_coverage(x, y, cx, cy, radius):
    """(coverage of the crescent, coverage of the light, shade 0..1 across the
    disc) for a point; distances in pixels give smooth edges directly."""
    d_outer = math.hypot(x - cx, y - cy) - radius
    ex, ey = cx + 0.30 * radius, cy - 0.24 * radius
    d_inner = math.hypot(x - ex, y - ey) - 0.74 * radius
    crescent = clamp01(0.5 - d_outer) * clamp01(0.5 + d_inner)
    lx, ly = cx + 0.36 * radius, cy - 0.30 * radius
    d_light = math.hypot(x - lx, y - ly) - 0.26 * radius
    light = clamp01(0.5 - d_light)
    shade = clamp01(((x - cx) + (y - cy)) / (2.0 * radius) + 0.5)
    return crescent, light, shade, math.hypot(x - lx, y - ly) / (0.26 * radius)


def mark_colour(base, x, y, cx, cy, radius):
    crescent, light, shade, light_r = mark_coverage(x, y, cx, cy, radius)
    colour = mix(base, mix(MARK_LIGHT, MARK_DARK, shade), crescent)
    return mix(colour, mix(AMBER_CORE, AMBER, clamp01(light_r)), light)


def background(width, height, mark_x, mark_y, mark_r):
    """Soft sky gradient, a faint glow behind the mark, the mark itself and a
    thin blue band along the lower edge."""
    rows = []
    for py in range(height):
        y = py + 0.5
        row = []
        for px in range(width):
            x = px + 0.5
            t = y / height
            base = mix(SKY_TOP, SKY_BOTTOM, t * t * (3 - 2 * t))
            glow = clamp01(1.0 - math.hypot(x - mark_x, y - mark_y) / (mark_r * 2.6))
            base = mix(base, (255, 255, 255), 0.55 * glow * glow)
            colour = mark_colour(base, x, y, mark_x, mark_y, mark_r)
            band = clamp01(y - (height - 3))
            colour = mix(colour, mix(MARK_LIGHT, MARK_DARK, x / width), band)
            row.append(tuple(int(round(c)) for c in colour))
        rows.append(row)
    return rows


# --- Palette for 8-bit pictures -------------------------------------------------------


def median_cut(rows, size=256):
    """Returns (palette, rows of palette indices)."""
    counts = {}
    for row in rows:
        for px in row:
            counts[px] = counts.get(px, 0) + 1
    boxes = [list(counts.items())]

    def spread(box):
        return max(max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3))

    while len(boxes) < size:
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break
        box = max(splittable, key=lambda b: spread(b) * sum(c[1] for c in b))
        boxes.remove(box)
        channel = max(range(3), key=lambda k: max(c[0][k] for c in box) - min(c[0][k] for c in box))
        box.sort(key=lambda c: c[0][channel])
        total = sum(c[1] for c in box)
        running, cut = 0, 1
        for i, (_, n) in enumerate(box):
            running += n
            if running * 2 >= total:
                cut = min(max(i + 1, 1), len(box) - 1)
                break
        boxes += [box[:cut], box[cut:]]

    palette, index_of = [], {}
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple(int(round(sum(c[k] * n for c, n in box) / total)) for k in range(3)))
        for colour, _ in box:
            index_of[colour] = len(palette) - 1
    palette += [(0, 0, 0)] * (size - len(palette))
    return palette, [[index_of[px] for px in row] for row in rows]


# --- File formats --------------------------------------------------------------------------


def info_header(width, height, bits, image_size, colours=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 2835, 2835,
                       colours, 0)


def bmp_file(width, height, bits, pixel_bytes, palette=b""):
    offset = 14 + 40 + len(palette)
    colours = len(palette) // 4
    return (struct.pack("<2sIHHI", b"BM", offset + len(pixel_bytes), 0, 0, offset) +
            info_header(width, height, bits, len(pixel_bytes), colours) + palette + pixel_bytes)


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def bmp24(rows):
    data = b"".join(
        padded(b"".join(struct.pack("BBB", b, g, r) for r, g, b in row)) for row in reversed(rows))
    return bmp_file(len(rows[0]), len(rows), 24, data)


def bmp8(rows):
    palette, indices = median_cut(rows)
    data = b"".join(padded(bytes(row)) for row in reversed(indices))
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    return bmp_file(len(rows[0]), len(rows), 8, data, table)


def ico(images):
    """images: rows of (r, g, b, a) per size; 32-bit images with an AND mask."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for rows in images:
        size = len(rows)
        pixels = b"".join(
            struct.pack("BBBB", *(int(round(c)) for c in (b, g, r)), int(round(a * 255)))
            for row in reversed(rows) for r, g, b, a in row)
        mask = b""
        for row in reversed(rows):
            bits = 0
            for i, px in enumerate(row):
                if px[3] < 0.5:
                    bits |= 1 << (size - 1 - i)
            mask += padded(bits.to_bytes(size // 8, "big"))
        blob = info_header(size, size * 2, 32, len(pixels) + len(mask)) + pixels + mask
        entries.append(struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs)


# --- Small pictures -----------------------------------------------------------------------


def icon(size):
    r = size * 0.46
    c = size / 2.0

    def shade(x, y):
        crescent, light, shade_t, light_r = mark_coverage(x, y, c, c, r)
        colour = mix(MARK_LIGHT, MARK_DARK, shade_t)
        alpha = crescent + light * (1 - crescent)
        if alpha <= 0:
            return (0, 0, 0, 0)
        colour = mix(colour, mix(AMBER_CORE, AMBER, clamp01(light_r)), light / alpha)
        return (*colour, alpha)

    return render(size, size, shade, 8)


def warning_sign():
    """A yellow warning triangle with a dark exclamation mark, on the notice
    frame's own yellow so that it sits in the frame without a box."""
    top, left, right = (8.0, 1.2), (0.8, 14.6), (15.2, 14.6)

    def inside(x, y, grow):
        # Signed distance to each edge, positive inside; `grow` moves the edges outwards.
        def side(a, b):
            nx, ny = b[1] - a[1], a[0] - b[0]
            n = math.hypot(nx, ny)
            return ((x - a[0]) * nx + (y - a[1]) * ny) / n
        return min(side(top, left), side(left, right), side(right, top)) >= -grow

    def shade(x, y):
        if not inside(x, y, 0.0):
            return (*NOTICE_YELLOW, 1)
        if not inside(x, y, -1.1):
            return (150, 96, 0, 1)
        if abs(x - 8.0) < 1.0 and (5.2 < y < 10.4 or 11.6 < y < 13.2):
            return (40, 30, 10, 1)
        return (*mix((255, 214, 40), (250, 180, 0), (y - 1.2) / 13.4), 1)

    return opaque(render(16, 16, shade, 8))


def star_points(cx, cy, outer, inner, points=5, turn=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        rad = outer if i % 2 == 0 else inner
        ang = turn + i * math.pi / points
        pts.append((cx + rad * math.cos(ang), cy + rad * math.sin(ang)))
    return pts


def in_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def stripes(colours, vertical=False, weights=None):
    weights = weights or [1] * len(colours)
    total = float(sum(weights))

    length = 16 if vertical else 14
    # Borders on whole pixels keep the stripes crisp at this size.
    ends, acc = [], 0
    for w in weights:
        acc += w
        ends.append(round(length * acc / total))

    def shade(x, y):
        t = x if vertical else y
        for colour, end in zip(colours, ends):
            if t < end:
                return colour
        return colours[-1]
    return shade


def nordic_cross(field, cross):
    def shade(x, y):
        return cross if 5 <= x < 7 or 6 <= y < 8 else field
    return shade


def union_jack(x, y):
    blue, white, red = (1, 33, 105), (255, 255, 255), (200, 16, 46)
    u, v = x / 16.0 - 0.5, y / 14.0 - 0.5
    # Distance to the two diagonals, in units of the height.
    d1 = abs(u * 16 / 14 - v) / math.sqrt(2) * 2
    d2 = abs(u * 16 / 14 + v) / math.sqrt(2) * 2
    if abs(v) < 1 / 10 or abs(u * 16 / 14) < 1 / 10:
        return red
    if abs(v) < 1 / 6 or abs(u * 16 / 14) < 1 / 6:
        return white
    if min(d1, d2) < 1 / 15:
        return red
    if min(d1, d2) < 1 / 6:
        return white
    return blue


def stars_and_stripes(x, y):
    red, white, blue = (178, 34, 52), (255, 255, 255), (60, 59, 110)
    px, py = int(x), int(y)
    if px < 7 and py < 8:
        return white if (px % 2 == 1 and py % 2 == 1) else blue
    return red if (py // 2) % 2 == 0 else white


def japan(x, y):
    return (188, 0, 45) if math.hypot(x - 8, y - 7) < 4.2 else (255, 255, 255)


def korea(x, y):
    red, blue, black, white = (205, 46, 58), (0, 71, 160), (0, 0, 0), (255, 255, 255)
    cx, cy, r = 8.0, 7.0, 3.5
    # The circle's axis runs along the flag's diagonal.
    ang = math.atan2(14, 16)
    ux, uy = math.cos(ang), math.sin(ang)
    dx, dy = x - cx, y - cy
    along, across = dx * ux + dy * uy, -dx * uy + dy * ux
    if math.hypot(dx, dy) < r:
        if math.hypot(along - r / 2, across) < r / 2:
            return blue
        if math.hypot(along + r / 2, across) < r / 2:
            return red
        return red if across < 0 else blue
    # Trigrams: three short bars across each half-diagonal.
    for sign_a in (-1, 1):
        for sign_b in (-1, 1):
            ox, oy = cx + sign_a * 5.6, cy + sign_b * 4.9
            bx, by = (ux, uy) if sign_a == sign_b else (ux, -uy)
            a = (x - ox) * bx + (y - oy) * by
            c = -(x - ox) * by + (y - oy) * bx
            if abs(c) < 1.6 and abs(a) < 1.3 and (a + 1.3) % 0.87 < 0.5:
                return black
    return white


def brazil(x, y):
    green, yellow, blue, white = (0, 156, 59), (255, 223, 0), (0, 39, 118), (255, 255, 255)
    if math.hypot(x - 8, y - 7) < 3.3:
        return white if abs(math.hypot(x - 7, y - 13) - 6.6) < 0.45 else blue
    if abs(x - 8) / 6.8 + abs(y - 7) / 5.8 < 1:
        return yellow
    return green


CHINA_BIG_STAR = star_points(5 * 16 / 30, 5 * 14 / 20, 3 * 14 / 20, 1.15 * 14 / 20)
CHINA_SMALL_STARS = [
    star_points(cx * 16 / 30, cy * 14 / 20, 0.9, 0.36, turn=math.atan2(5 - cy, 5 - cx))
    for cx, cy in ((10, 2), (12, 4), (12, 7), (10, 9))
]


def china(x, y):
    if in_polygon(x, y, CHINA_BIG_STAR) or any(in_polygon(x, y, s) for s in CHINA_SMALL_STARS):
        return (255, 222, 0)
    return (238, 28, 37)


TAIWAN_SUN = star_points(4.0, 3.5, 2.7, 1.6, points=12)


def taiwan(x, y):
    red, blue, white = (254, 0, 0), (0, 0, 149), (255, 255, 255)
    if x >= 8 or y >= 7:
        return red
    d = math.hypot(x - 4.0, y - 3.5)
    if d < 1.2:
        return white
    if d < 1.55:
        return blue
    return white if in_polygon(x, y, TAIWAN_SUN) else blue


FLAGS = {
    203: brazil,
    204: china,
    205: nordic_cross((200, 16, 46), (255, 255, 255)),
    206: stripes([(0, 35, 149), (255, 255, 255), (237, 41, 57)], vertical=True),
    207: stripes([(0, 0, 0), (221, 0, 0), (255, 206, 0)]),
    208: stripes([(0, 146, 70), (255, 255, 255), (206, 43, 55)], vertical=True),
    209: japan,
    210: korea,
    211: stripes([(174, 28, 40), (255, 255, 255), (33, 70, 139)]),
    212: stripes([(255, 255, 255), (220, 20, 60)]),
    213: stripes([(255, 255, 255), (0, 57, 166), (213, 43, 30)]),
    214: stripes([(170, 21, 27), (241, 191, 0), (170, 21, 27)], weights=[1, 2, 1]),
    215: union_jack,
    216: stars_and_stripes,
    217: taiwan,
}


def flag(shade):
    rows = opaque(render(16, 14, lambda x, y: (*shade(x, y), 1), 6))
    # A soft grey edge keeps white flags apart from a white list.
    for y in range(14):
        for x in range(16):
            if x in (0, 15) or y in (0, 13):
                rows[y][x] = tuple(int(round(c)) for c in mix(rows[y][x], (96, 96, 96), 0.35))
    return rows


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_stub_art.py OUTPUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        "welcome_background.bmp": bmp8(background(500, 312, 98, 136, 64)),
        "uac_background.bmp": bmp8(background(370, 130, 27, 34, 19)),
        "warning_sign.bmp": bmp24(warning_sign()),
        "ombrix.ico": ico([icon(32), icon(16)]),
    }
    for bitmap_id, shade in FLAGS.items():
        files["flag_%d.bmp" % bitmap_id] = bmp24(flag(shade))
    for name, data in files.items():
        # Written beside and renamed, so an interrupted run leaves no half picture.
        path = os.path.join(out, name)
        with open(path + ".part", "wb") as f:
            f.write(data)
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
