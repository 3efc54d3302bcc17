"""The main window's pictures: the split toolbar's pictograms and commands, the function
tabs' faces, the order bar's status button and the title bar's menu button.

Button strips hold four frames side by side (normal, hover, pressed, disabled); the split
arrangements a fifth, the checked face of the arrangement in use; the tab face three
(normal, hover, selected), as the tab strip paints its bands."""

import math

import glyphs
import split_layouts
from raster import Canvas, colour, strip

ACCENT = colour('0C8BCF')
ACCENT_HOVER = colour('2FA0DC')
ACCENT_PRESSED = colour('0A74AD')
DARK_BACK = colour('15191E')
DARK_PANEL = colour('1E242B')
DARK_GRID = colour('2C343D')
DARK_RAISED = colour('3A444F')
DARK_TEXT = colour('D8DEE4')
MUTED = colour('A3AEB2')
TAB_STRIP = colour('5B6164')
DIM = colour('5B6164')
WHITE = colour('FFFFFF')
UP_RED = colour('E53935')
CLEAR = (0.0, 0.0, 0.0, 0.0)

# Tool strip buttons: (background or None, border or None, ink) per frame.
TOOL_LOOKS = [(None, None, MUTED), (DARK_GRID, None, WHITE), (colour('0C8BCF', 0.35), None, WHITE),
              (None, None, colour('4A525A'))]
# The checked face: a lighter accent wash inside an accent outline, unlike the pressed face,
# so that the arrangement in use reads apart from the one under the finger.
CHECKED_LOOK = (colour('0C8BCF', 0.2), ACCENT, WHITE)


def tool_button(draw, width=30, height=26, scale=2, checked=False):
    """A tool-strip button: draw(canvas, box, ink) paints the pictogram into the box
    (x0, y0, x1, y1) of a canvas drawn at scale times the size and filtered down. A button
    that can stay checked gets the checked face as a fifth frame."""
    frames = []
    for back, border, ink in TOOL_LOOKS + ([CHECKED_LOOK] if checked else []):
        big = Canvas(width * scale, height * scale)
        if back is not None:
            big.fill_round_rect(0, 0, width * scale, height * scale, 4 * scale, back)
        if border is not None:
            big.border_round_rect(0, 0, width * scale, height * scale, 4 * scale, 1.0 * scale, border)
        box = (7 * scale, 6 * scale, (width - 7) * scale, (height - 6) * scale)
        draw(big, box, ink, scale)
        frames.append(big.downsample(scale))
    return strip(frames)


def _rect_outline(canvas, x0, y0, x1, y1, weight, ink):
    canvas.paint(lambda px, py: abs(max(x0 - px, px - x1, y0 - py, py - y1)) - weight / 2.0, ink,
                 (x0 - weight, y0 - weight, x1 + weight, y1 + weight))


def arrangement_pictogram(number):
    boxes = split_layouts.pane_boxes(split_layouts.ARRANGEMENTS[number])

    def draw(canvas, box, ink, scale):
        x0, y0, x1, y1 = box
        w, h = x1 - x0, y1 - y0
        weight = 1.0 * scale
        gap = 1.0 * scale
        for bx0, by0, bx1, by1 in boxes:
            px0 = x0 + bx0 * w + (gap if bx0 > 0 else 0)
            py0 = y0 + by0 * h + (gap if by0 > 0 else 0)
            px1 = x0 + bx1 * w - (gap if bx1 < 1 else 0)
            py1 = y0 + by1 * h - (gap if by1 < 1 else 0)
            _rect_outline(canvas, px0 + weight / 2, py0 + weight / 2, px1 - weight / 2, py1 - weight / 2, weight, ink)
            # The pane's tab strip, a filled band along its top.
            canvas.fill_rect(px0, py0, px1, py0 + 2.5 * scale, ink)
    return tool_button(draw, checked=True)


def custom_pictogram():
    def draw(canvas, box, ink, scale):
        x0, y0, x1, y1 = box
        weight = 1.0 * scale
        _rect_outline(canvas, x0 + weight / 2, y0 + weight / 2, x1 - 5 * scale, y1 - weight / 2, weight, ink)
        canvas.fill_rect(x0, y0, x1 - 5 * scale, y0 + 2.5 * scale, ink)
        # A star in the lower right: a view of the user's own.
        cx, cy, r = x1 - 3 * scale, y1 - 4 * scale, 4.6 * scale
        points = []
        for i in range(10):
            angle = -math.pi / 2 + i * math.pi / 5
            radius = r if i % 2 == 0 else r * 0.45
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
        canvas.fill_polygon(points, ink)
    return tool_button(draw)


def reset_pictogram():
    def draw(canvas, box, ink, scale):
        x0, y0, x1, y1 = box
        cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
        r = min(x1 - x0, y1 - y0) / 2.0 - 1.0 * scale
        arc = [(cx + r * math.cos(a), cy + r * math.sin(a))
               for a in [math.radians(-60 + i * 10) for i in range(31)]]
        canvas.stroke(arc, 1.4 * scale, ink)
        ex, ey = arc[0]
        canvas.fill_polygon([(ex - 3.2 * scale, ey - 1.2 * scale), (ex + 2.2 * scale, ey - 2.8 * scale),
                             (ex + 0.6 * scale, ey + 2.6 * scale)], ink)
    return tool_button(draw)


