"""The program's own resources: its icon and the drag cursors of the functions.

A drag cursor is 256 x 256: a small arrow whose tip (the hot spot) is the top-left corner,
and beside it a card with a picture of the function being dragged."""

import math

from logo import logo
from raster import Canvas, colour, sd_polygon, sd_round_rect

ACCENT = colour('0C8BCF')
UP = colour('E53935')
DOWN = colour('2E9E4F')
INK = colour('616E7C')
FAINT = colour('C3CAD2')
YELLOW = colour('F2C94C')
WHITE = colour('FFFFFF')
BLACK = colour('1F2933')

CURSOR_SIZE = 256
HOTSPOT = (3, 3)
ICON_SIZES = (16, 24, 32, 48, 256)


def program_icon():
    return [logo(size, 4 if size <= 32 else 2 if size <= 48 else 1) for size in ICON_SIZES]


# Pictures of the functions; each draws into the box (x0, y0, x1, y1).

def _line_points(x0, y0, x1, y1, values):
    step = (x1 - x0) / float(len(values) - 1)
    return [(x0 + i * step, y1 - v * (y1 - y0)) for i, v in enumerate(values)]


def price_volume(c, x0, y0, x1, y1):           # 分價統計: bars by price level
    lengths = [0.35, 0.55, 0.9, 1.0, 0.7, 0.45, 0.25]
    h = (y1 - y0) / len(lengths)
    for i, f in enumerate(lengths):
        c.fill_round_rect(x0, y0 + i * h + 3, x0 + f * (x1 - x0), y0 + (i + 1) * h - 3, 3, UP if i < 3 else DOWN)


def news(c, x0, y0, x1, y1):                   # 個股新聞: a page with a picture and lines
    c.fill_round_rect(x0, y0, x0 + 56, y0 + 44, 4, FAINT)
    c.stroke([(x0 + 6, y0 + 36), (x0 + 22, y0 + 20), (x0 + 32, y0 + 30), (x0 + 50, y0 + 12)], 4, ACCENT)
    for i in range(3):
        c.fill_round_rect(x0 + 68, y0 + 4 + i * 16, x1, y0 + 12 + i * 16, 4, INK)
    for i in range(3):
        c.fill_round_rect(x0, y0 + 62 + i * 16, x1 - (30 if i == 2 else 0), y0 + 70 + i * 16, 4, FAINT)


def support_resistance(c, x0, y0, x1, y1):     # 支撐壓力: a price between two levels
    top, bottom = y0 + 18, y1 - 18
    for y, ink in ((top, UP), (bottom, DOWN)):
        x = x0
        while x < x1:
            c.stroke([(x, y), (min(x + 12, x1), y)], 4, ink)
            x += 20
    values = [0.3, 0.62, 0.45, 0.8, 0.55, 0.25, 0.5, 0.75, 0.4]
    c.stroke(_line_points(x0, top + 8, x1, bottom - 8, values), 5, ACCENT)


def candles(c, x0, y0, x1, y1):                # 技術分析: candles and an average line
    specs = [(0.30, 0.55, 0.20, 0.62, 1), (0.45, 0.70, 0.38, 0.78, 1), (0.40, 0.60, 0.32, 0.66, 0),
             (0.55, 0.85, 0.50, 0.92, 1), (0.50, 0.72, 0.44, 0.80, 0), (0.65, 0.95, 0.58, 1.0, 1)]
    w = (x1 - x0) / len(specs)
    h = y1 - y0
    for i, (lo, hi, low, high, rising) in enumerate(specs):
        cx = x0 + (i + 0.5) * w
        ink = UP if rising else DOWN
        c.stroke([(cx, y1 - high * h), (cx, y1 - low * h)], 3, ink)
        c.fill_rect(cx - w * 0.28, y1 - hi * h, cx + w * 0.28, y1 - lo * h, ink)
    c.stroke(_line_points(x0 + w / 2, y0, x1 - w / 2, y1, [0.35, 0.48, 0.55, 0.66, 0.72, 0.8]), 3, YELLOW)


