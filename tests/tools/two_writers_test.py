#!/usr/bin/python3
"""Two copies of ostra-card writing one card image or one profile file at the same moment, 20
rounds each: one is refused with a message that says why, and the file is always the other's
complete image. argv[1] is ostra-card, argv[2] the demo start-up folder."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

OSTRA_CARD = None
DEMO = None
ROUNDS = 20


class TwoWritersTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='two-writers-')
        self.addCleanup(shutil.rmtree, self.work)
        self.startup = os.path.join(self.work, 'startup')
        shutil.copytree(DEMO, self.startup)
        # A large firmware image makes each write last long enough for the two to meet.
        with open(os.path.join(self.startup, 'm.bin'), 'wb') as m:
            m.write(os.urandom(1 << 20) * 12)

    def command(self, out, card, clock):
        return [OSTRA_CARD, 'write', '--startup-dir', self.startup, '--out', out, '--firmware',
                '--date', '2024-05-06', '--time', clock] + (['--card'] if card else [])

    def image_alone(self, card, clock):
        out = os.path.join(self.work, 'alone-%s-%s.bin' % (card, clock.replace(':', '')))
        subprocess.run(self.command(out, card, clock), check=True, capture_output=True,
                       timeout=60)
        with open(out, 'rb') as f:
            return f.read()

    def test_one_writer_at_a_time(self):
        for card in (True, False):
            with self.subTest(card=card):
                clocks = ('01:01:01', '02:02:02')
                images = {c: self.image_alone(card, c) for c in clocks}
                target = os.path.join(self.work, 'record.bin' if card else 'set.bin')
                shutil.copy(os.path.join(DEMO, 'def.bin'), target)
                refusals = 0
                for round_ in range(ROUNDS):
                    runs = [subprocess.Popen(self.command(target, card, c),
                                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                             text=True) for c in clocks]
                    results = [(r.wait(timeout=60), r.stderr.read()) for r in runs]
                    for r in runs:
                        r.stderr.close()
                    with open(target, 'rb') as f:
                        content = f.read()
                    statuses = sorted(status for status, _ in results)
                    self.assertIn(statuses, ([0, 0], [0, 1]), (round_, results))
                    if statuses == [0, 1]:
                        refusals += 1
                        loser = next(i for i, (s, _) in enumerate(results) if s == 1)
                        self.assertIn('is being written by another program', results[loser][1])
                        self.assertEqual(content, images[clocks[1 - loser]], round_)
                    else:
                        # They did not meet: the file is one of the two, whole.
                        self.assertIn(content, images.values(), round_)
                # The writes are long enough that most rounds meet.
                self.assertGreater(refusals, ROUNDS // 2)


if __name__ == '__main__':
    OSTRA_CARD, DEMO = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
