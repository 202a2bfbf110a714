#!/usr/bin/python3
"""What a screen reader finds in a running program's windows.

Walks the accessibility (AT-SPI) tree of every showing window of the
application named APP and prints one line per window: its role and name, the
interactive controls showing, those with a role other than filler and a
non-empty name, and the focusable ones. With --label, the lines are headed
with that label (the step of a student's path the window belongs to). Lists
each unnamed or role-less interactive control, and exits with status 1 when
there is one.

    accessibility_table.py APP [--label TEXT]
"""

import sys

import pyatspi

INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_TREE_ITEM,
    pyatspi.ROLE_TABLE_CELL,  # Qt's tree items
    pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_COMBO_BOX,
}


def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def walk(node, found):
    for child in node:
        if child is None or not showing(child):
            continue
        role = child.getRole()
        focusable = child.getState().contains(pyatspi.STATE_FOCUSABLE)
        # A filler that takes the focus is a control the reader cannot name.
        if role in INTERACTIVE or (role == pyatspi.ROLE_FILLER and focusable):
            found.append(child)
        walk(child, found)


def where(node):
    """The node's place: its ancestors' roles and names, and its bounds on the screen."""
    path = []
    up = node.parent
    while up is not None and up.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG):
        path.append(f"{up.getRoleName()} \"{up.name}\"")
        up = up.parent
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return " < ".join(path or ["the window"]) + f" ({box.x},{box.y} {box.width}x{box.height})"


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def report(name, label=""):
    """Prints the table of the application's showing windows; 1 when a control lacks a name or role."""
    app = application(name)
    if app is None:
        print(f"accessibility: no application named {name} on the accessibility bus", file=sys.stderr)
        return 1
    failures = []
    for window in app:
        if window is None or not showing(window):
            continue
        controls = []
        walk(window, controls)
        named = [c for c in controls if c.getRole() != pyatspi.ROLE_FILLER and c.name.strip()]
        focusable = [c for c in controls if c.getState().contains(pyatspi.STATE_FOCUSABLE)]
        title = f"{window.getRoleName()} \"{window.name}\""
        share = 100 * len(named) // len(controls) if controls else 100
        print(f"{label}\t{title}\tinteractive {len(controls)}\tnamed with a role {len(named)} ({share} %)"
              f"\tfocusable {len(focusable)}")
        for control in controls:
            if control not in named:
                failures.append(f"{label} {title}: a {control.getRoleName()} without a name, at {where(control)}")
    for failure in failures:
        print(f"accessibility: {failure}", file=sys.stderr)
    return 1 if failures else 0


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    label = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--label" else ""
    return report(sys.argv[1], label)


if __name__ == "__main__":
    sys.exit(main())
