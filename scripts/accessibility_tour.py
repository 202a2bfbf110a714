#!/usr/bin/python3
"""A student's tour of the client, as a screen reader sees it.

Starts the demo school and the client from BIN_FOLDER in a temporary home,
goes through the windows a student meets (login, the main window with each
page, the settings, the feedback, a notice, a class page and the video page)
through the client's automation channel, and prints the accessibility table
of each step (accessibility_table.py). Runs on a display with the
accessibility bus up (scripts/check-accessibility.sh sets both up). Exits
with status 1 when a step has an interactive control without a name or role,
or cannot be reached.

    accessibility_tour.py BIN_FOLDER
"""

import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility_table  # noqa: E402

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


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    bin_folder = sys.argv[1]
    root = tempfile.mkdtemp(prefix="accessibility-")
    school, base, account, password = start_school(os.path.join(bin_folder, "orvik-school"), root)
    client = Client(os.path.join(bin_folder, "orvik-player"), base, root)
    failed = False

    def table(label):
        nonlocal failed
        time.sleep(1)  # the reader's view follows the windows' own events
        sys.stdout.flush()
        failed |= accessibility_table.report("orvik-player", label) != 0

    steps = [
        ("登录", lambda: client.show("login")),
        ("我的课程", lambda: (client.do(f"type login accountedit {account}"),
                          client.do(f"type login pwdedit {password}"),
                          client.do("click login denglu"), client.show(MAIN))),
        ("本地课程", lambda: client.do(f"click {MAIN} bendikechengbtn")),
        ("观看历史", lambda: client.do(f"click {MAIN} kanguobtn")),
        ("设置", lambda: (client.do(f"click {MAIN} shezhi"), client.show("config"))),
        ("意见反馈", lambda: (client.do("click config guanbi"), client.do(f"click {MAIN} fankui"),
                          client.show("feedback"))),
        ("提示", lambda: (client.do("click feedback tijiao"), client.show("warnfeedbackblank"))),
        ("课程页", lambda: (client.do("click warnfeedbackblank guanbi"), client.do("click feedback guanbi"),
                         client.do(f"click {MAIN} kechengbtn"), client.do("click class0 goBtn#0"),
                         client.show("class1"))),
        ("视频页", lambda: (client.do("click class1 goBtn"), client.show("player"))),
    ]
    try:
        for label, step in steps:
            step()
            table(label)
    except (RuntimeError, OSError) as problem:
        print(f"accessibility: {problem}", file=sys.stderr)
        failed = True
    finally:
        client.stop()
        school.terminate()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
