#!/usr/bin/python3
"""Ejecting a card through a fake disk service on a private system bus: the calls the
program makes, and what it says for each way it can fail. argv[1] is the eject probe."""
import os
import subprocess
import sys
import unittest

import dbus
import dbusmock

PROBE = None
TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fake_udisks2.py')
BLOCK = '/org/freedesktop/UDisks2/block_devices/sdb1'
DRIVE = '/org/freedesktop/UDisks2/drives/Card_Reader_0001'


class EjectTest(dbusmock.DBusTestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_system_bus()
        cls.dbus_con = cls.get_dbus(system_bus=True)

    def run_probe(self, env=None):
        result = subprocess.run([PROBE, 'sdb1'], capture_output=True, text=True, timeout=30,
                                env=env or os.environ.copy())
        return result.stdout.strip()

    def start_service(self, parameters):
        server, _ = self.spawn_server_template(TEMPLATE, parameters, stdout=subprocess.DEVNULL)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)

    def calls(self, path):
        mock = dbus.Interface(self.dbus_con.get_object('org.freedesktop.UDisks2', path),
                              dbusmock.MOCK_IFACE)
        return [str(name) for _, name, _ in mock.GetCalls()]

    def test_unmounts_and_powers_off(self):
        self.start_service({})
        self.assertEqual(self.run_probe(), 'ejected')
        self.assertEqual(self.calls(BLOCK), ['Unmount'])
        self.assertEqual(self.calls(DRIVE), ['PowerOff'])

    def test_built_in_slot_is_only_unmounted(self):
        self.start_service({'CanPowerOff': False})
        self.assertEqual(self.run_probe(), 'ejected')
        self.assertEqual(self.calls(DRIVE), [])

    def test_each_failure_says_why(self):
        cases = [
            ('org.freedesktop.UDisks2.Error.DeviceBusy',
             'Error unmounting /dev/sdb1: target is busy', 'busy'),
            ('org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain',
             'Not authorized to perform operation', 'not allowed'),
            ('org.freedesktop.UDisks2.Error.NotAuthorizedDismissed',
             'The authentication dialog was dismissed', 'not allowed'),
            ('org.freedesktop.DBus.Error.AccessDenied', 'Rejected send message', 'not allowed'),
            ('org.freedesktop.UDisks2.Error.Failed', 'Error unmounting: no such thing', 'other'),
        ]
        for error, message, cause in cases:
            with self.subTest(error=error):
                self.start_service({'UnmountError': error, 'UnmountMessage': message})
                self.assertEqual(self.run_probe(), 'failed: %s: %s' % (cause, message))
                self.assertEqual(self.calls(DRIVE), [])
                self.doCleanups()

    def test_unmounted_meanwhile_is_ejected(self):
        # Someone else unmounted it first: the card is as safe to pull, and is powered off.
        self.start_service({'UnmountError': 'org.freedesktop.UDisks2.Error.NotMounted',
                            'UnmountMessage': 'Device /dev/sdb1 is not mounted'})
        self.assertEqual(self.run_probe(), 'ejected')
        self.assertEqual(self.calls(DRIVE), ['PowerOff'])

    def test_no_disk_service(self):
        self.assertEqual(self.run_probe(),
                         'failed: no disk service: no disk service (UDisks2) is running')

    def test_no_system_bus(self):
        env = os.environ.copy()
        env['DBUS_SYSTEM_BUS_ADDRESS'] = 'unix:path=/nonexistent/bus'
        self.assertTrue(self.run_probe(env).startswith(
            'failed: no system bus: there is no system bus to reach the disk service'))


if __name__ == '__main__':
    PROBE = sys.argv.pop(1)
    unittest.main(verbosity=2)
