"""Stands in for systemd-localed on the test desktop's bus: mutter without
GNOME Shell takes the keyboard layout it starts with from there (the layout
named on the command line). Runs until stopped.
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib


class Locale(dbus.service.Object):
    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="s",
                         out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != "org.freedesktop.locale1":
            return {}
        return {"X11Layout": sys.argv[1], "X11Model": "", "X11Variant": "", "X11Options": ""}


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.locale1", bus)
Locale(bus, "/org/freedesktop/locale1")
GLib.MainLoop().run()
