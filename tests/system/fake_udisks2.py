"""A disk service (UDisks2) for tests: one card in a USB reader, /dev/sdb1.

Parameters: UnmountError (a D-Bus error name; empty for none) with UnmountMessage, and
CanPowerOff (whether the reader can be powered off).
"""
import dbus

from dbusmock import mockobject

BUS_NAME = 'org.freedesktop.UDisks2'
MAIN_OBJ = '/org/freedesktop/UDisks2'
MAIN_IFACE = 'org.freedesktop.UDisks2.Manager'
SYSTEM_BUS = True

DRIVE = '/org/freedesktop/UDisks2/drives/Card_Reader_0001'
BLOCK = '/org/freedesktop/UDisks2/block_devices/sdb1'


def load(mock, parameters):
    error = parameters.get('UnmountError', '')
    message = parameters.get('UnmountMessage', '')
    unmount = ('raise dbus.exceptions.DBusException(%r, name=%r)' % (message, error)
               if error else '')
    mock.AddObject(DRIVE, 'org.freedesktop.UDisks2.Drive',
                   {'CanPowerOff': dbus.Boolean(parameters.get('CanPowerOff', True))},
                   [('PowerOff', 'a{sv}', '', '')])
    mock.AddObject(BLOCK, 'org.freedesktop.UDisks2.Block',
                   {'Drive': dbus.ObjectPath(DRIVE),
                    'Device': dbus.ByteArray(b'/dev/sdb1\0')}, [])
    mockobject.objects[BLOCK].AddMethods('org.freedesktop.UDisks2.Filesystem',
                                         [('Unmount', 'a{sv}', '', unmount)])
