#!/usr/bin/python3
# A GTK 3 drag source for drop tests: a small window at the screen's top left corner whose area
# can be dragged, offering one type with the given data. Prints "ready" once it is on screen and
# "done" when its drag has ended; exits after that, or after --lifetime seconds.
#
#   drag-source.py --type text/uri-list --text 'file:///tmp/a%20b.png\r\n'
#   drag-source.py --type application/x-color --format 16 --hex 0100020003000400
#   drag-source.py --type text/uri-list --file uris.txt      (the data as that file holds it)
import argparse
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--type", required=True)
parser.add_argument("--format", type=int, default=8)
parser.add_argument("--text")
parser.add_argument("--hex")
parser.add_argument("--file")
parser.add_argument("--lifetime", type=float, default=20)
args = parser.parse_args()

if args.file is not None:
    with open(args.file, "rb") as source:
        data = source.read()
elif args.text is not None:
    data = args.text.encode("utf-8").decode("unicode_escape").encode("latin-1")
else:
    data = bytes.fromhex(args.hex or "")

window = Gtk.Window(title="drag source")
window.set_default_size(100, 100)
window.move(0, 0)
box = Gtk.EventBox()
box.add(Gtk.Label(label="drag me"))
window.add(box)

target = Gtk.TargetEntry.new(args.type, Gtk.TargetFlags.OTHER_APP, 1)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [target], Gdk.DragAction.COPY)


def on_get(widget, context, selection, info, time):
    selection.set(Gdk.Atom.intern(args.type, False), args.format, data)


def on_end(widget, context):
    print("done", flush=True)
    GLib.timeout_add(300, Gtk.main_quit)


def on_mapped(widget, event):
    print("ready", flush=True)
    return False


box.connect("drag-data-get", on_get)
box.connect("drag-end", on_end)
window.connect("map-event", on_mapped)
window.connect("destroy", Gtk.main_quit)
GLib.timeout_add(int(args.lifetime * 1000), Gtk.main_quit)
window.show_all()
Gtk.main()
sys.exit(0)