def save_pictogram():
    def draw(canvas, box, ink, scale):
        x0, y0, x1, y1 = box
        cx = (x0 + x1) / 2.0
        size = min(x1 - x0, y1 - y0)
        left, right = cx - size / 2.0, cx + size / 2.0
        canvas.stroke([(left + 1 * scale, y1 - 4 * scale), (left + 1 * scale, y1 - 1 * scale),
                       (right - 1 * scale, y1 - 1 * scale), (right - 1 * scale, y1 - 4 * scale)], 1.4 * scale, ink)
        canvas.stroke([(cx, y0 + 0.5 * scale), (cx, y1 - 4.5 * scale)], 1.4 * scale, ink)
        canvas.stroke([(cx - 3.5 * scale, y1 - 8 * scale), (cx, y1 - 4.5 * scale), (cx + 3.5 * scale, y1 - 8 * scale)],
                      1.4 * scale, ink)
    return tool_button(draw)


def menu_button(width=40, height=32):
    """The title bar's main-menu button, in the look of the window's system buttons."""
    looks = [(None, DARK_TEXT), (DARK_GRID, WHITE), (DARK_RAISED, WHITE), (None, DIM)]
    frames = []
    for back, ink in looks:
        frame = Canvas(width, height)
        if back is not None:
            frame.fill_rect(0, 0, width, height, back)
        for dy in (-4, 0, 4):
            y = height / 2.0 + dy
            frame.stroke([(width / 2.0 - 6, y), (width / 2.0 + 6, y)], 1.2, ink)
        frames.append(frame)
    return strip(frames)


def tab_face(width=87, height=24):
    """The function tab's face: a tab with rounded top corners; the selected one takes the
    colour of the frame around its page, so that tab and page read as one."""
    looks = [(DARK_PANEL, DARK_GRID), (DARK_GRID, DARK_RAISED), (TAB_STRIP, TAB_STRIP)]
    frames = []
    for fill, border in looks:
        frame = Canvas(width, height)
        frame.fill_round_rect(1, 1, width - 1, height + 6, 4, fill)
        frame.border_round_rect(1, 1, width - 1, height + 6, 4, 1.0, border)
        if fill is TAB_STRIP:
            frame.fill_rect(2, 3, width - 2, 4, ACCENT)
        frames.append(frame)
    return strip(frames)


def tab_add(size=19):
    looks = [(None, MUTED), (DARK_GRID, WHITE), (DARK_RAISED, WHITE), (None, DIM)]
    frames = []
    for back, ink in looks:
        frame = Canvas(size, size)
        if back is not None:
            frame.fill_round_rect(0, 0, size, size, 4, back)
        c = size / 2.0
        frame.stroke([(c, 5), (c, size - 5)], 1.4, ink)
        frame.stroke([(5, c), (size - 5, c)], 1.4, ink)
        frames.append(frame)
    return strip(frames)


def tab_close(size=12):
    looks = [(None, MUTED), (UP_RED, WHITE), (colour('C62828'), WHITE), (None, DIM)]
    frames = []
    for back, ink in looks:
        frame = Canvas(size, size)
        if back is not None:
            frame.fill_circle(size / 2.0, size / 2.0, size / 2.0, back)
        glyphs.cross(frame, 0, 0, size, ink, weight=0.11, reach=0.22)
        frames.append(frame)
    return strip(frames)


def status_button(looks, size=16):
    """A status-bar push button face (stretched as a nine-grid): (fill, border) per frame."""
    frames = []
    for fill, border in looks:
        frame = Canvas(size, size)
        frame.fill_round_rect(0, 0, size, size, 4, fill)
        if border is not None:
            frame.border_round_rect(0, 0, size, size, 4, 1.0, border)
        frames.append(frame)
    return strip(frames)


def menu_back(size=16):
    """A menu's face, stretched as a nine-grid with 4 px corners."""
    out = Canvas(size, size)
    out.fill_round_rect(0, 0, size, size, 3, DARK_PANEL)
    out.border_round_rect(0, 0, size, size, 3, 1.0, DARK_RAISED)
    return out


def popup_frame(size=8):
    out = Canvas(size, size)
    out.border_round_rect(0, 0, size, size, 0, 1.0, colour('0093D1'))
    return out


def drop_arrow(size=8):
    out = Canvas(size * 2, size * 2)
    out.fill_polygon([(2, 5), (size * 2 - 2, 5), (size, size * 2 - 4)], MUTED)
    return out.downsample(2)


def images():
    out = {'split_style%02d.png' % n: arrangement_pictogram(n) for n in split_layouts.ARRANGEMENTS}
    out.update({
        'split_custom.png': custom_pictogram(),
        'split_reset.png': reset_pictogram(),
        'split_save.png': save_pictogram(),
        'sys_menu_dark.png': menu_button(),
        'drop_arrow.png': drop_arrow(),
        'frame_popup.png': popup_frame(),
        'desk_dark.png': Canvas(16, 16, fill=DARK_BACK),
        'menu_sep.png': Canvas(4, 1, fill=DARK_RAISED),
        'menu_back.png': menu_back(),
        'tab_edit.png': tab_face(),
        'tab_add.png': tab_add(),
        'tab_close.png': tab_close(),
        'bt_openorder.png': status_button([(ACCENT, None), (ACCENT_HOVER, None), (ACCENT_PRESSED, None),
                                           (DARK_GRID, None)]),
        'bt_closeorder.png': status_button([(DARK_PANEL, UP_RED), (colour('3A2327'), UP_RED), (colour('4A2529'), UP_RED),
                                            (DARK_GRID, None)]),
        'bt_status.png': status_button([(DARK_PANEL, DARK_GRID), (DARK_GRID, DARK_RAISED), (DARK_BACK, ACCENT),
                                        (DARK_PANEL, DARK_PANEL)]),
    })
    return out
