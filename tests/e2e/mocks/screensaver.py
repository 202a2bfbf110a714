'''A desktop's screen saver service for the client's tests: Inhibit hands out
a new cookie each time, UnInhibit takes one back. The calls are in the mock's
log (python3 -m dbusmock -l FILE).'''

BUS_NAME = 'org.freedesktop.ScreenSaver'
MAIN_OBJ = '/org/freedesktop/ScreenSaver'
MAIN_IFACE = 'org.freedesktop.ScreenSaver'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.next_cookie = 1
    mock.AddMethods(MAIN_IFACE, [
        ('Inhibit', 'ss', 'u', 'ret = self.next_cookie\nself.next_cookie += 1'),
        ('UnInhibit', 'u', '', ''),
    ])
