#!/usr/bin/python3
# A GTK 3 drop target for drag-out tests: a window at the given screen place that takes one
# type. Prints "ready" once it is on screen and, for a drop, "dropped <type> <byte count>",
# writing the bytes to --out; exits after that, or after --lifetime seconds.
#
#   drop-target.py --type image/png --out received.png --x 700 --y 100
import argparse
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--type", required=True)
parser.add_argument("--out", required=True)
parser.add_argument("--x", type=int, default=700)
parser.add_argument("--y", type=int, default=100)
parser.add_argument("--lifetime", type=float, default=30)
args = parser.parse_args()

window = Gtk.Window(title="drop target")
window.set_default_size(200, 200)
window.move(args.x, args.y)
box = Gtk.EventBox()
box.add(Gtk.Label(label="drop here"))
window.add(box)

target = Gtk.TargetEntry.new(args.type, Gtk.TargetFlags.OTHER_APP, 1)
box.drag_dest_set(Gtk.DestDefaults.ALL, [target], Gdk.DragAction.COPY)


def on_received(widget, context, x, y, selection, info, time):
    data = selection.get_data() or b""
    with open(args.out, "wb") as out:
        out.write(data)
    print("dropped %s %d" % (selection.get_data_type().name(), len(data)), flush=True)
    GLib.timeout_add(300, Gtk.main_quit)


def on_mapped(widget, event):
    print("ready", flush=True)
    return False


box.connect("drag-data-received", on_received)
window.connect("map-event", on_mapped)
window.connect("destroy", Gtk.main_quit)
GLib.timeout_add(int(args.lifetime * 1000), Gtk.main_quit)
window.show_all()
Gtk.main()
sys.exit(0)
