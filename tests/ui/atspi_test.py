#!/usr/bin/python3
"""Reads the running window the way a screen reader does, over AT-SPI.

Starts the program on two camera photos and walks its accessibility tree: the value lines are read as
caption and value, every combo box has a name, no hidden control is in the tree, the keyboard starts
in the file panel's folder box and Tab reaches the folder button; keys open the About, language and
set dialogs and the trip timeline, whose texts are named; the date dialog's fields are spin boxes with
values; an export shows a progress bar whose value follows the copies.

Usage: atspi_test.py KAVELORA SAMPLES_FOLDER
Run under run_under_wm.sh and run_atspi.sh (an X screen with a window manager, an accessibility bus).
Exits 0 when every check holds, 1 otherwise, 77 (skipped) without the sample photos.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

PROGRAM, SAMPLES = sys.argv[1], sys.argv[2]
PHOTOS = ["Canon_40D.jpg", "Nikon_D70.jpg"]

failures = []


def check(condition, what):
    print(("ok:   " if condition else "FAIL: ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def pump(seconds):
    """Lets pending AT-SPI events arrive for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.02)


def wait_for(find, what, timeout=30.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # an object that went away while being read
            found = None
        if found:
            print("ok:   " + what, flush=True)
            return found
        pump(0.1)
    check(False, what + " (waited %g s)" % timeout)
    return None


def has(node, state):
    return node.getState().contains(state)


def walk(node, into=lambda n: True):
    """node and every descendant, not descending where into() says no."""
    yield node
    if not into(node):
        return
    for child in node:
        if child is not None:
            yield from walk(child, into)


def outside_popups(node):
    # Menus and a combo box's drop-down list exist closed, without being shown: a screen reader meets
    # them when they open.
    return node.getRole() not in (pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_MENU, pyatspi.ROLE_COMBO_BOX)


def find(root, role, name=None):
    for node in walk(root, outside_popups):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def focused(root):
    for node in walk(root, outside_popups):
        if has(node, pyatspi.STATE_FOCUSED) and node.getRole() != pyatspi.ROLE_FILLER:
            return node
    return None


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)


def open_menu_item(frame, menu_keys, item, item_key):
    """Opens a menu by its key and, once the item is on the screen, chooses it by its key."""
    key(menu_keys)

    def shown_item():
        for node in walk(frame):
            if node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name == item and has(node, pyatspi.STATE_SHOWING):
                return node
        return None

    if wait_for(shown_item, "%s opens the menu that holds '%s'" % (menu_keys, item), timeout=10.0):
        key(item_key)


def press(button):
    """A push button's press action, which clicks once the call has returned (a tool button's would
    wait for the dialog it opens)."""
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))


def shown_dialog(app, with_role):
    """The dialog of the program that is on the screen and holds a control of that role."""
    for window in app:
        if window is not None and window.getRole() == pyatspi.ROLE_DIALOG and has(window, pyatspi.STATE_SHOWING):
            if find(window, with_role) is not None:
                return window
    return None


def gone(dialog):
    try:
        return not has(dialog, pyatspi.STATE_SHOWING)
    except Exception:
        return True


