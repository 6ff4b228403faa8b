#!/usr/bin/env python3
"""What assistive technology finds in the program's windows, read over AT-SPI as a screen reader reads it.

Usage: atspi_tree.py PID COMMAND [ARGUMENTS]

A window is picked by its title (--title) or, for a window without one, by covering the screen (--size WxH).
Only what is showing counts: a hidden control or a picture marked as decoration is not announced.

Exit status: 0 the expectation holds, 1 it does not (what was found is printed), 2 the program or the window
could not be read at all.
"""

import argparse
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

# Actions that do what a click does. Qt also offers "SetFocus" on every focusable widget, which is not one.
CLICK_ACTIONS = {"press", "click", "activate", "toggle", "jump", "open"}
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_CHECK_MENU_ITEM,
    pyatspi.ROLE_RADIO_MENU_ITEM,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_LINK,
}
IMAGE_ROLES = {pyatspi.ROLE_IMAGE, pyatspi.ROLE_ICON}
# What a screen reader announces as a window; anything else in the application's top level is not heard as one.
WINDOW_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG}
# A window of a few hundred controls at most; more means the walk went round in circles.
MOST_OBJECTS = 5000


class Unreadable(Exception):
    """The program or the window could not be read: the test cannot judge."""


class Node:
    """One accessible object with what the checks ask of it, read once."""

    def __init__(self, obj, path):
        self.obj = obj
        self.path = path
        self.role = obj.getRole()
        self.role_name = obj.getRoleName()
        self.name = (obj.name or "").strip()
        self.description = (obj.description or "").strip()
        states = obj.getState()
        self.showing = states.contains(pyatspi.STATE_SHOWING)
        self.focusable = states.contains(pyatspi.STATE_FOCUSABLE)
        self.focused = states.contains(pyatspi.STATE_FOCUSED)
        self.actions = action_names(obj)

    def clicks(self):
        return any(action.lower() in CLICK_ACTIONS for action in self.actions)

    def describe(self):
        return (f"{self.role_name} name={self.name!r} description={self.description!r} "
                f"actions={self.actions} focusable={self.focusable}\n      at {self.path}")


