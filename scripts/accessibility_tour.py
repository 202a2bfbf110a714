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

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility_table  # noqa: E402
from student_session import MAIN, run_tour  # noqa: E402


def steps(client, account, password):
    return [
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


def table(label):
    time.sleep(1)  # the reader's view follows the windows' own events
    sys.stdout.flush()
    return accessibility_table.report("orvik-player", label)


if __name__ == "__main__":
    sys.exit(run_tour("accessibility", steps, table))