def diagnosis(c, x0, y0, x1, y1):              # 個股診斷: a pulse under a lens
    mid = (y0 + y1) / 2.0
    pulse = [(x0, mid), (x0 + 40, mid), (x0 + 52, mid - 34), (x0 + 66, mid + 34), (x0 + 78, mid - 14),
             (x0 + 88, mid), (x1, mid)]
    c.stroke(pulse, 6, UP)
    cx, cy, r = x1 - 38, y0 + 30, 26
    c.stroke_circle(cx, cy, r, 7, ACCENT)
    c.stroke([(cx + r * 0.75, cy + r * 0.75), (cx + r * 1.5, cy + r * 1.5)], 9, ACCENT)


def intraday(c, x0, y0, x1, y1):               # 即時走勢: a line over its filled area
    values = [0.40, 0.52, 0.46, 0.60, 0.58, 0.72, 0.66, 0.80, 0.76, 0.88]
    points = _line_points(x0, y0, x1, y1, values)
    c.fill_polygon(points + [(x1, y1), (x0, y1)], (ACCENT[0], ACCENT[1], ACCENT[2], 0.22))
    c.stroke(points, 5, ACCENT)
    c.stroke([(x0, y0 + (y1 - y0) * 0.55), (x1, y0 + (y1 - y0) * 0.55)], 2, YELLOW)


def market(c, x0, y0, x1, y1):                 # 大盤走勢: an index line with volume below
    split = y0 + (y1 - y0) * 0.62
    c.stroke(_line_points(x0, y0, x1, split - 8, [0.3, 0.55, 0.4, 0.7, 0.62, 0.9, 0.78]), 5, UP)
    bars = 10
    w = (x1 - x0) / bars
    for i in range(bars):
        f = 0.3 + ((i * 37) % 10) / 14.0
        c.fill_rect(x0 + i * w + 2, y1 - f * (y1 - split), x0 + (i + 1) * w - 2, y1, FAINT)


def order_ticket(c, x0, y0, x1, y1):           # 下單: a ticket with buy and sell keys
    for i in range(3):
        y = y0 + i * 26
        c.fill_round_rect(x0, y + 2, x0 + 42, y + 14, 4, FAINT)
        c.border_round_rect(x0 + 52, y - 2, x1, y + 18, 4, 2.5, INK)
    half = (x0 + x1) / 2.0
    c.fill_round_rect(x0, y1 - 30, half - 5, y1, 6, UP)
    c.fill_round_rect(half + 5, y1 - 30, x1, y1, 6, DOWN)


def quote_list(c, x0, y0, x1, y1):             # 報價列表: rows of a quote table
    rows = 5
    h = (y1 - y0) / rows
    for i in range(rows):
        y = y0 + i * h
        c.fill_round_rect(x0, y + 5, x0 + 44, y + h - 5, 3, INK)
        c.fill_round_rect(x0 + 56, y + 5, x0 + 100, y + h - 5, 3, UP if i % 3 != 1 else DOWN)
        c.fill_round_rect(x0 + 112, y + 5, x1, y + h - 5, 3, FAINT)
        if i:
            c.stroke([(x0, y), (x1, y)], 1.2, FAINT)


def best_five(c, x0, y0, x1, y1):              # 最佳五檔: five bids against five asks
    mid = (x0 + x1) / 2.0
    h = (y1 - y0) / 5
    bids = [0.5, 0.8, 0.6, 0.9, 0.4]
    asks = [0.7, 0.4, 0.85, 0.55, 0.95]
    for i in range(5):
        y = y0 + i * h
        c.fill_round_rect(mid - 4 - bids[i] * (mid - x0 - 4), y + 4, mid - 4, y + h - 4, 3, DOWN)
        c.fill_round_rect(mid + 4, y + 4, mid + 4 + asks[i] * (x1 - mid - 4), y + h - 4, 3, UP)


