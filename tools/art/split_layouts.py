"""The ten arrangements of the main window's full layout, once: the split toolbar's
pictograms are drawn from this table, and the arrangement templates of the main skin
("xml/layout_split_NN.xml") are written from it.

  split_layouts.py write XML_DIR     writes the ten templates into XML_DIR

An arrangement is a tree: a pane is a tuple of function titles (the tabs it starts with);
a split is ('rows' or 'columns', [(percent or None, part), ...]) where the percentage is the
share of the split's whole extent that the part takes (None for the last part, which takes
the rest)."""

import os
import sys

# The pages a pane can start with: function title -> page template.
PAGES = {
    '報價列表': 'view_quote_list',
    '即時走勢': 'view_tick_chart',
    '最佳五檔': 'view_best_five',
    '即時明細': 'view_tick_detail',
    '技術分析': 'view_tech_chart',
    '大盤走勢': 'view_index_chart',
    '個股新聞': 'view_stock_news',
}

QUOTES = ('報價列表',)
CHART = ('即時走勢', '技術分析')
FIVE = ('最佳五檔', '即時明細')
INDEX = ('大盤走勢',)
NEWS = ('個股新聞',)


def rows(*parts):
    return ('rows', list(parts))


def columns(*parts):
    return ('columns', list(parts))


ARRANGEMENTS = {
    1: QUOTES,
    2: columns((50, QUOTES), (None, CHART)),
    3: rows((55, QUOTES), (None, CHART)),
    4: columns((50, QUOTES), (None, rows((50, CHART), (None, FIVE)))),
    5: rows((50, columns((50, QUOTES), (None, CHART))), (None, columns((50, FIVE), (None, INDEX)))),
    6: columns((34, QUOTES), (33, CHART), (None, FIVE)),
    7: rows((50, QUOTES), (None, columns((50, CHART), (None, FIVE)))),
    8: columns((50, QUOTES), (None, rows((34, CHART), (33, FIVE), (None, NEWS)))),
    9: rows((50, columns((34, QUOTES), (33, CHART), (None, FIVE))),
            (None, columns((34, INDEX), (33, ('技術分析',)), (None, NEWS)))),
    10: rows((50, columns((25, QUOTES), (25, CHART), (25, FIVE), (None, INDEX))),
             (None, columns((25, ('即時明細',)), (25, ('技術分析',)), (25, NEWS), (None, ('報價列表',))))),
}


def is_pane(part):
    return isinstance(part[0], str) and part[0] not in ('rows', 'columns')


def pane_count(part):
    if is_pane(part):
        return 1
    return sum(pane_count(child) for _, child in part[1])


def pane_boxes(part, box=(0.0, 0.0, 1.0, 1.0)):
    """The panes' boxes in unit coordinates, in document order."""
    if is_pane(part):
        return [box]
    kind, children = part
    x0, y0, x1, y1 = box
    boxes = []
    start = 0.0
    for percent, child in children:
        end = 1.0 if percent is None else start + percent / 100.0
        if kind == 'columns':
            sub = (x0 + (x1 - x0) * start, y0, x0 + (x1 - x0) * end, y1)
        else:
            sub = (x0, y0 + (y1 - y0) * start, x1, y0 + (y1 - y0) * end)
        boxes.extend(pane_boxes(child, sub))
        start = end
    return boxes


# The templates. The pane holds the same function tabs that the framework builds when a
# view is dropped on a pane in tab mode, so that a later drop adds a page to the same tabs.

TAB_ITEM_WIDTH = 87


def _pane_xml(titles, indent):
    pad = '\t' * indent
    lines = [pad + '<div title="分頁" pos="0,0,-0,-0" handler="DuiHandlerSplitTab">',
             pad + '\t<functabctrl name="split.tab.controls" tabbtnpos="-15,3" font="bold" item-width="%d" '
                   'tab-height="24"' % TAB_ITEM_WIDTH,
             pad + '\t\tcrtext="FFFFFF" crhover="FFFFFF" crpush="FFFFFF" animate="0" pos="0,0,-0,-0" '
                   'img-tabbtn="skin:IDB_TAB_ICON_CLOSE">']
    for i, title in enumerate(titles):
        active = ' active="true"' if i == 0 else ''
        lines += [pad + '\t\t<tab name="split.tab.control.%d" image="skin:IDB_TAB_EDIT" title="%s" '
                        'pos="0,25,-0,-0"%s>' % (i + 1, title, active),
                  pad + '\t\t\t<rect pos="0,0,-0,-0" color="5B6164" />',
                  pad + '\t\t\t<div pos="1,1,-1,-1" xml="%s" />' % PAGES[title],
                  pad + '\t\t</tab>']
    left = TAB_ITEM_WIDTH * len(titles) + 3
    lines += [pad + '\t</functabctrl>',
              pad + '\t<imgbtn name="split.tab.add.btn" pos="%d,2,%d,21" skin="IDB_TAB_ADD" showfocus="0" '
                    'show="1" tip="新增分頁" />' % (left, left + 19),
              pad + '</div>']
    return lines


def _part_xml(part, indent, counter, name):
    pad = '\t' * indent
    kind, children = part
    layout_type = 'vertical' if kind == 'columns' else 'horizontal'
    lines = [pad + '<layout name="%s" pos="0,0,-0,-0" layout-type="%s" split-width="4">' % (name, layout_type)]
    for i, (percent, child) in enumerate(children):
        size = '%%%d' % percent if percent is not None else '%%%d' % max(1, 100 - sum(p for p, _ in children[:-1]))
        if is_pane(child):
            counter[0] += 1
            lines.append(pad + '\t<layout-div name="split.pane.%d" div-pos="%s" reset_pos="%s" min-pos="60" '
                               'title="分頁" swap="1">' % (counter[0], size, size))
            lines += _pane_xml(child, indent + 2)
        else:
            lines.append(pad + '\t<layout-div div-pos="%s" reset_pos="%s" min-pos="120">' % (size, size))
            lines += _part_xml(child, indent + 2, counter, '%s.%d' % (name, i + 1))
        lines.append(pad + '\t</layout-div>')
    lines.append(pad + '</layout>')
    return lines


def template(number):
    part = ARRANGEMENTS[number]
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             '<!-- Split arrangement %d of the full layout: %d pane%s of function tabs. Written by '
             'tools/art/split_layouts.py. -->' % (number, pane_count(part), '' if pane_count(part) == 1 else 's')]
    counter = [0]
    if is_pane(part):
        lines.append('<div title="分頁">')
        lines.append('\t<div name="split.pane.1" title="分頁" pos="0,0,-0,-0" swap="1">')
        lines += _pane_xml(part, 2)
        lines.append('\t</div>')
    else:
        lines.append('<div title="分頁">')
        lines += _part_xml(part, 1, counter, 'split.layout')
    lines.append('</div>')
    return '\n'.join(lines) + '\n'


def write(xml_dir):
    for number in sorted(ARRANGEMENTS):
        path = os.path.join(xml_dir, 'layout_split_%02d.xml' % number)
        with open(path, 'w', encoding='utf-8', newline='\n') as f:
            f.write(template(number))


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'write':
        write(sys.argv[2])
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)
