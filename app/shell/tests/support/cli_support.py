"""Shared pieces for tests that run gavwis2 as a whole process with no display."""
import os
import select
import shutil
import tempfile


def copy_program(program):
    """A new temporary folder holding the program and its database; returns (folder, program copy)."""
    folder = tempfile.mkdtemp()
    for f in (program, os.path.join(os.path.dirname(program), "gw2.mdb")):
        shutil.copy(f, folder)
    return folder, os.path.join(folder, "gavwis2")


def write_settings(path, values):
    """A settings file holding values in the options section."""
    with open(path, "w") as f:
        f.write("[Gavelwise|Options]\n")
        for k, v in values.items():
            f.write("%s=%s\n" % (k, v))


def headless_env(settings):
    """The environment with no display, reading settings from the given file."""
    env = dict(os.environ)
    for k in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(k, None)
    env["GW_SETTINGS_FILE"] = settings
    return env


def read_until_closed(fd, timeout):
    """Everything read from fd until it closes or stays silent for timeout seconds."""
    out = b""
    while True:
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            break
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    return out
