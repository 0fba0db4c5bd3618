#!/usr/bin/env python3
"""How a DOS program made by `introbuild dos` starts and paces itself in DOSBox.

    python3 bench/dos/dosbox_pace.py SHOW.EXE [--cycles 25000] [--core normal] [--record-after 10]

Runs the program in DOSBox on an X server of its own (Xvfb), with SDL's dummy
audio, and prints two figures:

- start: seconds from DOSBox's title naming the program to the first capture
  (Ctrl+F5) in mode 13h, which includes the intro's own entry effect;
- pace: the frames of the intro a second, from DOSBox's video capture
  (Ctrl+Alt+F5, ZMBV at the display's 70.086 Hz): a frame of the intro moves the
  band's text, so the captured frames whose pixels changed are the intro's.

Needs dosbox, Xvfb and xdotool (tools/ensure-deps.sh --tests installs them).
"""
import argparse
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

REFRESH_HZ = 70.086


def changed_frames(avi):
    """Per captured frame of a ZMBV AVI: whether any block of pixels changed."""
    data = open(avi, 'rb').read()
    movi = data.find(b'movi')
    end = movi + struct.unpack('<I', data[movi - 4:movi])[0]
    at, frames = movi + 4, []
    while at + 8 <= min(end, len(data)):
        kind, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        if kind == b'LIST':
            at += 12
            continue
        if kind == b'00dc':
            frames.append(data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    changed, stream, blocks = [], None, 0
    for frame in frames:
        if not frame:
            changed.append(False)
            continue
        if frame[0] & 1:  # a key frame: the header, then palette and pixels
            width, height = 320, 200
            block_w, block_h = frame[5], frame[6]
            blocks = ((width + block_w - 1) // block_w) * ((height + block_h - 1) // block_h)
            stream = zlib.decompressobj()
            stream.decompress(frame[7:])
            changed.append(True)
            continue
        body = stream.decompress(frame[1:])
        skip = 768 if frame[0] & 2 else 0  # a palette change comes first
        changed.append(any(body[skip:skip + 2 * blocks]))  # block vectors and XOR flags
    return changed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('program')
    parser.add_argument('--cycles', default='25000')
    parser.add_argument('--core', default='normal', help="DOSBox's CPU core: normal, dynamic")
    parser.add_argument('--record-after', type=float, default=10.0, help='seconds after the start')
    parser.add_argument('--record-for', type=float, default=4.0)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix='dosbox-pace-')
    drive, captures = os.path.join(work, 'c'), os.path.join(work, 'capture')
    os.makedirs(drive)
    os.makedirs(captures)
    shutil.copy(args.program, os.path.join(drive, 'PROG.EXE'))
    conf = os.path.join(work, 'dosbox.conf')
    with open(conf, 'w') as f:
        f.write(f'[sdl]\noutput=surface\n[dosbox]\ncaptures={captures}\n'
                f'[cpu]\ncore={args.core}\ncycles={args.cycles}\n'
                f'[autoexec]\n@echo off\nmount c "{drive}"\nc:\nPROG.EXE > OUT.TXT\nexit\n')

    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1024x768x24',
                             '-nolisten', 'tcp', '-noreset'], pass_fds=[write_end],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    display = ':' + os.read(read_end, 16).decode().strip()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER='dummy')
    dosbox = subprocess.Popen(['dosbox', '-conf', conf], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def xdotool(*words):
        return subprocess.run(['xdotool', 'search', '--name', 'DOSBox', *words], env=env,
                              capture_output=True, text=True).stdout

    try:
        deadline = time.time() + 30
        while 'PROG' not in xdotool('getwindowname', '%1'):
            if time.time() > deadline:
                sys.exit('DOSBox did not start the program')
            time.sleep(0.01)
        started = time.time()
        first = None
        while first is None and time.time() < started + 20:
            xdotool('key', '--window', '%1', 'ctrl+F5')
            time.sleep(0.03)
            for shot in sorted(glob.glob(os.path.join(captures, '*.png'))):
                with open(shot, 'rb') as f:
                    if struct.unpack('>II', f.read(24)[16:24]) == (320, 200):
                        first = os.path.getmtime(shot) - started
                        break
        time.sleep(max(0.0, started + args.record_after - time.time()))
        xdotool('key', '--window', '%1', 'ctrl+alt+F5')
        time.sleep(args.record_for)
        xdotool('key', '--window', '%1', 'ctrl+alt+F5')
        time.sleep(1)
        xdotool('key', '--window', '%1', 'space')
        dosbox.wait(timeout=30)
        videos = glob.glob(os.path.join(captures, '*.avi'))
        if not videos:
            sys.exit('DOSBox wrote no video capture')
        changed = changed_frames(videos[0])
        print(f'core={args.core} cycles={args.cycles}')
        print(f'start: first picture {first:.2f} s after the program started' if first is not None
              else 'start: no picture within 20 s')
        print(f'pace: {sum(changed)} of {len(changed)} refreshes show a new frame: '
              f'{REFRESH_HZ * sum(changed) / len(changed):.1f} frames a second')
    finally:
        if dosbox.poll() is None:
            dosbox.kill()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
