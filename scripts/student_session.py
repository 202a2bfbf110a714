"""The client and the demo school of a scripted student's session.

Starts the demo school on a free port and the client against it in a
temporary home, on the virtual X server of the caller, and reads the client's
windows and controls through its automation channel.
"""

import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

MAIN = "Qelo网校"
PATIENCE = 30


def wait_until(condition, what):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise RuntimeError(f"waited in vain for {what}")


class Client:
    """The client under its automation channel."""

    def __init__(self, program, base, root):
        self.channel = os.path.join(root, "channel.sock")
        home = os.path.join(root, "home")
        os.makedirs(home)
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                           XDG_DATA_HOME=home + "/.local/share", XDG_STATE_HOME=home + "/.local/state",
                           XDG_CACHE_HOME=home + "/.cache", ORVIK_AUTOMATION=self.channel,
                           ORVIK_QUIET_AUDIO="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           QT_QPA_PLATFORM="xcb")  # on the virtual X server: Qt's offscreen has no reader bridge
        work = os.path.join(root, "work")
        os.makedirs(work)
        self.process = subprocess.Popen(
            [program, "--api-host", base, "--web-host", base, "--home-page", base + "/"],
            env=environment, cwd=work, stdout=subprocess.DEVNULL, stderr=open(os.path.join(root, "client.err"), "w"))

    def ask(self, request):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as channel:
            channel.settimeout(PATIENCE)
            channel.connect(self.channel)
            channel.sendall((request + "\n").encode())
            answer = b""
            while not answer.endswith(b"\n"):
                chunk = channel.recv(65536)
                if not chunk:
                    break
                answer += chunk
        return json.loads(answer or b"{}")

    def visible(self, window_class):
        try:
            windows = self.ask("windows").get("windows", [])
        except OSError:
            return False
        return any(w["class"] == window_class and w["visible"] for w in windows)

    def do(self, request):
        answer = self.ask(request)
        if not answer.get("ok"):
            raise RuntimeError(f"{request}: {answer}")

    def show(self, window_class):
        wait_until(lambda: self.visible(window_class), f"the window {window_class}")

    def hide(self, window_class):
        wait_until(lambda: not self.visible(window_class), f"the window {window_class} to close")

    def control(self, window_class, name):
        return self.ask(f"get {window_class} {name}")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def start_school(program, root):
    output = open(os.path.join(root, "school.out"), "w+")
    school = subprocess.Popen([program, "--host", "127.0.0.1", "--port", "0"], stdout=output,
                              stderr=subprocess.STDOUT)
    text = ""

    def listening():
        nonlocal text
        output.seek(0)
        text = output.read()
        return "demo account:" in text

    wait_until(listening, "the demo school")
    base = re.search(r"listening on (http://\S+)", text).group(1)
    account, password = re.search(r"demo account: (\S+) / (\S+)", text).groups()
    return school, base, account, password


def run_tour(name, steps_of, after_step=lambda label: None):
    """Runs a tour of the client built in the folder named on the command line.

    Starts the school and the client, takes the steps that
    steps_of(client, account, password) lists as (label, action) pairs, and
    calls after_step(label) after each; returns 1 at the first step that does
    not come about or when after_step answers something true, else 0.
    """
    if len(sys.argv) != 2:
        print(f"usage: {os.path.basename(sys.argv[0])} BIN_FOLDER", file=sys.stderr)
        return 2
    bin_folder = sys.argv[1]
    root = tempfile.mkdtemp(prefix=name + "-")
    school, base, account, password = start_school(os.path.join(bin_folder, "orvik-school"), root)
    client = Client(os.path.join(bin_folder, "orvik-player"), base, root)
    failed = False
    label = ""
    try:
        for label, step in steps_of(client, account, password):
            step()
            failed |= bool(after_step(label))
    except (RuntimeError, OSError, subprocess.CalledProcessError) as problem:
        print(f"{name}: {label}: {problem}", file=sys.stderr)
        failed = True
    finally:
        client.stop()
        school.terminate()
    return 1 if failed else 0
