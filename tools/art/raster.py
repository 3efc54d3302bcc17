"""A small anti-aliased rasteriser: shapes are signed distance functions, each pixel takes
the coverage of the shape at its centre (half a pixel of soft edge), and pictures can be
drawn larger and box-filtered down (supersampling) where thin strokes need it.

Straight (not premultiplied) RGBA, source-over blending, values 0..1 in flat lists.
Python standard library only, and deterministic: the same calls give the same bytes.
"""

import math


def colour(value, alpha=1.0):
    """'RRGGBB' or (r, g, b) with 0..255 channels -> (r, g, b, a) with 0..1 channels."""
    if isinstance(value, str):
        value = value.lstrip('#')
        r, g, b = int(value[0:2], 16), int(value[2:4], 16), int(value[4:6], 16)
    else:
        r, g, b = value[:3]
    return (r / 255.0, g / 255.0, b / 255.0, alpha)


def mix(c1, c2, t):
    """The colour t of the way from c1 to c2 (both from colour())."""
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


# Signed distances (negative inside), in pixels.

def sd_round_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0, (y1 - y0) / 2.0
    radius = min(radius, hx, hy)

    def fn(px, py):
        qx = abs(px - cx) - hx + radius
        qy = abs(py - cy) - hy + radius
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return fn


def sd_circle(cx, cy, radius):
    return lambda px, py: math.hypot(px - cx, py - cy) - radius


def _segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def sd_polyline(points, width):
    """A stroke along the points with round caps and joins."""
    half = width / 2.0
    segments = list(zip(points, points[1:])) or [(points[0], points[0])]

    def fn(px, py):
        return min(_segment_distance(px, py, a[0], a[1], b[0], b[1]) for a, b in segments) - half
    return fn


def sd_polygon(points):
    """A filled polygon (even-odd inside test)."""
    edges = list(zip(points, points[1:] + points[:1]))

    def fn(px, py):
        distance = min(_segment_distance(px, py, a[0], a[1], b[0], b[1]) for a, b in edges)
        inside = False
        for (ax, ay), (bx, by) in edges:
            if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
                inside = not inside
        return -distance if inside else distance
    return fn


def sd_ring(fn, width):
    """A stroke of the given width centred on the outline of another shape."""
    half = width / 2.0
    return lambda px, py: abs(fn(px, py)) - half


def sd_inner_ring(fn, width):
    """A stroke of the given width just inside the outline (a 1 px border stays crisp)."""
    return lambda px, py: max(fn(px, py), -fn(px, py) - width)


def sd_intersect(*fns):
    return lambda px, py: max(f(px, py) for f in fns)


def sd_union(*fns):
    return lambda px, py: min(f(px, py) for f in fns)


def sd_subtract(fn, cut):
    return lambda px, py: max(fn(px, py), -cut(px, py))


class Canvas:
    def __init__(self, width, height, fill=None):
        self.width = width
        self.height = height
        background = fill if fill is not None else (0.0, 0.0, 0.0, 0.0)
        self.pixels = [list(background) for _ in range(width * height)]

    # painting

    def paint(self, fn, paint, bbox=None):
        """Blends paint (a colour, or a function (x, y) -> colour) over the shape fn."""
        x0, y0, x1, y1 = bbox if bbox is not None else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(math.floor(x0)) - 1), max(0, int(math.floor(y0)) - 1)
        x1, y1 = min(self.width, int(math.ceil(x1)) + 1), min(self.height, int(math.ceil(y1)) + 1)
        shader = paint if callable(paint) else None
        for y in range(y0, y1):
            py = y + 0.5
            row = y * self.width
            for x in range(x0, x1):
                coverage = 0.5 - fn(x + 0.5, py)
                if coverage <= 0.0:
                    continue
                if coverage > 1.0:
                    coverage = 1.0
                self._blend(row + x, shader(x + 0.5, py) if shader else paint, coverage)

    def _blend(self, index, src, coverage):
        dst = self.pixels[index]
        sa = src[3] * coverage
        if sa <= 0.0:
            return
        da = dst[3]
        out_a = sa + da * (1.0 - sa)
        keep = da * (1.0 - sa)
        self.pixels[index] = [(src[0] * sa + dst[0] * keep) / out_a, (src[1] * sa + dst[1] * keep) / out_a,
                              (src[2] * sa + dst[2] * keep) / out_a, out_a]

    def fill_rect(self, x0, y0, x1, y1, paint):
        self.paint(sd_round_rect(x0, y0, x1, y1, 0), paint, (x0, y0, x1, y1))

    def fill_round_rect(self, x0, y0, x1, y1, radius, paint):
        self.paint(sd_round_rect(x0, y0, x1, y1, radius), paint, (x0, y0, x1, y1))

    def border_round_rect(self, x0, y0, x1, y1, radius, width, paint):
        self.paint(sd_inner_ring(sd_round_rect(x0, y0, x1, y1, radius), width), paint, (x0, y0, x1, y1))

    def fill_circle(self, cx, cy, radius, paint):
        self.paint(sd_circle(cx, cy, radius), paint, (cx - radius, cy - radius, cx + radius, cy + radius))

    def stroke_circle(self, cx, cy, radius, width, paint):
        r = radius + width
        self.paint(sd_ring(sd_circle(cx, cy, radius), width), paint, (cx - r, cy - r, cx + r, cy + r))

    def stroke(self, points, width, paint):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        pad = width
        self.paint(sd_polyline(points, width), paint, (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad))

    def fill_polygon(self, points, paint):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.paint(sd_polygon(points), paint, (min(xs), min(ys), max(xs), max(ys)))

    def draw(self, other, dx, dy):
        """Blends another canvas over this one at (dx, dy)."""
        for y in range(other.height):
            ty = y + dy
            if not 0 <= ty < self.height:
                continue
            for x in range(other.width):
                tx = x + dx
                if 0 <= tx < self.width:
                    src = other.pixels[y * other.width + x]
                    if src[3] > 0.0:
                        self._blend(ty * self.width + tx, src, 1.0)

    # sizes

    def downsample(self, factor):
        """A canvas factor times smaller, each pixel the alpha-weighted mean of its block."""
        out = Canvas(self.width // factor, self.height // factor)
        n = float(factor * factor)
        for y in range(out.height):
            for x in range(out.width):
                r = g = b = a = 0.0
                for sy in range(factor):
                    row = (y * factor + sy) * self.width + x * factor
                    for sx in range(factor):
                        p = self.pixels[row + sx]
                        r += p[0] * p[3]
                        g += p[1] * p[3]
                        b += p[2] * p[3]
                        a += p[3]
                out.pixels[y * out.width + x] = [r / a, g / a, b / a, a / n] if a > 0 else [0.0, 0.0, 0.0, 0.0]
        return out

    def rgba_bytes(self):
        """Top-down rows of 8-bit RGBA."""
        data = bytearray()
        for p in self.pixels:
            data += bytes(int(round(max(0.0, min(1.0, c)) * 255)) for c in p)
        return bytes(data)


def strip(frames):
    """Canvases of one size side by side, left to right."""
    width = sum(f.width for f in frames)
    out = Canvas(width, frames[0].height)
    x = 0
    for frame in frames:
        for y in range(frame.height):
            out.pixels[y * width + x:y * width + x + frame.width] = \
                [list(p) for p in frame.pixels[y * frame.width:(y + 1) * frame.width]]
        x += frame.width
    return out
