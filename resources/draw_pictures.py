#!/usr/bin/env python3
"""Draws the program's icons, bitmaps and cursor and writes them as XPM texts into
pictures.cpp. Run it after changing a drawing: python3 resources/draw_pictures.py"""
import os

PALETTE = {
    '.': 'None', 'k': '#000000', 'w': '#FFFFFF', 'g': '#C0C0C0', 'd': '#808080',
    'c': '#00FFFF', 'b': '#0000FF', 'm': '#FF00FF', 'r': '#FF0000', 'y': '#FFFF00',
    'n': '#008000', 'l': '#00FF00', 'o': '#FF8000', 'u': '#000080',
}


class Canvas:
    def __init__(self, w, h, fill='.'):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c); self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c); self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy; x0 += sx
            if e2 <= dx:
                err += dx; y0 += sy

    def triangle(self, pts, c):
        (ax, ay), (bx, by), (cx, cy) = pts
        def side(px, py, qx, qy, rx, ry):
            return (qx - px) * (ry - py) - (qy - py) * (rx - px)
        for y in range(self.h):
            for x in range(self.w):
                d1 = side(ax, ay, bx, by, x, y); d2 = side(bx, by, cx, cy, x, y); d3 = side(cx, cy, ax, ay, x, y)
                neg = d1 < 0 or d2 < 0 or d3 < 0
                pos = d1 > 0 or d2 > 0 or d3 > 0
                if not (neg and pos):
                    self.set(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def xpm(self):
        used = sorted({c for row in self.px for c in row})
        lines = ['%d %d %d 1' % (self.w, self.h, len(used))]
        lines += ['%s c %s' % (c, PALETTE[c]) for c in used]
        lines += [''.join(row) for row in self.px]
        return lines


def tile(body='w'):
    c = Canvas(32, 32)
    c.rect(1, 1, 30, 30, body)
    c.frame(0, 0, 31, 31, 'k')
    return c


def icon_1():  # installing: a box and an arrow into it
    c = tile('c')
    c.rect(6, 18, 25, 27, 'o'); c.frame(6, 18, 25, 27, 'k')
    c.rect(14, 4, 17, 13, 'b'); c.triangle([(9, 13), (22, 13), (15, 19)], 'b')
    return c


def icon_2():  # a written page
    c = tile('g')
    c.rect(7, 3, 24, 28, 'w'); c.frame(7, 3, 24, 28, 'k')
    for y in range(7, 26, 3):
        c.line(10, y, 21, y, 'd')
    return c


def icon_3():  # a terminal on the serial line
    c = tile('g')
    c.rect(4, 4, 27, 20, 'u'); c.frame(4, 4, 27, 20, 'k')
    c.line(7, 8, 16, 8, 'l'); c.line(7, 11, 20, 11, 'l'); c.line(7, 14, 12, 14, 'l')
    c.rect(12, 21, 19, 23, 'd'); c.rect(6, 24, 25, 27, 'd'); c.frame(6, 24, 25, 27, 'k')
    return c


def icon_4():  # survey points on a map
    c = tile('l')
    c.line(3, 24, 12, 10, 'n'); c.line(12, 10, 20, 18, 'n'); c.line(20, 18, 28, 6, 'n')
    for x, y in ((6, 20), (12, 10), (20, 18), (26, 9), (15, 25)):
        c.disc(x, y, 2, 'r')
    return c


def icon_5():  # drill holes of an NC program
    c = tile('g')
    for y in (8, 16, 24):
        for x in (8, 16, 24):
            c.disc(x, y, 3, 'k'); c.disc(x, y, 1, 'w')
    return c


def icon_6():  # a data list
    c = tile('w')
    c.rect(1, 1, 30, 6, 'b')
    for y in (11, 16, 21, 26):
        c.line(1, y, 30, y, 'd')
    c.line(11, 7, 11, 30, 'd'); c.line(21, 7, 21, 30, 'd')
    return c


def icon_7():  # the frame: the program's logo
    c = tile('w')
    c.triangle([(3, 3), (28, 3), (3, 28)], 'c')
    c.triangle([(28, 28), (3, 28), (28, 3)], 'b')
    c.rect(9, 9, 22, 22, 'm')
    return c


def icon_8():  # an entry form
    c = tile('g')
    for y in (5, 13, 21):
        c.rect(4, y, 10, y + 4, 'd')
        c.rect(12, y, 27, y + 5, 'w'); c.frame(12, y, 27, y + 5, 'k')
    return c


def icon_9():  # a menu screen: an indented tree of entries
    c = tile('w')
    rows = [(5, 5), (11, 11), (11, 17), (5, 23)]
    for x, y in rows:
        c.rect(x + 4, y, x + 16, y + 2, 'k')
        c.line(x, y + 1, x + 2, y + 1, 'b')
    c.line(9, 7, 9, 18, 'b')
    return c


def bitmap_2():  # pick menu: a button with a down arrow
    c = Canvas(16, 16, 'g')
    c.frame(0, 0, 15, 15, 'k'); c.line(1, 1, 14, 1, 'w'); c.line(1, 1, 1, 14, 'w')
    c.triangle([(4, 6), (11, 6), (7, 10)], 'k')
    return c


def bitmap_3():  # text entry: a button with an edit bar
    c = Canvas(16, 16, 'g')
    c.frame(0, 0, 15, 15, 'k'); c.line(1, 1, 14, 1, 'w'); c.line(1, 1, 1, 14, 'w')
    c.line(5, 4, 10, 4, 'k'); c.line(7, 4, 7, 11, 'k'); c.line(8, 4, 8, 11, 'k'); c.line(5, 11, 10, 11, 'k')
    return c


def cursor_1():  # a pen, its tip at the lower left
    c = Canvas(32, 32, 'w')
    c.triangle([(4, 23), (23, 4), (27, 8)], 'y'); c.triangle([(4, 23), (27, 8), (8, 27)], 'y')
    c.line(4, 23, 23, 4, 'k'); c.line(8, 27, 27, 8, 'k'); c.line(23, 4, 27, 8, 'k')
    c.triangle([(0, 31), (4, 23), (8, 27)], 'k')
    return c


PICTURES = [
    ('icons', 'ICON_%d' % n, globals()['icon_%d' % n](), (0, 0)) for n in range(1, 10)
] + [
    ('bitmaps', 'BITMAP_2', bitmap_2(), (0, 0)),
    ('bitmaps', 'BITMAP_3', bitmap_3(), (0, 0)),
    ('cursors', 'CURSOR_1', cursor_1(), (0, 31)),
]


def main():
    out = ['// Written by draw_pictures.py: the program\'s icons, bitmaps and cursor as XPM texts.',
           '#include "resources/program_resources.h"', '', 'namespace taskora {', 'namespace {', '']
    for kind, name, canvas, _ in PICTURES:
        out.append('const char* const k%s[] = {' % name.title().replace('_', ''))
        out += ['    "%s",' % line for line in canvas.xpm()]
        out.append('};')
        out.append('')
    out += ['}  // namespace', '', 'void AddProgramPictures(ResourceTable& table) {']
    for kind, name, canvas, (hx, hy) in PICTURES:
        var = 'k%s' % name.title().replace('_', '')
        out.append('    table.%s.push_back({"%s", %s, static_cast<int>(sizeof %s / sizeof %s[0]), %d, %d});'
                   % (kind, name, var, var, var, hx, hy))
    out += ['}', '', '}  // namespace taskora', '']
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'pictures.cpp')
    with open(path, 'w') as f:
        f.write('\n'.join(out))


if __name__ == '__main__':
    main()
