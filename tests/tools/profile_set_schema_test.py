#!/usr/bin/python3
"""The profile set as JSON, from the outside: what `ostra-card export` writes passes the schema
shipped beside the demo set, random sets come back from a JSON-to-JSON export as they went in, an
edit made in the text reaches a written profile file, and broken documents are refused with the
place named and nothing written.
Usage: profile_set_schema_test.py OSTRA_CARD DEMO_DIR SCHEMA"""
import copy
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

try:
    from jsonschema import Draft202012Validator
except ImportError:
    sys.exit('profile_set_schema_test: the Python module jsonschema is missing '
             '(on Debian: apt-get install python3-jsonschema)')

INT32_MIN, INT32_MAX = -2**31, 2**31 - 1
# A profile's members in the order they are written.
MEMBERS = ['name', 'profileNumber', 'frameSize', 'compression', 'fps', 'colour', 'fixedA',
           'fixedB', 'sound', 'vas', 'sampleRateHz', 'vasOnLevel', 'vasOnTime', 'vasOffLevel',
           'vasOffTime', 'recordType', 'motion', 'sensitivity', 'writeTime', 'modeType',
           'vccControl', 'illumCfg', 'sleepCfg', 'endMark']
# The members set by buttons; the page holds a choice's position in the list as the word.
CHOICES = {
    'frameSize': ['PAL 704x288', 'PAL 352x288', 'PAL 176x144',
                  'NTSC 704x240', 'NTSC 352x240', 'NTSC 176x120'],
    'compression': ['Quality', 'High', 'Low'],
    'fps': [25, 12, 6, 3, 1],
    'colour': [False, True],
    'sound': [False, True],
    'vas': [False, True],
    'sampleRateHz': [8000, 16000],
    'recordType': ['Circular', 'Linear'],
    'motion': [False, True],
}
# def.bin holds the device form: the frame size's device codes, in the order of its choices.
FRAME_SIZE_CODES = [3, 2, 1, 7, 6, 5]
NAMES = ['Profile1', '', 'Ünïcödé ✓', 'quote " and \\ backslash', 'Лето', 'x' * 200]


class Checks:
    def __init__(self):
        self.passed = self.failed = 0

    def __call__(self, ok, what, detail=''):
        if ok:
            self.passed += 1
            print('ok   ' + what)
        else:
            self.failed += 1
            print('FAIL ' + what + (': ' + detail if detail else ''))
        return ok


def run(*args, cwd):
    result = subprocess.run([OSTRA_CARD, *args], cwd=cwd, capture_output=True, timeout=60)
    return result.returncode, result.stdout, result.stderr.decode('utf-8', 'replace').strip()


def schema_errors(doc):
    return ['/' + '/'.join(map(str, e.absolute_path)) + ': ' + e.message[:120]
            for e in VALIDATOR.iter_errors(doc)]


def first_difference(a, b, pointer=''):
    """The JSON pointer of the first place where a and b differ, or None."""
    if isinstance(a, dict) and isinstance(b, dict):
        for key in list(a) + [k for k in b if k not in a]:
            if key not in a or key not in b:
                return pointer + '/' + key
            found = first_difference(a[key], b[key], pointer + '/' + key)
            if found is not None:
                return found
        return None
    if isinstance(a, list) and isinstance(b, list):
        for i, (x, y) in enumerate(zip(a, b)):
            found = first_difference(x, y, '%s/%d' % (pointer, i))
            if found is not None:
                return found
        return None if len(a) == len(b) else pointer
    # json gives True == 1; a boolean must not stand for a number.
    same = type(a) is type(b) and a == b
    return None if same else '%s (%r against %r)' % (pointer or '/', a, b)


def without_names(doc):
    """The set as the program keeps it: the names come from the tab texts on export."""
    doc = {k: v for k, v in doc.items() if k != '$schema'}
    doc['profiles'] = [{k: v for k, v in p.items() if k != 'name'} for p in doc['profiles']]
    return doc


def random_int32(rng):
    if rng.random() < 0.3:
        return rng.choice([INT32_MIN, INT32_MAX, 0, -1])
    return rng.randint(INT32_MIN, INT32_MAX)


def random_raw(rng, member):
    # Only words that name none of the choices come back raw. The compression pair names a
    # button when either word is 0 or word + 3 * group - 4 is 0 to 2.
    if member == 'compression':
        while True:
            word, group = random_int32(rng), random_int32(rng)
            if word != 0 and group != 0 and not 0 <= word + 3 * group - 4 <= 2:
                return {'word': word, 'group': group}
    while True:
        word = random_int32(rng)
        if not 0 <= word < len(CHOICES[member]):
            return {'word': word}


def random_set(rng):
    profiles = []
    for _ in range(8):
        profile = {'name': rng.choice(NAMES)}
        for member in MEMBERS[1:]:
            if member not in CHOICES:
                profile[member] = random_int32(rng)
            elif rng.random() < 0.25:
                profile[member] = random_raw(rng, member)
            else:
                profile[member] = rng.choice(CHOICES[member])
        profiles.append(profile)
    # "$schema" may be missing or any string on reading.
    doc = {'$schema': rng.choice(['profile-set.schema.json', 'elsewhere.json'])}
    if rng.random() < 0.3:
        del doc['$schema']
    doc['profiles'] = profiles
    return doc