def action_names(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def label(obj, index=None):
    at = "" if index is None else f"#{index} "
    return f"{at}{obj.getRoleName()} {(obj.name or '')!r}"


def application(pid, within):
    """The program's accessible root; it registers a moment after its window shows."""
    end = time.monotonic() + within
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that went away while being asked
                continue
        if time.monotonic() > end:
            raise Unreadable(f"no application of process {pid} on the accessibility bus")
        time.sleep(0.2)


def showing_windows(app):
    windows = []
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
            windows.append(window)
    return windows


def extents(obj):
    box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def matches(window, args):
    if args.title is not None:
        return (window.name or "") == args.title
    width, height = (int(n) for n in args.size.split("x"))
    return extents(window)[2:] == (width, height)


def selector(args):
    return f"titled {args.title!r}" if args.title is not None else f"covering the screen ({args.size})"


def find_windows(app, args):
    return [window for window in showing_windows(app) if matches(window, args)]


def the_windows(app, args):
    """The showing windows the arguments pick, waited for a while: the checks run right after opening one."""
    end = time.monotonic() + args.within
    while True:
        windows = find_windows(app, args)
        if windows:
            return windows
        if time.monotonic() > end:
            shown = ", ".join(label(w) for w in showing_windows(app)) or "none"
            raise Unreadable(f"no showing window {selector(args)}; showing: {shown}")
        time.sleep(0.2)


def walk(window):
    """Every showing object under the window, the window included. An object that is not showing is not
    announced, and neither is anything inside it."""
    found = []
    pending = [(window, label(window))]
    while pending:
        obj, path = pending.pop()
        node = Node(obj, path)
        if not node.showing:
            continue
        found.append(node)
        if len(found) > MOST_OBJECTS:
            raise Unreadable(f"more than {MOST_OBJECTS} objects under {label(window)}")
        for i in reversed(range(obj.childCount)):
            child = obj.getChildAtIndex(i)
            if child is not None:
                pending.append((child, f"{path} > {label(child, i)}"))
    return found


def nodes(app, args):
    return [node for window in the_windows(app, args) for node in walk(window)]


def report(title, offenders):
    if not offenders:
        return 0
    print(title)
    for line in offenders:
        print(f"  - {line}")
    return 1


def nameless_control(node):
    return (node.role in CONTROL_ROLES or node.clicks()) and not node.name


def nameless_image(node):
    return node.role in IMAGE_ROLES and (node.actions or node.focusable) and not node.name


def cmd_audit(app, args):
    """Controls a user can press and pictures a user can reach that a screen reader cannot name."""
    found = nodes(app, args)
    offenders = [n.describe() for n in found if nameless_control(n) or nameless_image(n)]
    return report(f"Window {selector(args)}: {len(offenders)} of {len(found)} showing objects have no name "
                  "though they can be pressed or reached:", offenders)


def cmd_windows(app, args):
    for window in showing_windows(app):
        print(f"{label(window)} at {extents(window)}")
    return 0


def cmd_texts(app, args):
    """Every name in each showing window, for a failure's report: what a message box that took the focus says."""
    for window in showing_windows(app):
        names = [node.name for node in walk(window)[1:] if node.name]
        print(f"{label(window)}: {' | '.join(names)}")
    return 0


def cmd_wait(app, args):
    """Waits until the window shows (or, with --gone, no longer shows)."""
    end = time.monotonic() + args.within
    while bool(find_windows(app, args)) == args.gone:
        if time.monotonic() > end:
            print(f"window {selector(args)} still {'showing' if args.gone else 'not showing'}")
            return 1
        time.sleep(0.2)
    return 0


def cmd_name(app, args):
    """The window's own accessible name, what a screen reader says as it comes up."""
    names = [(w.name or "") for w in the_windows(app, args)]
    if args.expected in names:
        return 0
    print(f"window {selector(args)} is named {names}, expected {args.expected!r}")
    return 1


def explain(found, text):
    """What the window has under that name or description instead, so the failure says what is wrong."""
    near = [n.describe() for n in found if text in (n.name, n.description)]
    return near or ["nothing is named or described so"]


def cmd_buttons(app, args):
    """Each text names a showing push button that can be pressed."""
    found = nodes(app, args)
    offenders = []
    for text in args.names:
        if not any(n.role == pyatspi.ROLE_PUSH_BUTTON and n.name == text and n.clicks() for n in found):
            offenders.append(f"no push button named {text!r} that can be pressed; found instead:\n      " +
                             "\n      ".join(explain(found, text)))
    return report(f"Window {selector(args)}: {len(offenders)} of {len(args.names)} buttons missing:", offenders)


def cmd_user_buttons(app, args):
    """The user's buttons are named by their captions and described by their commands; the window's other
    push buttons, the commands, have names that tell them apart."""
    found = nodes(app, args)
    buttons = [n for n in found if n.role == pyatspi.ROLE_PUSH_BUTTON]
    offenders = []
    pairs = list(zip(args.button[0::2], args.button[1::2]))
    for caption, command in pairs:
        named = [n for n in buttons if n.name == caption]
        if not named:
            offenders.append(f"no push button named by the caption {caption!r}; found instead:\n      " +
                             "\n      ".join(explain(found, caption)))
        elif not any(n.description == command for n in named):
            offenders.append(f"the button {caption!r} is described {[n.description for n in named]}, "
                             f"expected its command {command!r}")
    captions = {caption for caption, _ in pairs}
    commands = {command for _, command in pairs}
    others = [n for n in buttons if n.name not in captions and n.description not in commands]
    names = [n.name for n in others]
    if len(others) != args.commands or len(set(names)) != len(names) or "" in names:
        offenders.append(f"expected {args.commands} command buttons with distinct names, found "
                         f"{len(others)} named {names}:\n      " +
                         "\n      ".join(n.describe() for n in others))
    return report(f"Window {selector(args)}: the user's buttons and the commands:", offenders)


def target(found, text):
    """The showing object named so, else the one described so (a tooltip on a nameless control)."""
    for key in ("name", "description"):
        for node in found:
            if getattr(node, key) == text:
                return node
    return None


def cmd_press(app, args):
    """Invokes the click action of the showing object named so: what a screen reader's user does."""
    found = nodes(app, args)
    node = next((n for n in found if n.name == args.text and n.clicks()), None)
    if node is None:
        print(f"no object named {args.text!r} that can be pressed in the window {selector(args)}; found "
              "instead:\n      " + "\n      ".join(explain(found, args.text)))
        return 1
    action = node.obj.queryAction()
    index = next(i for i, name in enumerate(node.actions) if name.lower() in CLICK_ACTIONS)
    try:
        action.doAction(index)
    except Exception as error:  # a reply that comes late: the caller checks what the action did
        print(f"(the action {node.actions[index]!r} of {args.text!r} answered: {error})", file=sys.stderr)
    return 0


def cmd_centre(app, args):
    """Where the object named (or else described) so lies on the screen, for a real click there."""
    found = nodes(app, args)
    node = target(found, args.text)
    if node is None:
        print(f"nothing named or described {args.text!r} in the window {selector(args)}")
        return 1
    x, y, width, height = extents(node.obj)
    print(x + width // 2, y + height // 2)
    return 0


def cmd_focus(app, args):
    """What has the keyboard focus, in whichever window: what a screen reader says after each Tab. With --is
    it must be named or described so, with --role be of that role."""
    for window in showing_windows(app):
        for node in walk(window)[1:]:
            if node.focused:
                print(f"{node.role_name} {node.name!r} ({node.description!r}) in {label(window)}")
                return 0 if ((args.text is None or args.text in (node.name, node.description)) and
                             (args.role is None or node.role_name == args.role)) else 1
    print("nothing has the focus in a showing window: " +
          (", ".join(label(w) for w in showing_windows(app)) or "none is showing"))
    return 1


def cmd_role(app, args):
    """The window's role, what a screen reader says it is as it comes up: "frame" or "dialog"."""
    roles = [w.getRoleName() for w in the_windows(app, args)]
    if args.expected in roles:
        return 0
    print(f"window {selector(args)} is a {roles}, expected a {args.expected!r}")
    return 1


def cmd_window_roles(app, args):
    """Every showing window of the program is a frame or a dialog."""
    windows = showing_windows(app)
    offenders = [label(w) for w in windows if w.getRole() not in WINDOW_ROLES]
    return report(f"{len(offenders)} of {len(windows)} showing windows are neither frame nor dialog:", offenders)


def cmd_named(app, args):
    """A showing object of the role is named so, and none of that role is named by one of the parts alone:
    two labels that read as one text are heard as one."""
    found = nodes(app, args)
    offenders = []
    if not any(n.role_name == args.role and n.name == args.text for n in found):
        offenders.append(f"no showing {args.role} named {args.text!r}; found instead:\n      " +
                         "\n      ".join(explain(found, args.text)))
    for part in args.parts:
        offenders += [f"{part!r} is heard on its own: {n.describe()}" for n in found
                      if n.role_name == args.role and n.name == part]
    return report(f"Window {selector(args)}: the {args.role} {args.text!r}:", offenders)


def cmd_hear_name(app, args):
    """Waits for the program to announce an object's new name (a name-change event), as a screen reader hears
    it; says "listening" once it listens, so that the change can be made only then."""
    heard = []
    loop = GLib.MainLoop()

    def on_change(event):
        try:
            if event.source.get_process_id() != args.pid:
                return
            name = event.any_data if isinstance(event.any_data, str) else (event.source.name or "")
        except Exception:  # an object that went away while being asked
            return
        heard.append(name)
        if name == args.text:
            loop.quit()

    pyatspi.Registry.registerEventListener(on_change, "object:property-change:accessible-name")
    print("listening", flush=True)
    GLib.timeout_add(int(args.within * 1000), loop.quit)
    loop.run()
    pyatspi.Registry.deregisterEventListener(on_change, "object:property-change:accessible-name")
    if args.text in heard:
        return 0
    print(f"no announcement of the name {args.text!r} within {args.within} s; heard {heard}")
    return 1


def parse(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("pid", type=int)
    commands = parser.add_subparsers(dest="command", required=True)

    def command(name, run, help_text):
        sub = commands.add_parser(name, help=help_text)
        which = sub.add_mutually_exclusive_group(
            required=name not in ("windows", "texts", "focus", "window-roles", "hear-name"))
        which.add_argument("--title")
        which.add_argument("--size", help="WxH: the window without a title that covers the screen")
        sub.add_argument("--within", type=float, default=15, help="seconds to wait for the window")
        sub.set_defaults(run=run)
        return sub

    command("windows", cmd_windows, "lists the showing windows")
    command("texts", cmd_texts, "every name in each showing window")
    command("wait", cmd_wait, "waits for the window").add_argument("--gone", action="store_true")
    command("audit", cmd_audit, "lists what has no name")
    command("name", cmd_name, "the window's name").add_argument("expected")
    command("buttons", cmd_buttons, "push buttons by name").add_argument("names", nargs="+")
    user = command("user-buttons", cmd_user_buttons, "the user's buttons and the commands")
    user.add_argument("--button", nargs=2, action="extend", default=[], metavar=("CAPTION", "COMMAND"))
    user.add_argument("--commands", type=int, required=True)
    command("press", cmd_press, "invokes the click action").add_argument("text")
    command("centre", cmd_centre, "where an object lies").add_argument("text")
    command("role", cmd_role, "the window's role").add_argument("expected")
    command("window-roles", cmd_window_roles, "every showing window is a frame or a dialog")
    named = command("named", cmd_named, "an object of a role by its name")
    named.add_argument("role")
    named.add_argument("text")
    named.add_argument("--parts", nargs="+", default=[], help="names none of that role may have alone")
    command("hear-name", cmd_hear_name, "waits for a name to be announced").add_argument("text")
    focus = command("focus", cmd_focus, "what has the keyboard focus")
    focus.add_argument("--is", dest="text")
    focus.add_argument("--role")
    return parser.parse_args(argv)


def main(argv):
    args = parse(argv)
    # A hung program or registry must not hang the test: every call gives up after a few seconds.
    Atspi.set_timeout(8000, 15000)
    # The windows change between calls; what is read must be what is there now.
    pyatspi.Registry.getDesktop(0).set_cache_mask(Atspi.Cache.NONE)
    try:
        return args.run(application(args.pid, 20), args)
    except Unreadable as error:
        print(f"cannot read: {error}")
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
