#!/usr/bin/python3
# Another program's side of the text clipboard, for tests.
#   clipboard.py get          prints "text:" and the clipboard's text, then exits
#   clipboard.py set TEXT     owns the clipboard with TEXT, prints "ready", stays for a while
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

clipboard.set_text(sys.argv[2], -1)
clipboard.store()
GLib.timeout_add(200, lambda: print("ready", flush=True) and False)
GLib.timeout_add(15000, Gtk.main_quit)
Gtk.main()