def check_demo_export(check, startup):
    """The demo set's export passes the schema and says what def.bin holds."""
    status, out, err = run('export', '--startup-dir', startup, cwd=startup)
    if not check(status == 0, 'export of the demo set succeeds', err):
        return
    try:
        doc = json.loads(out)
    except ValueError as e:
        check(False, 'export of the demo set is JSON', str(e))
        return
    errors = schema_errors(doc)
    if not check(not errors, 'export of the demo set passes the schema', '; '.join(errors[:3])):
        return
    check(list(doc) == ['$schema', 'profiles'] and doc['$schema'] == 'profile-set.schema.json',
          'export names the schema first', repr(list(doc)))
    order = [list(p) for p in doc['profiles']]
    check(all(keys == MEMBERS for keys in order), 'export writes the members in order',
          repr(next((k for k in order if k != MEMBERS), None)))
    with open(os.path.join(startup, 'config.ini'), encoding='utf-8') as f:
        tabs = dict(line.strip().split('=', 1) for line in f if line.startswith('Prof'))
    names = [p['name'] for p in doc['profiles']]
    check(names == [tabs['Prof%d' % i] for i in range(1, 9)], 'the names are the tab texts',
          repr(names))
    with open(os.path.join(startup, 'def.bin'), 'rb') as f:
        image = f.read()
    for slot, profile in enumerate(doc['profiles']):
        words = struct.unpack_from('<24i', image, 512 * (slot + 1))
        expected = {'profileNumber': words[0],
                    'frameSize': CHOICES['frameSize'][FRAME_SIZE_CODES.index(words[1])],
                    'fps': words[4], 'colour': words[5] == 2, 'sound': words[8] == 1,
                    'sampleRateHz': words[10], 'vasOnTime': words[12], 'endMark': words[23]}
        got = {k: profile[k] for k in expected}
        check(first_difference(got, expected) is None,
              'exported profile %d holds what def.bin holds' % slot,
              first_difference(got, expected) or '')


def check_round_trips(check, work, startup, rng):
    """Random sets, raw words and comments included, come back from an export as they were."""
    for i in range(8):
        doc = random_set(rng)
        text = json.dumps(doc, indent=rng.choice([None, 2]), ensure_ascii=rng.random() < 0.5)
        if i % 3 == 1:
            text = '// a set with comments\n' + text.replace(
                '"profiles": [', '"profiles": /* slot order */ [', 1)
        # The extension decides how the file is read, in any case.
        name = 'random%d.%s' % (i, 'JSON' if i % 4 == 3 else 'json')
        with open(os.path.join(work, name), 'w', encoding='utf-8') as f:
            f.write(text)
        # From the second set on, back.json holds the set before and is replaced.
        back = os.path.join(work, 'back.json')
        status, _, err = run('export', '--startup-dir', startup, '--profiles', name,
                             '--out', 'back.json', cwd=work)
        if not check(status == 0, '%s: export succeeds' % name, err):
            continue
        try:
            with open(back, encoding='utf-8') as f:
                result = json.load(f)
        except ValueError as e:
            check(False, '%s: the result is JSON' % name, str(e))
            continue
        errors = schema_errors(result)
        check(not errors, '%s: the result passes the schema' % name, '; '.join(errors[:3]))
        difference = first_difference(without_names(result), without_names(doc))
        check(difference is None, '%s: the result is the set read' % name, difference or '')


def check_edit_reaches_image(check, work, startup):
    """An fps edited in the text is in the profile file written from it, and nothing else."""
    status, out, err = run('export', '--startup-dir', startup, cwd=work)
    if not check(status == 0, 'export for editing succeeds', err):
        return
    edited = json.loads(out)
    old = edited['profiles'][3]['fps']
    new = next(f for f in CHOICES['fps'] if f != old)
    edited['profiles'][3]['fps'] = new
    with open(os.path.join(work, 'set.json'), 'w', encoding='utf-8') as f:
        json.dump(edited, f, indent=2)
    status, _, err = run('write', '--startup-dir', startup, '--profiles', 'set.json',
                         '--out', 'a.bin', cwd=work)
    if not check(status == 0, 'write --profiles set.json succeeds', err):
        return
    status, out, err = run('export', '--startup-dir', startup, '--profiles', 'a.bin', cwd=work)
    if not check(status == 0, 'export of the written file succeeds', err):
        return
    result = json.loads(out)
    got = result['profiles'][3]['fps']
    check(got == new, 'slot 3 fps is %r, was %r' % (new, old), 'it is %r' % got)
    result['profiles'][3]['fps'] = new
    difference = first_difference(result, edited)
    check(difference is None, 'the rest of the written set is as exported', difference or '')


