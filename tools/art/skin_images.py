"""Every picture of the skin packages, by file name under "image/".

Button strips hold the frames the framework's controls expect side by side: push buttons
four (normal, hover, pressed, disabled; stretched as nine-grids with 4 px corners), check
boxes six (normal, hover, checked, disabled, hover checked, disabled checked), text fields
four (normal, hover, active, disabled), side buttons of text fields four square frames, the
vertical scroll thumb four cells across (track, normal, hover, dragged) by three along
(top cap, middle, bottom cap)."""

import glyphs
import main_window_art
from logo import logo
from raster import Canvas, colour, mix, strip

# The palette of the look.
ACCENT = colour('0C8BCF')
ACCENT_HOVER = colour('2FA0DC')
ACCENT_PRESSED = colour('0A74AD')
MUTED = colour('A3AEB2')
WHITE = colour('FFFFFF')
TEXT = colour('1F2933')
TEXT_2 = colour('616E7C')
SEPARATOR = colour('D9DEE4')
DISABLED_FILL = colour('E4E7EB')
DISABLED_TEXT = colour('9AA5B1')
ERROR = colour('C62828')
UP_RED = colour('E53935')
DOWN_GREEN = colour('2E9E4F')
WARN = colour('E8A317')
DARK_TEXT = colour('D8DEE4')
DARK_GRID = colour('2C343D')
DARK_PANEL = colour('1E242B')
CLEAR = (0.0, 0.0, 0.0, 0.0)


def button_strip(looks, size=16, radius=4):
    """looks: (fill, border or None) per frame."""
    frames = []
    for fill, border in looks:
        frame = Canvas(size, size)
        frame.fill_round_rect(0, 0, size, size, radius, fill)
        if border is not None:
            frame.border_round_rect(0, 0, size, size, radius, 1.0, border)
        frames.append(frame)
    return strip(frames)


def system_button(draw_glyph, looks, width=40, height=32):
    """looks: (background or None, glyph colour) per frame; the glyph sits in a 16 px box."""
    frames = []
    for back, ink in looks:
        frame = Canvas(width, height)
        if back is not None:
            frame.fill_rect(0, 0, width, height, back)
        draw_glyph(frame, (width - 16) / 2.0, (height - 16) / 2.0, 16, ink)
        frames.append(frame)
    return strip(frames)


def system_buttons(theme):
    if theme == 'light':
        plain = [(None, TEXT_2), (DISABLED_FILL, TEXT), (SEPARATOR, TEXT), (None, colour('C3CAD2'))]
    elif theme == 'accent':
        plain = [(None, WHITE), ((1.0, 1.0, 1.0, 0.18), WHITE), ((0.0, 0.0, 0.0, 0.12), WHITE),
                 (None, (1.0, 1.0, 1.0, 0.5))]
    else:
        plain = [(None, DARK_TEXT), (DARK_GRID, WHITE), (colour('3A444F'), WHITE), (None, colour('5B6164'))]
    closing = [plain[0], (UP_RED, WHITE), (ERROR, WHITE), plain[3]]
    return {
        'sys_min_%s.png' % theme: system_button(glyphs.minimize, plain),
        'sys_max_%s.png' % theme: system_button(glyphs.maximize, plain),
        'sys_restore_%s.png' % theme: system_button(glyphs.restore, plain),
        'sys_close_%s.png' % theme: system_button(glyphs.close, closing),
    }


def check_box(size=16):
    looks = [  # fill, border, tick
        (WHITE, colour('9AA5B1'), None),
        (WHITE, ACCENT, None),
        (ACCENT, ACCENT, WHITE),
        (DISABLED_FILL, SEPARATOR, None),
        (ACCENT_HOVER, ACCENT_HOVER, WHITE),
        (DISABLED_FILL, SEPARATOR, DISABLED_TEXT),
    ]
    frames = []
    for fill, border, tick in looks:
        frame = Canvas(size, size)
        frame.fill_round_rect(0.5, 0.5, size - 0.5, size - 0.5, 3, fill)
        frame.border_round_rect(0.5, 0.5, size - 0.5, size - 0.5, 3, 1.0, border)
        if tick is not None:
            glyphs.check_mark(frame, 0, 0, size, tick, weight=0.13)
        frames.append(frame)
    return strip(frames)


def text_field(size=16):
    looks = [(WHITE, SEPARATOR, 1.0), (WHITE, MUTED, 1.0), (WHITE, ACCENT, 1.5), (colour('F0F2F5'), DISABLED_FILL, 1.0)]
    frames = []
    for fill, border, weight in looks:
        frame = Canvas(size, size)
        frame.fill_round_rect(0, 0, size, size, 4, fill)
        frame.border_round_rect(0, 0, size, size, 4, weight, border)
        frames.append(frame)
    return strip(frames)


def side_button(draw_glyph, size=24):
    """Four square frames for a text field's side button: normal, hover, pressed, disabled."""
    inks = [DISABLED_TEXT, TEXT_2, ACCENT, colour('D3D8DE')]
    frames = []
    for i, ink in enumerate(inks):
        frame = Canvas(size, size)
        if i in (1, 2):
            frame.fill_round_rect(2, 2, size - 2, size - 2, 4, colour('EEF2F6'))
        draw_glyph(frame, 4, 4, size - 8, ink)
        frames.append(frame)
    return strip(frames)


