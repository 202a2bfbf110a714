'''The desktop portal's Inhibit for the client's tests, on a desktop without
org.freedesktop.ScreenSaver: Inhibit makes a request object whose Close
lets go. The calls are in the mock's log (python3 -m dbusmock -l FILE).'''

import dbus

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Inhibit'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.next_request = 1
    mock.AddMethods(MAIN_IFACE, [
        ('Inhibit', 'sua{sv}', 'o', '''path = '/org/freedesktop/portal/desktop/request/1_1/t%d' % self.next_request
self.next_request += 1
self.AddObject(path, 'org.freedesktop.portal.Request', {}, [('Close', '', '', '')])
ret = dbus.ObjectPath(path)'''),
    ])