def related(c, x0, y0, x1, y1):                # 相關商品: linked products
    centre = ((x0 + x1) / 2.0, (y0 + y1) / 2.0 + 6)
    nodes = [(x0 + 22, y0 + 22), (x1 - 22, y0 + 26), (x0 + 34, y1 - 18), (x1 - 26, y1 - 20)]
    for node in nodes:
        c.stroke([centre, node], 4, FAINT)
    for i, node in enumerate(nodes):
        c.fill_circle(node[0], node[1], 15, (UP, DOWN, ACCENT, YELLOW)[i])
    c.fill_circle(centre[0], centre[1], 22, ACCENT)
    c.fill_circle(centre[0], centre[1], 9, WHITE)


def odd_lot(c, x0, y0, x1, y1):                # 零股報價: single shares, a stack of coins
    cx = x0 + 46
    for i in range(5):
        y = y1 - 14 - i * 16
        c.fill_round_rect(cx - 36, y - 10, cx + 36, y + 10, 10, YELLOW)
        c.border_round_rect(cx - 36, y - 10, cx + 36, y + 10, 10, 2.5, colour('C9A227'))
    for i in range(3):
        c.fill_round_rect(x0 + 102, y0 + 16 + i * 30, x1, y0 + 28 + i * 30, 5, UP if i != 1 else DOWN)


def screener(c, x0, y0, x1, y1):               # 選股專家: a funnel that keeps a few
    c.fill_polygon([(x0 + 4, y0 + 6), (x1 - 4, y0 + 6), ((x0 + x1) / 2.0 + 14, y0 + 70),
                    ((x0 + x1) / 2.0 + 14, y1 - 6), ((x0 + x1) / 2.0 - 14, y1 - 20),
                    ((x0 + x1) / 2.0 - 14, y0 + 70)], ACCENT)
    for i, ink in enumerate((UP, DOWN, YELLOW, UP)):
        c.fill_circle(x0 + 30 + i * 34, y0 - 8 + (i % 2) * 6, 8, ink)


def chips(c, x0, y0, x1, y1):                  # 個股籌碼: who holds the shares
    cx, cy, r = (x0 + x1) / 2.0, (y0 + y1) / 2.0, min(x1 - x0, y1 - y0) / 2.0 - 4
    parts = [(0.0, 0.42, ACCENT), (0.42, 0.70, UP), (0.70, 0.88, DOWN), (0.88, 1.0, YELLOW)]
    for start, end, ink in parts:
        points = [(cx, cy)]
        steps = max(3, int((end - start) * 48))
        for k in range(steps + 1):
            a = 2 * math.pi * (start + (end - start) * k / steps) - math.pi / 2
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        c.fill_polygon(points, ink)
    c.fill_circle(cx, cy, r * 0.42, WHITE)


def financials(c, x0, y0, x1, y1):             # 個股財務: yearly bars that grow
    values = [0.35, 0.5, 0.45, 0.7, 0.95]
    w = (x1 - x0) / len(values)
    for i, v in enumerate(values):
        c.fill_round_rect(x0 + i * w + 5, y1 - v * (y1 - y0), x0 + (i + 1) * w - 5, y1, 4,
                          ACCENT if i < len(values) - 1 else UP)
    c.stroke([(x0, y1 + 1), (x1, y1 + 1)], 2.5, INK)


def profile(c, x0, y0, x1, y1):                # 個股資料: a card of facts
    c.border_round_rect(x0, y0, x1, y1, 8, 4, INK)
    c.fill_circle(x0 + 36, y0 + 36, 16, ACCENT)
    c.fill_round_rect(x0 + 14, y0 + 58, x0 + 58, y0 + 80, 11, ACCENT)
    for i in range(4):
        c.fill_round_rect(x0 + 72, y0 + 18 + i * 20, x1 - 14 - (24 if i % 2 else 0), y0 + 26 + i * 20, 4, FAINT)