def field_icon(draw_glyph, size=16):
    frame = Canvas(size, size)
    draw_glyph(frame, 0, 0, size, DISABLED_TEXT)
    return frame


def scroll_thumb(cell_w=8, cell_h=6, track=colour('F0F2F5'),
                 thumbs=(colour('C3CAD2'), colour('A3AEB2'), colour('8593A0'))):
    out = Canvas(cell_w * 4, cell_h * 3)
    height = cell_h * 3
    for i, fill in enumerate((track,) + tuple(thumbs)):
        x = i * cell_w
        inset = 0 if i == 0 else 1
        out.fill_round_rect(x + inset, 0, x + cell_w - inset, height, (cell_w - 2 * inset) / 2.0, fill)
    return out


def badge(draw_glyph, fill, ink=WHITE, size=32, triangle=False):
    """A message-box icon: a filled circle (or a warning triangle) with a glyph."""
    big = Canvas(size * 2, size * 2)
    s = size * 2
    if triangle:
        big.fill_polygon([(s * 0.5, s * 0.06), (s * 0.97, s * 0.90), (s * 0.03, s * 0.90)], fill)
        draw_glyph(big, s * 0.1, s * 0.12, s * 0.8, ink)
    else:
        big.fill_circle(s / 2.0, s / 2.0, s * 0.47, fill)
        draw_glyph(big, 0, 0, s, ink)
    return big.downsample(2)


def bar(fill, width=12, height=6):
    out = Canvas(width, height)
    out.fill_round_rect(0, 0, width, height, height / 2.0, fill)
    return out


def frame_border(border, size=8):
    out = Canvas(size, size)
    out.border_round_rect(0, 0, size, size, 0, 1.0, border)
    return out


def login_banner(width=418, height=112):
    """The login dialog's head: the accent colour with a quiet rising chart drawn across it."""
    out = Canvas(width, height, fill=ACCENT)
    light = (1.0, 1.0, 1.0, 0.10)
    lighter = (1.0, 1.0, 1.0, 0.20)
    # Candles along the bottom, rising to the right.
    for i in range(14):
        x = 150 + i * 19
        base = height - 18 - i * 3.2 - (8 if i % 3 == 1 else 0)
        body = 10 + (i * 7) % 13
        out.stroke([(x + 3, base - body - 8), (x + 3, base + 6)], 1.2, light)
        out.fill_rect(x, base - body, x + 7, base, light)
    line = [(130 + i * 19 + 3, height - 30 - i * 3.4 - (6 if i % 2 else 0)) for i in range(16)]
    out.stroke(line, 2.0, lighter)
    return out


def dark_title_fill(width=8, height=32):
    """The main window's title bar: a barely visible fall from the top."""
    top = colour('232A32')
    bottom = colour('1B2026')
    out = Canvas(width, height)
    out.paint(lambda px, py: -1.0, lambda px, py: mix(top, bottom, py / height), (0, 0, width, height))
    return out


def tray_icon_sizes():
    return [logo(16, 4), logo(24, 4), logo(32, 4), logo(48, 2)]


def build():
    """{file name: canvas or list of canvases (an icon)}"""
    images = {
        'btn_primary.png': button_strip([(ACCENT, None), (ACCENT_HOVER, None), (ACCENT_PRESSED, None),
                                         (DISABLED_FILL, None)]),
        'btn_secondary.png': button_strip([(WHITE, SEPARATOR), (colour('F2F6FA'), MUTED), (colour('E6EBF0'), MUTED),
                                           (DISABLED_FILL, DISABLED_FILL)]),
        'btn_dark.png': button_strip([(DARK_PANEL, DARK_GRID), (DARK_GRID, colour('3A444F')),
                                      (colour('15191E'), ACCENT), (DARK_PANEL, DARK_PANEL)]),
        'checkbox.png': check_box(),
        'edit.png': text_field(),
        'pwd_show.png': side_button(lambda c, x, y, s, ink: glyphs.eye(c, x, y, s, ink)),
        'pwd_hide.png': side_button(lambda c, x, y, s, ink: glyphs.eye(c, x, y, s, ink, slashed=True)),
        'icon_user.png': field_icon(glyphs.person),
        'icon_lock.png': field_icon(glyphs.padlock),
        'scroll_v.png': scroll_thumb(),
        'progress_back.png': bar(colour('E4E7EB')),
        'progress_fore.png': bar(ACCENT),
        'icon_error.png': badge(glyphs.cross, ERROR),
        'icon_question.png': badge(glyphs.question_mark, ACCENT),
        'icon_warn.png': badge(glyphs.exclamation, WARN, triangle=True),
        'icon_info.png': badge(glyphs.info_i, ACCENT),
        'icon_check.png': badge(glyphs.check_mark, DOWN_GREEN),
        'logo_20.png': logo(20, 4),
        'logo_40.png': logo(40, 2),
        'frame_light.png': frame_border(colour('C5CDD6')),
        'frame_dark.png': frame_border(colour('2C343D')),
        'login_banner.png': login_banner(),
        'title_dark.png': dark_title_fill(),
        'kestrava.ico': tray_icon_sizes(),
    }
    images.update(system_buttons('light'))
    images.update(system_buttons('dark'))
    images.update(system_buttons('accent'))
    images.update(main_window_art.images())
    return images
