#!/usr/bin/python3
# Another program's side of the text clipboard, for tests.
#   clipboard.py get          prints "text:" and the clipboard's text, then exits
#   clipboard.py set TEXT     owns the clipboard with TEXT, prints "ready", stays for a while
#   clipboard.py set-file F   the same with the text file F holds
#   clipboard.py get-length   prints "length:" and the number of characters of the clipboard's text
#   clipboard.py get-file F   writes the clipboard's text to the file F as UTF-8, prints "saved"
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
if sys.argv[1] == "get":
    text = clipboard.wait_for_text()
    print("text:" + (text or ""), flush=True)
    sys.exit(0)
if sys.argv[1] == "get-length":
    text = clipboard.wait_for_text()
    print("length:%d" % len(text or ""), flush=True)
    sys.exit(0)
if sys.argv[1] == "get-file":
    text = clipboard.wait_for_text()
    with open(sys.argv[2], "w", encoding="utf-8", newline="") as out:
        out.write(text or "")
    print("saved", flush=True)
    sys.exit(0)

if sys.argv[1] == "set-file":
    with open(sys.argv[2], encoding="utf-8") as source:
        text = source.read()
else:
    text = sys.argv[2]
clipboard.set_text(text, -1)
clipboard.store()
GLib.timeout_add(200, lambda: print("ready", flush=True) and False)
GLib.timeout_add(15000, Gtk.main_quit)
Gtk.main()
