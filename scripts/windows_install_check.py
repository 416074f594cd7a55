#!/usr/bin/python3
"""Installs the Windows installer under wine as a user would (silently), and checks what the
user gets: the programs where the uninstall entry says, Start-menu shortcuts whose targets exist
(the OstraManager one starts the window), an uninstall entry with name, version and icon, both
programs carrying their version, icon and manifest, and an uninstaller that leaves nothing of
ours but the user's own folder. Run by scripts/test-windows.sh inside Xvfb, with WINEPREFIX set.
argv[1] is the installer, argv[2] the version it must carry."""
import os
import struct
import subprocess
import sys
import tempfile
import time

import pefile

INSTALLER, VERSION = sys.argv[1], sys.argv[2]
PREFIX = os.environ['WINEPREFIX']
# No WINEPATH: the installed programs must run on what they ship.
ENV = {k: v for k, v in os.environ.items() if k != 'WINEPATH'}
findings = []
passed = 0


def expect(condition, what):
    global passed
    print(('ok: ' if condition else 'FINDING: ') + what)
    if condition:
        passed += 1
    else:
        findings.append(what)


def wine(*args, timeout=120, **kwargs):
    return subprocess.run(['wine', *args], env=ENV, capture_output=True, text=True,
                          timeout=timeout, **kwargs)


def unix_path(windows_path):
    out = subprocess.run(['winepath', '-u', windows_path], env=ENV, capture_output=True,
                         text=True, timeout=60).stdout.strip()
    return out


def uninstall_entries():
    """The uninstall entries whose name says OstraManager: {key: {value: data}}."""
    out = wine('reg', 'query',
               r'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall', '/s').stdout
    entries, key = {}, None
    for line in out.splitlines():
        if line.startswith('HKEY_'):
            key = line.strip()
            entries[key] = {}
        elif key and line.startswith('    ') and 'REG_' in line:
            name, _, data = line.strip().partition('    ')
            kind, _, data = data.strip().partition('    ')
            entries[key][name] = data.strip()
    return {k: v for k, v in entries.items() if v.get('DisplayName', '').startswith('OstraManager')}


def read_lnk(path):
    """Target, arguments and working folder of a shell link (MS-SHLLINK), as far as wine writes
    them: the LinkInfo's local base path and the string data."""
    with open(path, 'rb') as f:
        data = f.read()
    flags = struct.unpack_from('<I', data, 0x14)[0]
    at = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from('<H', data, at)[0]
    target = ''
    if flags & 0x02:  # HasLinkInfo
        size, header, info_flags, _, base = struct.unpack_from('<IIIII', data, at)
        if info_flags & 0x01:
            end = data.index(b'\0', at + base)
            target = data[at + base:end].decode('mbcs' if os.name == 'nt' else 'latin-1')
        at += size
    unicode = flags & 0x80
    strings = {}
    for bit, name in ((0x04, 'name'), (0x08, 'relative'), (0x10, 'workdir'),
                      (0x20, 'arguments'), (0x40, 'icon')):
        if flags & bit:
            count = struct.unpack_from('<H', data, at)[0]
            at += 2
            width = 2 if unicode else 1
            raw = data[at:at + count * width]
            strings[name] = raw.decode('utf-16-le' if unicode else 'latin-1').rstrip('\0')
            at += count * width
    return target, strings.get('arguments', ''), strings.get('workdir', '')


def pe_resources(path):
    """The resource types a program carries, its version strings and its manifest."""
    pe = pefile.PE(path)
    kinds, manifest = set(), b''
    resources = pe.DIRECTORY_ENTRY_RESOURCE.entries if hasattr(
        pe, 'DIRECTORY_ENTRY_RESOURCE') else []
    for entry in resources:
        kinds.add(entry.id)
        if entry.id == pefile.RESOURCE_TYPE['RT_MANIFEST']:
            leaf = entry.directory.entries[0].directory.entries[0].data.struct
            manifest = pe.get_data(leaf.OffsetToData, leaf.Size)
    version = {}
    for info in getattr(pe, 'FileInfo', None) or []:
        for item in info:
            for table in getattr(item, 'StringTable', []):
                version.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return kinds, version, manifest