def refused_cases(base):
    def edited(change):
        doc = copy.deepcopy(base)
        change(doc['profiles'])
        return json.dumps(doc, indent=2)

    lines = json.dumps(base, indent=2).split('\n')
    # Line 5 is the first profile's "name": its comma goes, and the next member joins the line.
    assert lines[4].strip().startswith('"name"')
    missing_comma = '\n'.join(lines[:4] + [lines[4].rstrip(',') + ' ' + lines[5].strip()]
                              + lines[6:])
    return [
        # label, document, what the message must name
        ('a ninth profile', edited(lambda p: p.append(copy.deepcopy(p[0]))), ['/profiles']),
        ('seven profiles', edited(lambda p: p.pop()), ['/profiles']),
        ('fps 24', edited(lambda p: p[3].update(fps=24)), ['/profiles/3/fps']),
        ('unknown member colour2', edited(lambda p: p[5].update(colour2=True)),
         ['/profiles/5', 'colour2']),
        ('vasOnTime 2147483648', edited(lambda p: p[2].update(vasOnTime=2**31)),
         ['/profiles/2/vasOnTime']),
        ('a string for an integer', edited(lambda p: p[6].update(sensitivity='64')),
         ['/profiles/6/sensitivity']),
        ('a missing member', edited(lambda p: p[1].pop('endMark')), ['/profiles/1', 'endMark']),
        ('a raw word with a second member', edited(lambda p: p[4].update(
            frameSize={'word': 9, 'group': 1})), ['/profiles/4/frameSize']),
        ('a missing comma', missing_comma, ['line 5']),
    ]


def check_refusals(check, work, startup, base):
    """Broken documents: status 1, the place named, no output file made or touched."""
    out_dir = os.path.join(work, 'out')
    os.mkdir(out_dir)
    kept = os.path.join(out_dir, 'kept.json')
    old = b'{"an": "older file"}\n'
    for label, text, names in refused_cases(base):
        with open(os.path.join(work, 'bad.json'), 'w', encoding='utf-8') as f:
            f.write(text)
        if label != 'a missing comma':
            check(bool(schema_errors(json.loads(text))), '%s: the schema refuses it' % label)
        with open(kept, 'wb') as f:
            f.write(old)
        fresh_run = run('export', '--startup-dir', startup, '--profiles', 'bad.json',
                        '--out', os.path.join(out_dir, 'new.json'), cwd=work)
        kept_run = run('export', '--startup-dir', startup, '--profiles', 'bad.json',
                       '--out', kept, cwd=work)
        check(fresh_run[0] == 1 and kept_run[0] == 1, '%s: refused with status 1' % label,
              'status %d and %d' % (fresh_run[0], kept_run[0]))
        err = fresh_run[2]
        check(all(n in err for n in names + ['bad.json']),
              '%s: the message names %s' % (label, ', '.join(names)), repr(err))
        with open(kept, 'rb') as f:
            unchanged = f.read() == old
        left = sorted(os.listdir(out_dir))
        check(unchanged and left == ['kept.json'], '%s: nothing written' % label,
              'folder holds %s, old file %s' % (left, 'kept' if unchanged else 'changed'))


def main(schema_path):
    global VALIDATOR
    check = Checks()
    with open(schema_path, encoding='utf-8') as f:
        schema = json.load(f)
    try:
        Draft202012Validator.check_schema(schema)
    except Exception as e:
        check(False, 'the schema is a draft 2020-12 schema', str(e).split('\n')[0])
        return 1
    VALIDATOR = Draft202012Validator(schema)
    seed = int(os.environ.get('PROFILE_SET_SEED', random.randrange(2**32)))
    print('random sets from PROFILE_SET_SEED=%d' % seed)
    work = tempfile.mkdtemp(prefix='profile-set-')
    startup = os.path.join(work, 'startup')
    # A valid set of raw words and extremes that the broken documents start from.
    base = {'$schema': 'profile-set.schema.json',
            'profiles': random_set(random.Random(seed + 1))['profiles']}
    base['profiles'][0]['name'] = 'Profile1'
    steps = [(check_demo_export, startup),
             (check_round_trips, work, startup, random.Random(seed)),
             (check_edit_reaches_image, work, startup),
             (check_refusals, work, startup, base)]
    try:
        shutil.copytree(DEMO, startup)
        for step, *args in steps:
            try:
                step(check, *args)
            except Exception as e:  # one step's fault must not hide the others' results
                check(False, step.__name__ + ' runs to its end', repr(e))
    finally:
        shutil.rmtree(work)
    print('%d passed, %d failed' % (check.passed, check.failed))
    return 1 if check.failed else 0


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit('usage: profile_set_schema_test.py OSTRA_CARD DEMO_DIR SCHEMA')
    # The commands run in a folder of their own: a relative path must still find the program.
    OSTRA_CARD = os.path.abspath(sys.argv[1]) if os.sep in sys.argv[1] else sys.argv[1]
    DEMO = sys.argv[2]
    VALIDATOR = None
    sys.exit(main(sys.argv[3]))
