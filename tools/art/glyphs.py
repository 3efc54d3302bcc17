"""Simple line glyphs drawn without fonts, each into a square box (x, y, size) of a canvas.
Stroke widths scale with the box so that one glyph serves 16 px up to 256 px."""

import math

from raster import sd_circle, sd_intersect, sd_polyline, sd_round_rect, sd_subtract


def _p(x, y, size, u, v):
    """The point at (u, v) in a unit square mapped onto the box."""
    return (x + u * size, y + v * size)


def check_mark(canvas, x, y, size, paint, weight=0.11):
    points = [_p(x, y, size, *uv) for uv in ((0.24, 0.52), (0.43, 0.70), (0.77, 0.32))]
    canvas.stroke(points, max(1.4, size * weight), paint)


def cross(canvas, x, y, size, paint, weight=0.11, reach=0.30):
    a, b = 0.5 - reach, 0.5 + reach
    width = max(1.3, size * weight)
    canvas.stroke([_p(x, y, size, a, a), _p(x, y, size, b, b)], width, paint)
    canvas.stroke([_p(x, y, size, b, a), _p(x, y, size, a, b)], width, paint)


def exclamation(canvas, x, y, size, paint, weight=0.12, top=0.24, bottom=0.58, dot=0.74):
    width = max(1.5, size * weight)
    canvas.stroke([_p(x, y, size, 0.5, top), _p(x, y, size, 0.5, bottom)], width, paint)
    cx, cy = _p(x, y, size, 0.5, dot)
    canvas.fill_circle(cx, cy, width * 0.62, paint)


def info_i(canvas, x, y, size, paint, weight=0.12):
    width = max(1.5, size * weight)
    cx, cy = _p(x, y, size, 0.5, 0.28)
    canvas.fill_circle(cx, cy, width * 0.62, paint)
    canvas.stroke([_p(x, y, size, 0.5, 0.44), _p(x, y, size, 0.5, 0.74)], width, paint)


def question_mark(canvas, x, y, size, paint, weight=0.11):
    width = max(1.5, size * weight)
    cx, cy = _p(x, y, size, 0.5, 0.38)
    radius = size * 0.15
    # The hook: an arc from the left over the top to the right, then down to the stem.
    arc = []
    for step in range(0, 13):
        angle = math.radians(200 - step * 20)
        arc.append((cx + radius * math.cos(angle), cy - radius * math.sin(angle)))
    arc.append(_p(x, y, size, 0.5, 0.50))
    arc.append(_p(x, y, size, 0.5, 0.58))
    canvas.stroke(arc, width, paint)
    dx, dy = _p(x, y, size, 0.5, 0.74)
    canvas.fill_circle(dx, dy, width * 0.62, paint)


def eye(canvas, x, y, size, paint, slashed=False, weight=0.085):
    width = max(1.2, size * weight)
    cx, cy = _p(x, y, size, 0.5, 0.5)
    # The lid: the lens where two large circles overlap, drawn as its outline.
    reach = size * 0.40
    big = reach * 1.45
    offset = math.sqrt(big * big - reach * reach)
    lens = sd_intersect(sd_circle(cx, cy - offset, big), sd_circle(cx, cy + offset, big))
    outline = lambda px, py: abs(lens(px, py)) - width / 2.0
    shape = outline
    if slashed:
        gap = sd_polyline([_p(x, y, size, 0.20, 0.80), _p(x, y, size, 0.80, 0.20)], width * 2.6)
        shape = sd_subtract(outline, gap)
    canvas.paint(shape, paint, (x, y, x + size, y + size))
    canvas.fill_circle(cx, cy, size * 0.12, paint)
    if slashed:
        canvas.stroke([_p(x, y, size, 0.22, 0.78), _p(x, y, size, 0.78, 0.22)], width, paint)


def minimize(canvas, x, y, size, paint, weight=1.0):
    canvas.stroke([_p(x, y, size, 0.30, 0.52), _p(x, y, size, 0.70, 0.52)], weight, paint)


def maximize(canvas, x, y, size, paint, weight=1.0):
    x0, y0 = _p(x, y, size, 0.28, 0.28)
    x1, y1 = _p(x, y, size, 0.72, 0.72)
    canvas.paint(lambda px, py: abs(sd_round_rect(x0, y0, x1, y1, 1.0)(px, py)) - weight / 2.0, paint,
                 (x0 - 2, y0 - 2, x1 + 2, y1 + 2))


def restore(canvas, x, y, size, paint, weight=1.0):
    # The back window shows only its top and right edges behind the front one.
    bx0, by0 = _p(x, y, size, 0.38, 0.27)
    bx1, by1 = _p(x, y, size, 0.73, 0.62)
    canvas.stroke([(bx0, by0 + 2), (bx0, by0), (bx1, by0), (bx1, by1), (bx1 - 2, by1)], weight, paint)
    x0, y0 = _p(x, y, size, 0.27, 0.38)
    x1, y1 = _p(x, y, size, 0.62, 0.73)
    canvas.paint(lambda px, py: abs(sd_round_rect(x0, y0, x1, y1, 1.0)(px, py)) - weight / 2.0, paint,
                 (x0 - 2, y0 - 2, x1 + 2, y1 + 2))


def close(canvas, x, y, size, paint, weight=1.1):
    a, b = 0.33, 0.67
    canvas.stroke([_p(x, y, size, a, a), _p(x, y, size, b, b)], weight, paint)
    canvas.stroke([_p(x, y, size, b, a), _p(x, y, size, a, b)], weight, paint)


def person(canvas, x, y, size, paint, weight=0.09):
    width = max(1.2, size * weight)
    cx, cy = _p(x, y, size, 0.5, 0.34)
    canvas.stroke_circle(cx, cy, size * 0.16, width, paint)
    shoulders = []
    for step in range(0, 13):
        angle = math.radians(180 - step * 15)
        shoulders.append((x + size * (0.5 + 0.30 * math.cos(angle)), y + size * (0.86 - 0.24 * math.sin(angle))))
    canvas.stroke(shoulders, width, paint)


def padlock(canvas, x, y, size, paint, weight=0.09):
    width = max(1.2, size * weight)
    x0, y0 = _p(x, y, size, 0.24, 0.46)
    x1, y1 = _p(x, y, size, 0.76, 0.86)
    canvas.paint(lambda px, py: abs(sd_round_rect(x0, y0, x1, y1, size * 0.08)(px, py)) - width / 2.0, paint,
                 (x0 - 2, y0 - 2, x1 + 2, y1 + 2))
    shackle = []
    cx, cy = _p(x, y, size, 0.5, 0.34)
    radius = size * 0.16
    shackle.append((cx - radius, y0))
    for step in range(0, 13):
        angle = math.radians(180 - step * 15)
        shackle.append((cx + radius * math.cos(angle), cy - radius * math.sin(angle)))
    shackle.append((cx + radius, y0))
    canvas.stroke(shackle, width, paint)
    kx, ky = _p(x, y, size, 0.5, 0.66)
    canvas.fill_circle(kx, ky, width * 0.8, paint)
