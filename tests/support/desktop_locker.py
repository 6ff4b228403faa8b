#!/usr/bin/env python3
"""A stand-in for a desktop's own screen locker on a private system bus.

It answers the login manager's Lock signal for one session the way a desktop's locker does: it locks (here:
nothing to draw) and then tells the login manager so by calling the session's SetLockedHint(true). It prints
"ready" once it listens and "locked" each time it has set the hint, so a test can wait for either.

Usage: desktop_locker.py SESSION_PATH [--delay SECONDS] [--never]
Only on a bus given by DBUS_SYSTEM_BUS_ADDRESS, never the machine's own system bus.
"""

import argparse
import os
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

SERVICE = 'org.freedesktop.login1'
SESSION_INTERFACE = 'org.freedesktop.login1.Session'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('session', help="the session's object path")
    parser.add_argument('--delay', type=float, default=0.0, help='seconds between the Lock signal and the hint')
    parser.add_argument('--never', action='store_true', help='hear the Lock signal but never answer it')
    options = parser.parse_args()
    if not os.environ.get('DBUS_SYSTEM_BUS_ADDRESS'):
        sys.exit("desktop_locker.py: DBUS_SYSTEM_BUS_ADDRESS is not set; it runs on a private bus only")

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    session = dbus.Interface(bus.get_object(SERVICE, options.session, introspect=False), SESSION_INTERFACE)

    def set_hint():
        session.SetLockedHint(True)
        print('locked', flush=True)
        return False

    def on_lock():
        print('asked', flush=True)
        if not options.never:
            GLib.timeout_add(int(options.delay * 1000), set_hint)

    # By path alone: matching the sender's well-known name would wait for a lookup of its owner.
    bus.add_signal_receiver(on_lock, signal_name='Lock', dbus_interface=SESSION_INTERFACE, path=options.session)
    # The match is in place once the bus has answered a call made after it.
    bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus').GetId(
        dbus_interface='org.freedesktop.DBus')
    print('ready', flush=True)
    GLib.MainLoop().run()


if __name__ == '__main__':
    main()
