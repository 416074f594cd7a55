#!/usr/bin/python3
"""ostra-card check killed with SIGKILL at several moments of its probe of a card image: the
image holds the check's tags then, and the next check puts back every byte, says so, and leaves
no journal. argv[1] is ostra-card."""
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

OSTRA_CARD = None
CARD_BYTES = 512 << 20


def digest(path):
    sha = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            sha.update(block)
    return sha.hexdigest()


class KilledCheckTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='killed-check-')
        self.addCleanup(shutil.rmtree, self.work)
        self.card = os.path.join(self.work, 'card.img')
        # A used card: data at its start, spread through it, and at its end, where the probe
        # writes most.
        with open(self.card, 'wb') as f:
            f.truncate(CARD_BYTES)
            for at in [0] + list(range(1 << 20, CARD_BYTES, 64 << 20)) + \
                    [CARD_BYTES - (16 << 20)]:
                f.seek(at)
                f.write(os.urandom(8 << 20 if at in (0, CARD_BYTES - (16 << 20)) else 4096))
        self.before = digest(self.card)
        self.env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.work, 'data'))
        self.journals = os.path.join(self.work, 'data', 'OstraManager', 'check-journal')

    def check(self):
        return subprocess.run([OSTRA_CARD, 'check', self.card], env=self.env,
                              capture_output=True, text=True, timeout=300)

    def killed_at(self, percent):
        """Starts a check, kills it once its progress line says percent, and says whether it
        got there."""
        run = subprocess.Popen([OSTRA_CARD, 'check', self.card], env=self.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        reached = False
        for line in run.stderr:
            if line.startswith('checking ') and int(line.split(': ')[1].split('%')[0]) >= percent:
                reached = True
                break
        run.send_signal(signal.SIGKILL)
        run.wait(timeout=60)
        return reached

    def test_the_next_check_puts_back_a_killed_one(self):
        for percent in (10, 40, 70):
            with self.subTest(percent=percent):
                self.assertTrue(self.killed_at(percent), 'the check ended before %d%%' % percent)
                self.assertNotEqual(digest(self.card), self.before,
                                    'the killed check left nothing on the card')
                self.assertEqual(len(os.listdir(self.journals)), 1)
                again = self.check()
                self.assertEqual(again.returncode, 0, again.stderr)
                self.assertIn('genuine', again.stdout)
                self.assertIn('an earlier check of this card was cut short', again.stderr)
                self.assertIn('were put back first', again.stderr)
                self.assertEqual(digest(self.card), self.before)
                self.assertEqual(os.listdir(self.journals), [])


if __name__ == '__main__':
    OSTRA_CARD = sys.argv.pop(1)
    unittest.main()
