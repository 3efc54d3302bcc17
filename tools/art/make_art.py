#!/usr/bin/env python3
"""The build's picture step.

  make_art.py skin OUT_DIR               the skin packages' pictures, into OUT_DIR
  make_art.py program OUT_DIR            the program icon and the drag cursors, into OUT_DIR
  make_art.py pack OUT.ui PICTURES DIR [DIR ...]
                                         a ".ui" package: the files of every DIR (later ones
                                         replace earlier ones), and those files of the
                                         PICTURES folder that the package's index files name

The same sources always give the same bytes (fixed member times in the zips)."""

import io
import os
import re
import sys
import zipfile

sys.dont_write_bytecode = True   # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import imagefile  # noqa: E402
import program_art  # noqa: E402
import skin_images  # noqa: E402


def write_file(path, data):
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    with open(path + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(path + '.tmp', path)


def make_skin(out_dir):
    for name, picture in sorted(skin_images.build().items()):
        data = imagefile.ico_bytes(picture) if isinstance(picture, list) else imagefile.png_bytes(picture)
        write_file(os.path.join(out_dir, name), data)


def make_program(out_dir):
    write_file(os.path.join(out_dir, 'Kestrava.ico'), imagefile.ico_bytes(program_art.program_icon()))
    for number, picture in sorted(program_art.CURSORS.items()):
        canvas = program_art.drag_cursor(picture)
        data = imagefile.cur_bytes(canvas, program_art.HOTSPOT)
        write_file(os.path.join(out_dir, 'drag_%d.cur' % number), data)


INDEX_FILE = re.compile(r'<res\b[^>]*\bfile="([^"]+)"')


def named_files(members):
    """The member names that the package's index files ("xml/res*.xml") list."""
    names = set()
    for member, path in members.items():
        if member.startswith('xml/res') and member.endswith('.xml'):
            with open(path, encoding='utf-8') as f:
                names.update(n.replace('\\', '/').lower() for n in INDEX_FILE.findall(f.read()))
    return names


def collect(folder):
    members = {}
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith('.tmp'):
                path = os.path.join(root, name)
                members[os.path.relpath(path, folder).replace(os.sep, '/')] = path
    return members


def make_package(out_path, pictures, folders):
    members = {}
    for folder in folders:
        members.update(collect(folder))
    wanted = named_files(members)
    for member, path in collect(pictures).items():
        if member.lower() in wanted:
            members[member] = path
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as archive:
        for member in sorted(members):
            info = zipfile.ZipInfo(member, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(members[member], 'rb') as f:
                archive.writestr(info, f.read())
    write_file(out_path, buffer.getvalue())


def main(argv):
    if len(argv) >= 3 and argv[1] == 'skin':
        make_skin(argv[2])
    elif len(argv) >= 3 and argv[1] == 'program':
        make_program(argv[2])
    elif len(argv) >= 5 and argv[1] == 'pack':
        make_package(argv[2], argv[3], argv[4:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
