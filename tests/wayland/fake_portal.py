#!/usr/bin/env python3
"""A desktop portal for tests: org.freedesktop.portal.Desktop with the
RemoteDesktop and GlobalShortcuts interfaces, answering as told on the
command line, writing each call it gets to a log file (one line each), and
org.korvel.FakePortal methods the test calls to end sessions and press keys.

Usage: fake_portal.py LOG [--start-answer N] [--restore-token T]
                          [--no-remote-desktop] [--no-shortcuts]
                          [--shortcuts-at-create | --bind-nothing]
Shortcuts are bound by BindShortcuts, which lists them in its answer (GNOME
48, Plasma 6); with --shortcuts-at-create by CreateSession's "shortcuts"
option instead, listed in its answer, while BindShortcuts answers success
with an empty list (Plasma 5.27); with --bind-nothing never (success, empty
list). Prints "ready" once it owns the name."""
import argparse
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = "/org/freedesktop/portal/desktop"
RD = "org.freedesktop.portal.RemoteDesktop"
GS = "org.freedesktop.portal.GlobalShortcuts"


def sender_part(sender):
    return sender[1:].replace(".", "_")


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, code, results):
        pass


class Session(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.path = path
        self.portal = portal

    @dbus.service.method("org.freedesktop.portal.Session")
    def Close(self):
        self.portal.log("Close")

    @dbus.service.signal("org.freedesktop.portal.Session", signature="a{sv}")
    def Closed(self, details):
        pass


def bound(shortcuts):
    """The "shortcuts" result for `shortcuts` bound to their preferred triggers."""
    return dbus.Array([
        dbus.Struct((ident, {"description": props.get("description", ""),
                             "trigger_description": props.get("preferred_trigger", "")}),
                    signature="sa{sv}") for ident, props in shortcuts], signature="(sa{sv})")


# GlobalShortcuts in a class of its own: both interfaces have a CreateSession,
# and dbus-python finds a member by its Python name along the class chain.
class ShortcutsPortal(dbus.service.Object):
    def __init__(self, bus, args):
        super().__init__(bus, PATH)
        self.bus = bus
        self.args = args
        self.sessions = []
        self.out = open(args.log, "a", buffering=1)

    def log(self, line):
        self.out.write(line + "\n")

    def answer(self, sender, options, code, results):
        path = "%s/request/%s/%s" % (PATH, sender_part(sender), options["handle_token"])
        request = Request(self.bus, path)
        # Answered after the reply, as a portal that asks its user does.
        GLib.idle_add(lambda: (request.Response(dbus.UInt32(code), results), False)[1])
        return dbus.ObjectPath(path)

    def new_session(self, sender, options):
        path = "%s/session/%s/%s" % (PATH, sender_part(sender), options["session_handle_token"])
        self.sessions.append(Session(self.bus, path, self))
        return path

    # --- GlobalShortcuts ---
    @dbus.service.method(GS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        given = options.get("shortcuts", [])
        self.log(" ".join(["shortcuts CreateSession"] + [
            "%s:%s" % (ident, props.get("preferred_trigger", "")) for ident, props in given]))
        path = self.new_session(sender, options)
        results = {"session_handle": dbus.String(path)}
        if self.args.shortcuts_at_create:
            results["shortcuts"] = bound(given)
        return self.answer(sender, options, 0, results)

    @dbus.service.method(GS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent, options, sender=None):
        for ident, props in shortcuts:
            self.log("BindShortcuts %s %s" % (ident, props.get("preferred_trigger", "")))
        binds = not (self.args.shortcuts_at_create or self.args.bind_nothing)
        return self.answer(sender, options, 0, {"shortcuts": bound(shortcuts if binds else [])})

    @dbus.service.signal(GS, signature="osta{sv}")
    def Activated(self, session, shortcut, timestamp, options):
        pass


class Portal(ShortcutsPortal):
    # --- properties ---
    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == RD and not self.args.no_remote_desktop:
            if name == "version":
                return dbus.UInt32(2, variant_level=1)
            if name == "AvailableDeviceTypes":
                return dbus.UInt32(7, variant_level=1)
        if interface == GS and not self.args.no_shortcuts and name == "version":
            return dbus.UInt32(1, variant_level=1)
        raise dbus.exceptions.DBusException(
            "no such property", name="org.freedesktop.DBus.Error.InvalidArgs")

    # --- RemoteDesktop ---
    @dbus.service.method(RD, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        self.log("CreateSession")
        path = self.new_session(sender, options)
        return self.answer(sender, options, 0, {"session_handle": dbus.String(path)})

    @dbus.service.method(RD, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def SelectDevices(self, session, options, sender=None):
        self.log("SelectDevices types=%d persist=%d token=%s" % (
            options.get("types", 0), options.get("persist_mode", 0),
            options.get("restore_token", "")))
        return self.answer(sender, options, 0, {})

    @dbus.service.method(RD, in_signature="osa{sv}", out_signature="o", sender_keyword="sender")
    def Start(self, session, parent, options, sender=None):
        self.log("Start")
        results = {"devices": dbus.UInt32(1)}
        if self.args.restore_token:
            results["restore_token"] = dbus.String(self.args.restore_token)
        return self.answer(sender, options, self.args.start_answer, results)

    @dbus.service.method(RD, in_signature="oa{sv}iu")
    def NotifyKeyboardKeysym(self, session, options, keysym, state):
        self.log("key %x %d" % (keysym, state))

    # --- what the test does as the desktop's user ---
    @dbus.service.method("org.korvel.FakePortal", in_signature="", out_signature="")
    def CloseSessions(self):
        for s in self.sessions:
            s.Closed({})
        self.sessions = []

    @dbus.service.method("org.korvel.FakePortal", in_signature="ss", out_signature="")
    def Press(self, shortcut, session):
        target = session or (self.sessions[-1].path if self.sessions else "/")
        self.Activated(dbus.ObjectPath(target), shortcut, dbus.UInt64(0), {})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--start-answer", type=int, default=0)
    parser.add_argument("--restore-token", default="")
    parser.add_argument("--no-remote-desktop", action="store_true")
    parser.add_argument("--no-shortcuts", action="store_true")
    parser.add_argument("--shortcuts-at-create", action="store_true")
    parser.add_argument("--bind-nothing", action="store_true")
    args = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, args)
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name, portal


if __name__ == "__main__":
    sys.exit(main())
