#!/usr/bin/python3
"""Profile saves of ostra-card interrupted at random moments by SIGINT, SIGTERM, SIGHUP and
SIGKILL: the target is always the old file or the new one, whole, and nothing is left beside
it; a leftover of a killed save, should one ever be left, goes with the next save.
argv[1] is ostra-card, argv[2] the demo start-up folder."""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

OSTRA_CARD = None
DEMO = None
ROUNDS = 12


class InterruptedSavesTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='interrupted-saves-')
        self.addCleanup(shutil.rmtree, self.work)
        self.startup = os.path.join(self.work, 'startup')
        shutil.copytree(DEMO, self.startup)
        # A large firmware image makes a save long enough to be interrupted in every part.
        with open(os.path.join(self.startup, 'm.bin'), 'wb') as m:
            m.write(os.urandom(1 << 20) * 16)
        self.out = os.path.join(self.work, 'out')
        os.mkdir(self.out)
        self.target = os.path.join(self.out, 'set.bin')

    def save(self, path, clock):
        return [OSTRA_CARD, 'write', '--startup-dir', self.startup, '--out', path,
                '--firmware', '--date', '2024-05-06', '--time', clock]

    def test_interrupted_saves_leave_old_or_new_and_nothing_else(self):
        old_clock, new_clock = '01:01:01', '02:02:02'
        images = {}
        for clock in (old_clock, new_clock):
            path = os.path.join(self.work, clock.replace(':', '') + '.bin')
            subprocess.run(self.save(path, clock), check=True, capture_output=True, timeout=60)
            with open(path, 'rb') as f:
                images[clock] = f.read()
        began = time.monotonic()
        subprocess.run(self.save(self.target, old_clock), check=True, capture_output=True,
                       timeout=60)
        duration = time.monotonic() - began
        ours = re.compile(r'^set\.bin\.\d+\.tmp$')
        rng = random.Random(20261217)
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
            for round_ in range(ROUNDS):
                with self.subTest(signal=sig.name, round=round_):
                    shutil.copy(os.path.join(self.work, '010101.bin'), self.target)
                    run = subprocess.Popen(self.save(self.target, new_clock),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    time.sleep(rng.uniform(0, duration * 1.2))
                    run.send_signal(sig)
                    status = run.wait(timeout=60)
                    # Ended by the signal (128 + its number), or done before it came.
                    self.assertIn(status, (0, 128 + sig, -sig))
                    with open(self.target, 'rb') as f:
                        content = f.read()
                    self.assertIn(content, (images[old_clock], images[new_clock]))
                    left = sorted(set(os.listdir(self.out)) - {'set.bin'})
                    if sig == signal.SIGKILL and left:
                        # Killed between naming the new file and renaming it: only our own
                        # name, and the next save takes it away.
                        self.assertTrue(all(ours.match(name) for name in left), left)
                        subprocess.run(self.save(self.target, old_clock), check=True,
                                       capture_output=True, timeout=60)
                        left = sorted(set(os.listdir(self.out)) - {'set.bin'})
                    self.assertEqual(left, [])


if __name__ == '__main__':
    OSTRA_CARD, DEMO = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