def main():
    if not all(os.path.isfile(os.path.join(SAMPLES, p)) for p in PHOTOS):
        print("the sample photos are not there: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="kavelora-atspi-")
    try:
        return run(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(work):
    # The program keeps its settings and language files beside itself: a copy in a fresh folder starts
    # as a first start does, in English.
    program_folder = os.path.join(work, "program")
    photos = os.path.join(work, "photos")
    out = os.path.join(work, "out")
    for folder in (program_folder, photos, out):
        os.makedirs(folder)
    program = shutil.copy2(PROGRAM, program_folder)
    for photo in PHOTOS:
        shutil.copyfile(os.path.join(SAMPLES, photo), os.path.join(photos, photo))

    # Listeners first, so that the program learns at its start that value changes are wanted.
    values = []

    def on_value(event):
        try:
            source = event.source
            value = source.queryValue()
            values.append((source.getRole(), source.name, value.currentValue, value.maximumValue))
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(on_value, "object:property-change:accessible-value")

    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"), LANG="C", LC_ALL="C",
               LANGUAGE="")
    process = subprocess.Popen([program] + [os.path.join(photos, p) for p in PHOTOS], env=env)
    try:
        return drive(process, out, values)
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()


def drive(process, out, values):
    desktop = pyatspi.Registry.getDesktop(0)

    def application():
        for app in desktop:
            if app is not None and app.get_process_id() == process.pid:
                return app
        return None

    app = wait_for(application, "the program appears on the accessibility bus")
    if app is None:
        return 1
    frame = wait_for(lambda: find(app, pyatspi.ROLE_FRAME), "the main window is in the tree")
    if frame is None:
        return 1

    # The photo given first is shown: its value lines read with their captions.
    wait_for(lambda: find(frame, pyatspi.ROLE_LABEL, "Manufacturer: Canon"),
             "the manufacturer line reads 'Manufacturer: Canon'", timeout=10.0)
    labels = [n.name for n in walk(frame, outside_popups) if n.getRole() == pyatspi.ROLE_LABEL]
    check("Model: Canon EOS 40D" in labels, "the model line reads 'Model: Canon EOS 40D'")
    check(any(name.startswith("Date original: 2008:05:30 15:56:01") for name in labels),
          "the original date line reads 'Date original: 2008:05:30 15:56:01'")
    check(any(name.startswith("Date digitized: 2008:05:30 15:56:01") for name in labels),
          "the digitized date line reads with its caption")

    # Every combo box has a name; the file panel's is the set selection.
    combos = [n for n in walk(frame) if n.getRole() == pyatspi.ROLE_COMBO_BOX]
    check(len(combos) >= 1 and all(c.name.strip() for c in combos), "every combo box of the window has a name")
    # On Linux a combo box holding an item is read by that item: the set '<<< Add' uses, with what the
    # box is for as its description.
    sets = [c for c in combos if c.description == "SET selection"]
    check(len(sets) == 1 and sets[0].name == "SET 01", "the set combo box reads 'SET 01', described as 'SET selection'")

    # Nothing in the tree is hidden from the eye (menus and drop-down lists count when they open).
    hidden = [n.getRoleName() + " '" + n.name + "'" for n in walk(frame, outside_popups)
              if n.getRole() not in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_MENU)
              and not (has(n, pyatspi.STATE_VISIBLE) and has(n, pyatspi.STATE_SHOWING))]
    check(not hidden, "no hidden control in the tree" + (": " + ", ".join(hidden) if hidden else ""))

    # The keyboard starts in the file panel's folder box; Tab reaches the folder button, then the list.
    folder_box = wait_for(lambda: (lambda f: f if f is not None and f.getRole() == pyatspi.ROLE_TEXT
                                   and f.name == "Photo folder" else None)(focused(frame)),
                          "the focus starts in the folder box 'Photo folder'")
    buttons = [n for n in walk(frame, outside_popups)
               if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Select Folder"]
    check(len(buttons) == 2 and all(has(b, pyatspi.STATE_FOCUSABLE) for b in buttons),
          "both folder buttons take the focus")
    if folder_box is not None:
        key("Tab")
        button = wait_for(lambda: (lambda f: f if f is not None and f.name == "Select Folder"
                                   and f.parent.name == "Photo folder" else None)(focused(frame)),
                          "Tab goes from the folder box to its folder button")
        if button is not None:
            key("Tab")
            wait_for(lambda: (lambda f: f is not None and (f.name == "Photo files" or f.parent.name == "Photo files"))
                     (focused(frame)), "Tab goes on from the folder button to the file list")

    # About, by its menu keys: every text it shows has a name; the frame it draws is not in the tree.
    open_menu_item(frame, "alt+h", "About", "a")
    about = wait_for(lambda: shown_dialog(app, pyatspi.ROLE_IMAGE), "Alt+H, A opens the About dialog")
    if about is not None:
        check(about.name == "About", "the About dialog is named 'About' (it is '%s')" % about.name)
        parts = list(walk(about))[1:]
        unnamed = [n.getRoleName() for n in parts if not n.name.strip()]
        check(parts and not unnamed, "every part of the About dialog has a name" +
              (": unnamed " + ", ".join(unnamed) if unnamed else ""))
        check(find(about, pyatspi.ROLE_LABEL, "Kavelora 1.0") is not None, "the About dialog's title is read")
        check(find(about, pyatspi.ROLE_IMAGE, "Kavelora 1.0") is not None, "the About dialog's logo is named")
        key("Escape")
        wait_for(lambda: gone(about), "Escape closes the About dialog")

    # The language dialog, by its menu keys: its combo box is named by its caption.
    open_menu_item(frame, "alt+s", "Language", "l")
    language = wait_for(lambda: shown_dialog(app, pyatspi.ROLE_COMBO_BOX), "Alt+S, L opens the language dialog")
    if language is not None:
        check(find(language, pyatspi.ROLE_COMBO_BOX, "Language") is not None,
              "the language combo box is named 'Language'")
        key("Escape")
        wait_for(lambda: gone(language), "Escape closes the language dialog")

    # "Shift date" asks for a set: that combo box is named by its caption too.
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Shift date"))
    sets = wait_for(lambda: shown_dialog(app, pyatspi.ROLE_COMBO_BOX), "'Shift date' opens the set selection")
    if sets is not None:
        check(find(sets, pyatspi.ROLE_COMBO_BOX, "Select SET") is not None,
              "the set selection's combo box is named 'Select SET'")
        key("Escape")
        wait_for(lambda: gone(sets), "Escape closes the set selection")

    # The date dialog's fields are spin boxes with their values; its hidden hand-entry box is not in
    # the tree.
    pencil = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Change original date")
    # The window may still be getting its activation back from the closed dialog: ask again until
    # the focus is reported.
    wait_for(lambda: pencil.queryComponent().grabFocus() and False or has(pencil, pyatspi.STATE_FOCUSED),
             "the pencil button takes the focus")
    key("space")
    dates = wait_for(lambda: shown_dialog(app, pyatspi.ROLE_SPIN_BUTTON), "the pencil button opens the date dialog")
    if dates is not None:
        fields = {n.name: n.queryValue().currentValue for n in walk(dates) if n.getRole() == pyatspi.ROLE_SPIN_BUTTON}
        check(fields == {"Year": 2008, "Month": 5, "Day": 30, "Hour": 15, "Minute": 56, "Second": 1},
              "the date dialog's spin boxes read the photo's date (%r)" % fields)
        hidden = [n.getRoleName() for n in walk(dates, outside_popups) if not has(n, pyatspi.STATE_VISIBLE)]
        check(not hidden, "no hidden control in the date dialog's tree" + (": " + ", ".join(hidden) if hidden else ""))
        key("Escape")
        wait_for(lambda: gone(dates), "Escape closes the date dialog")

    # The two photos (selected from the command line) go into the project and are exported: the
    # export's bar is a progress bar whose value reaches the two copies.
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "<<< Add"))
    project = find(frame, pyatspi.ROLE_LIST, "Project list")
    wait_for(lambda: project.childCount >= 2, "'<<< Add' puts the two photos into the project")
    find(frame, pyatspi.ROLE_TEXT, "File name").queryEditableText().setTextContents("Trip")
    find(frame, pyatspi.ROLE_TEXT, "Select location").queryEditableText().setTextContents(out)
    press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Export"))
    wait_for(lambda: os.path.exists(os.path.join(out, "Trip0002.JPG")), "the export writes both copies")
    pump(1.0)
    bars = [v for v in values if v[0] == pyatspi.ROLE_PROGRESS_BAR]
    check(bars, "the export shows a progress bar whose value changes")
    if bars:
        role, name, value, maximum = bars[-1]
        check(name == "Exporting...", "the progress bar is named 'Exporting...' (it is '%s')" % name)
        check(value == 2 and maximum == 2, "the progress bar ends at 2 copies of 2 (it is %r of %r)" % (value, maximum))

    # The trip timeline's window, by its menu keys: its combo box is named by its caption as well.
    open_menu_item(frame, "alt+v", "Trip timeline", "t")

    def timeline():
        for window in app:
            if window is not None and window.name == "Trip timeline" and has(window, pyatspi.STATE_SHOWING):
                return window
        return None

    timeline_window = wait_for(timeline, "Alt+V, T opens the trip timeline")
    if timeline_window is not None:
        combos = [n for n in walk(timeline_window) if n.getRole() == pyatspi.ROLE_COMBO_BOX]
        check(combos and all(c.name == "Keeps its time:" for c in combos),
              "the timeline's combo box is named 'Keeps its time:' (%r)" % [c.name for c in combos])

    check(process.poll() is None, "the program is still running")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