def accounts(c, x0, y0, x1, y1):               # 帳務: a ledger with its total
    c.fill_round_rect(x0, y0, x1, y1, 8, colour('EEF2F6'))
    c.border_round_rect(x0, y0, x1, y1, 8, 3, INK)
    for i in range(3):
        y = y0 + 18 + i * 22
        c.fill_round_rect(x0 + 14, y, x0 + 64, y + 8, 4, FAINT)
        c.fill_round_rect(x1 - 62, y, x1 - 14, y + 8, 4, UP if i != 1 else DOWN)
    c.stroke([(x0 + 14, y1 - 28), (x1 - 14, y1 - 28)], 3, INK)
    c.fill_round_rect(x1 - 76, y1 - 20, x1 - 14, y1 - 10, 4, ACCENT)


def tick_detail(c, x0, y0, x1, y1):            # 即時明細: time, price and volume of each trade
    rows = 6
    h = (y1 - y0) / rows
    for i in range(rows):
        y = y0 + i * h + h / 2.0
        c.fill_round_rect(x0, y - 4, x0 + 40, y + 4, 4, FAINT)
        c.fill_round_rect(x0 + 54, y - 4, x0 + 110, y + 4, 4, UP if i % 2 == 0 else DOWN)
        c.fill_round_rect(x1 - 32, y - 4, x1, y + 4, 4, INK)


def trend(c, x0, y0, x1, y1):                  # 趨勢分析: points and the line through them
    points = [(0.08, 0.30), (0.2, 0.2), (0.32, 0.42), (0.45, 0.38), (0.58, 0.6), (0.7, 0.55), (0.86, 0.78)]
    for u, v in points:
        c.fill_circle(x0 + u * (x1 - x0), y1 - v * (y1 - y0), 7, FAINT)
    start = (x0, y1 - 0.16 * (y1 - y0))
    end = (x1 - 14, y0 + 0.1 * (y1 - y0))
    c.stroke([start, end], 7, UP)
    c.fill_polygon([(x1, y0), (x1 - 34, y0 + 4), (x1 - 8, y0 + 30)], UP)


# Resource number -> picture, one per function title of the drag.
CURSORS = {
    142: price_volume, 143: news, 144: support_resistance, 145: candles, 146: diagnosis,
    147: intraday, 148: market, 149: order_ticket, 150: quote_list, 151: best_five,
    152: related, 153: odd_lot, 154: screener, 155: chips, 156: financials,
    157: profile, 158: accounts, 159: tick_detail, 160: trend,
}


def pointer(c):
    """The arrow whose tip is the hot spot."""
    tip = HOTSPOT
    outline = [(0, 0), (0, 42), (10, 33), (17, 48), (24, 45), (17, 30), (30, 30)]
    points = [(tip[0] + x, tip[1] + y) for x, y in outline]
    c.fill_polygon(points, BLACK)
    inner = sd_polygon(points)
    c.paint(lambda px, py: inner(px, py) + 2.2, WHITE, (0, 0, 40, 56))


def drag_cursor(draw_picture):
    c = Canvas(CURSOR_SIZE, CURSOR_SIZE)
    x0, y0, x1, y1 = 40, 44, 240, 220
    shadow = sd_round_rect(x0 + 2, y0 + 6, x1 + 4, y1 + 8, 18)
    c.paint(lambda px, py: shadow(px, py) / 3.0, (0.0, 0.0, 0.0, 0.22), (x0, y0, x1 + 8, y1 + 12))
    c.fill_round_rect(x0, y0, x1, y1, 16, (1.0, 1.0, 1.0, 0.96))
    header = sd_round_rect(x0, y0, x1, y0 + 52, 16)
    c.paint(lambda px, py: max(header(px, py), py - (y0 + 22)), ACCENT, (x0, y0, x1, y0 + 24))
    c.border_round_rect(x0, y0, x1, y1, 16, 2, colour('0093D1'))
    for i in range(3):
        c.fill_circle(x0 + 18 + i * 14, y0 + 11, 4, (1.0, 1.0, 1.0, 0.85))
    draw_picture(c, x0 + 22, y0 + 46, x1 - 22, y1 - 20)
    pointer(c)
    return c
