#!/usr/bin/python3
"""A student's path through the client on the keyboard alone.

Starts the demo school and the client from BIN_FOLDER (as
accessibility_tour.py does) on the caller's X server and drives it with
xdotool key presses only: logs in with Tab and Enter, opens a class, checks a
chapter with Space, downloads it, plays a lesson, leaves it, opens the watch
history and the settings, closes the settings with Esc, and moves between
the page column and the page with F6. The automation
channel only reads where the focus is and which windows show. Exits with
status 1 at the first step that does not come about.

    keyboard_tour.py BIN_FOLDER
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from student_session import MAIN, run_tour, wait_until  # noqa: E402

MOST_TABS = 300


def press(*keys):
    subprocess.run(["xdotool", "key", "--delay", "30", *keys], check=True)


def write(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


def tab_to(client, window_class, name):
    """Presses Tab until the control has the keyboard focus."""
    for _ in range(MOST_TABS):
        if client.control(window_class, name).get("focused"):
            return
        press("Tab")
    raise RuntimeError(f"Tab never reached {name} in {window_class}")


def steps(client, account, password):
    def focused(window_class, name):
        return client.control(window_class, name).get("focused")

    def checked():
        return client.control("class1", "checkchapter").get("selected")

    return [
        ("登录", lambda: (client.show("login"), tab_to(client, "login", "accountedit"), write(account),
                        press("Tab"), write(password), press("Return"), client.show(MAIN))),
        ("打开课程", lambda: (tab_to(client, "class0", "goBtn#0"), press("Return"), client.show("class1"))),
        ("勾选章节", lambda: (tab_to(client, "class1", "checkchapter"), press("space"),
                          wait_until(checked, "the chapter checked"))),
        ("下载", lambda: (tab_to(client, "class1", "quedingxiazai"), press("Return"), client.show("querenxiazai"),
                        press("Return"), client.hide("querenxiazai"))),
        ("播放", lambda: (tab_to(client, "class1", "goBtn"), press("Return"), client.show("player"))),
        ("离开", lambda: (tab_to(client, "player", "catalogbtn"), press("Return"), client.hide("player"))),
        ("观看历史", lambda: (press("ctrl+3"), client.show("history"))),
        ("设置", lambda: (press("ctrl+4"), client.show("config"), press("Escape"), client.hide("config"))),
        ("F6", lambda: (press("F6"), wait_until(lambda: not focused(MAIN, "kanguobtn"), "the focus in the page"),
                        press("F6"), wait_until(lambda: focused(MAIN, "kanguobtn"), "the focus on 观看历史"))),
    ]


def said(label):
    print(f"{label}: ok", flush=True)


if __name__ == "__main__":
    sys.exit(run_tour("keyboard", steps, said))