def window_appears(exe, workdir, seconds=40):
    run = subprocess.Popen(['wine', exe], cwd=workdir, env=ENV, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            tree = subprocess.run(['xwininfo', '-root', '-tree'], capture_output=True,
                                  text=True).stdout
            if '"OstraManager' in tree:
                return True
            time.sleep(1)
        return False
    finally:
        run.kill()
        run.wait()


# --- install ------------------------------------------------------------------------------
# The prefix is the build's own, kept between runs: an install an earlier run left goes first.
for stale in uninstall_entries().values():
    wine(stale.get('UninstallString', '').strip('"'), '/S', timeout=120)
    time.sleep(5)
result = wine(INSTALLER, '/S', timeout=300)
expect(result.returncode == 0, 'the installer runs silently and exits 0')
entries = uninstall_entries()
expect(len(entries) == 1, 'one uninstall entry names OstraManager: %s' % list(entries))
entry = next(iter(entries.values()), {})
expect(entry.get('DisplayVersion') == VERSION,
       'the uninstall entry carries the version %s: %r' % (VERSION, entry.get('DisplayVersion')))
uninstaller = entry.get('UninstallString', '').strip('"')
install_dir = unix_path(uninstaller.rsplit('\\', 1)[0]) if uninstaller else ''
expect(install_dir.endswith('/Program Files/OstraManager'),
       'installed in the 64-bit Program Files: %r' % install_dir)
programs = {name: os.path.join(install_dir, name) for name in ('OstraManager.exe', 'ostra-card.exe')}
for name, path in programs.items():
    expect(os.path.isfile(path), '%s is where the uninstall entry says' % name)
icon = entry.get('DisplayIcon', '')
icon_file = unix_path(icon.split(',')[0].strip('"')) if icon else ''
expect(os.path.isfile(icon_file) and 3 in pe_resources(icon_file)[0],
       'the uninstall entry\'s icon is a program with an icon: %r' % icon)
for name in ('licences/LGPL-3.txt', 'licences/Qt.txt', 'licences/GCC-runtime.txt',
             'licences/MinGW-w64.txt', 'THIRD-PARTY-NOTICES.txt', 'guide.html',
             'docs/main-window.png', 'translations/qtbase_ru.qm', 'demo/def.bin'):
    expect(os.path.isfile(os.path.join(install_dir, name)), 'installed: ' + name)

# --- the programs ---------------------------------------------------------------------------
version = wine(programs['ostra-card.exe'], '--version', timeout=60).stdout.strip()
expect(version == 'ostra-card ' + VERSION, 'the installed ostra-card says %r' % version)
for name, path in programs.items():
    kinds, strings, manifest = pe_resources(path)
    expect({3, 14, 16, 24} <= kinds, '%s carries an icon, a version and a manifest' % name)
    expect(strings.get('ProductVersion') == VERSION and strings.get('ProductName') ==
           'OstraManager', '%s says product OstraManager %s' % (name, VERSION))
    for part in (b'Microsoft.Windows.Common-Controls', b'PerMonitorV2', b'longPathAware',
                 b'8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a'):
        expect(part in manifest, '%s\'s manifest has %s' % (name, part.decode()))

# --- the Start menu -------------------------------------------------------------------------
menu = os.path.join(PREFIX, 'drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/OstraManager')
links = sorted(os.listdir(menu)) if os.path.isdir(menu) else []
files_folder_run = None
expect({'OstraManager.lnk', 'OstraManager guide.lnk', 'Recorder files.lnk',
        'Uninstall.lnk'} <= set(links), 'the Start menu has its four entries: %s' % links)
for link in links:
    target, arguments, workdir = read_lnk(os.path.join(menu, link))
    expect(os.path.exists(unix_path(target)), '%s points at something that exists: %r'
           % (link, target))
    if link == 'OstraManager.lnk':
        expect(window_appears(target, unix_path(workdir) or install_dir),
               'the OstraManager shortcut starts the window')
    if link == 'Recorder files.lnk':
        expect(arguments == '--files-folder', 'Recorder files opens the files folder')
        files_folder_run = (target, arguments)

# --- the user's folder stays; everything else of ours goes -----------------------------------
appdata = unix_path(wine('cmd', '/c', 'echo %LOCALAPPDATA%').stdout.strip())
users_folder = os.path.join(appdata, 'OstraManager')
if os.path.isdir(users_folder):
    os.rename(users_folder, users_folder + '.before-%d' % os.getpid())
if files_folder_run:
    # What the Start menu's Recorder files does: the folder is made, then shown.
    # No pipes: the file manager it starts goes on after it and would hold them open.
    subprocess.run(['wine', *files_folder_run], env=ENV, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120)
expect(os.path.isdir(users_folder), 'Recorder files makes the per-user folder: ' + users_folder)
os.makedirs(users_folder, exist_ok=True)
with open(os.path.join(users_folder, 'def.bin'), 'wb') as f:
    f.write(b'the user\'s own profiles')
result = wine(uninstaller, '/S', timeout=120)
deadline = time.monotonic() + 60
while (os.path.exists(install_dir) or uninstall_entries()) and time.monotonic() < deadline:
    time.sleep(1)
expect(not os.path.exists(install_dir), 'the uninstaller removes the program folder')
expect(not os.path.exists(menu), 'the uninstaller removes the Start-menu entries')
expect(not uninstall_entries(), 'the uninstaller removes its uninstall entry')
expect(os.path.isfile(os.path.join(users_folder, 'def.bin')),
       'the user\'s own folder stays')

print('%d passed, %d failed' % (passed, len(findings)))
sys.exit(1 if findings else 0)
