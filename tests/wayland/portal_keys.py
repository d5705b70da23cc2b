"""A client of the RemoteDesktop portal, for tests: asks for a keyboard,
prints "started DEVICES" once the user allowed it, types each argument as
keysyms (a tab as Tab) followed by Return, prints "typed" and closes the session; prints
"METHOD answered CODE" and fails when a request is refused (1: by the user).

Run with the desktop's session bus in DBUS_SESSION_BUS_ADDRESS. Every wait is
bounded.
"""
import ctypes
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

RETURN = 0xFF0D
TAB = 0xFF09
LIMIT_SECONDS = 90


# Mutter looks a keysym up as it is: a character with a legacy keysym (the
# euro sign's EuroSign) is found only under that one, which xkbcommon knows.
XKB = ctypes.CDLL("libxkbcommon.so.0")
XKB.xkb_utf32_to_keysym.argtypes = [ctypes.c_uint32]
XKB.xkb_utf32_to_keysym.restype = ctypes.c_uint32


def keysym(character):
    return TAB if character == "\t" else XKB.xkb_utf32_to_keysym(ord(character))


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = dbus.Interface(
        bus.get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop"),
        "org.freedesktop.portal.RemoteDesktop")
    sender = bus.get_unique_name()[1:].replace(".", "_")
    loop = GLib.MainLoop()
    count = [0]

    def request(method, *args):
        # The reply names a Request object whose Response signal carries the
        # answer; listen before calling so a quick answer is not missed.
        count[0] += 1
        token = "korvel%d" % count[0]
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender, token)
        answer = {}

        def on_response(code, results):
            answer["code"] = int(code)
            answer["results"] = results
            loop.quit()

        match = bus.add_signal_receiver(on_response, "Response", "org.freedesktop.portal.Request",
                                        "org.freedesktop.portal.Desktop", path)
        args[-1]["handle_token"] = token
        getattr(portal, method)(*args)
        timer = GLib.timeout_add_seconds(LIMIT_SECONDS, loop.quit)
        loop.run()
        GLib.source_remove(timer)
        match.remove()
        if answer.get("code") != 0:
            print("%s answered %s" % (method, answer.get("code", "nothing")), flush=True)
            sys.exit(1)
        return answer["results"]

    session = request("CreateSession", {"session_handle_token": "korvel"})["session_handle"]
    request("SelectDevices", session, {"types": dbus.UInt32(1)})
    started = request("Start", session, "", {})
    print("started", int(started.get("devices", 0)), flush=True)
    for text in sys.argv[1:]:
        for k in [keysym(c) for c in text] + [RETURN]:
            for pressed in (1, 0):
                portal.NotifyKeyboardKeysym(session, {}, k, dbus.UInt32(pressed))
    print("typed", flush=True)
    dbus.Interface(bus.get_object("org.freedesktop.portal.Desktop", session),
                   "org.freedesktop.portal.Session").Close()


main()
