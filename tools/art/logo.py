"""The program's mark: a rounded blue tile with a white line rising to the upper right."""

from raster import Canvas, colour

ACCENT = colour('0C8BCF')
WHITE = colour('FFFFFF')


def draw_logo(canvas, x, y, size):
    canvas.fill_round_rect(x, y, x + size, y + size, size * 0.22, ACCENT)
    weight = max(1.6, size * 0.095)
    points = [(0.20, 0.70), (0.40, 0.50), (0.55, 0.61), (0.76, 0.36)]
    canvas.stroke([(x + u * size, y + v * size) for u, v in points], weight, WHITE)
    # The head of the rising line.
    tip = (x + 0.82 * size, y + 0.28 * size)
    canvas.fill_polygon([tip, (x + 0.62 * size, y + 0.30 * size), (x + 0.80 * size, y + 0.48 * size)], WHITE)


def logo(size, supersample=1):
    """The mark alone on a clear square; small sizes are drawn larger and filtered down."""
    big = Canvas(size * supersample, size * supersample)
    draw_logo(big, 0, 0, size * supersample)
    return big.downsample(supersample) if supersample > 1 else big
