#!/usr/bin/env python3
"""The whole core on the Win32 platform under wine: vornic_win_core_driver runs with a headless shell
while vornic_helper (another application) copies texts, a file list and a PNG, one copy marked private,
and types the three shortcuts with SendInput. Then the history file is read with SQLite.

Fails when a press goes unanswered, a copy is not recorded, the private copy is, a clip's or a capture's
files are missing or do not match their rows, or the database is not intact.

  run_win_driver.py DRIVER.exe HELPER.exe WINE_RUN [SECONDS=120]

The driver ends when the runner closes its standard input (or after SECONDS at the latest).
"""
import json
import os
import re
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import zlib

APP = "com.vornic-app.desktop"
failures = []


def check(ok, what):
    print(("ok:   " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def windows_path(unix_path):
    # wine's Z: drive is the root of the Unix file system.
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def png_bytes(width, height, seed):
    rows = b"".join(b"\0" + bytes((x * 7 + y * 13 + seed) % 256 for x in range(width * 4)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def dropfiles_hex(paths):
    # DROPFILES: the offset of the list, a point, a non-client flag, "wide", then UTF-16 names, two NULs.
    names = "".join(p + "\0" for p in paths) + "\0"
    return (struct.pack("<IiiII", 20, 0, 0, 0, 1) + names.encode("utf-16-le")).hex()


class Log:
    def __init__(self, path):
        self.path = path

    def lines(self):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def count(self, prefix):
        return sum(1 for line in self.lines() if line.startswith(prefix))

    def wait(self, prefix, at_least, seconds):
        """True once `at_least` lines start with `prefix`; False when the deadline passes first."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.count(prefix) >= at_least:
                return True
            time.sleep(0.05)
        return False


def wine_folder(wine, prefix, variable):
    out = subprocess.run([wine, "cmd", "/c", "echo", f"%{variable}%"], capture_output=True, text=True,
                         timeout=60).stdout.strip()
    drive, rest = out[0].lower(), out[2:].replace("\\", "/").lstrip("/")
    return os.path.join(os.path.realpath(os.path.join(prefix, "dosdevices", drive + ":")), rest)


def main():
    driver, helper, wine = sys.argv[1:4]
    seconds = int(sys.argv[4]) if len(sys.argv) > 4 else 120
    root = os.path.dirname(os.path.dirname(os.path.abspath(wine)))
    prefix = os.environ.setdefault("WINEPREFIX", os.path.join(root, "build", "mingw", "wineprefix"))
    os.environ.setdefault("WINEDEBUG", "-all")
    os.environ.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    local = wine_folder(wine, prefix, "LOCALAPPDATA")
    roaming = wine_folder(wine, prefix, "APPDATA")
    data_dir = os.path.join(local, APP)
    # A first start: no history and no settings from an earlier run.
    subprocess.run(["rm", "-rf", data_dir, os.path.join(roaming, APP)], check=True)

    work = tempfile.mkdtemp(prefix="vornic-win-driver-")
    log_path = os.path.join(work, "driver.log")
    started = time.monotonic()
    with open(log_path, "w") as log_file:
        proc = subprocess.Popen([wine, driver, str(seconds)], stdin=subprocess.PIPE,
                                stdout=log_file, stderr=subprocess.STDOUT)
    log = Log(log_path)
    try:
        deadline = time.monotonic() + 60
        while "Vornic started" not in open(log_path, errors="replace").read():
            if time.monotonic() > deadline or proc.poll() is not None:
                print(open(log_path, errors="replace").read())
                check(False, "the driver started")
                return 1
            time.sleep(0.05)
        print(f"the driver started after {time.monotonic() - started:.1f} s")

        picture = os.path.join(work, "picture.png")
        with open(picture, "wb") as f:
            f.write(png_bytes(37, 23, 5))
        listed = [os.path.join(work, name) for name in ("report one.txt", "данные.csv")]
        for path in listed:
            with open(path, "w") as f:
                f.write("x")
        texts = ["wine copy ✓ Журнал 日志", "second copy, plain"]
        private = "private copy: the password hunter2"
        copies = [
            ("text", ["--format", "13=text:" + texts[0]]),
            ("files", ["--format", "15=hex:" + dropfiles_hex([windows_path(p) for p in listed])]),
            ("private", ["--format", "13=text:" + private,
                         "--format", "ExcludeClipboardContentFromMonitorProcessing=hex:00"]),
            ("image", ["--format", "PNG=@" + windows_path(picture)]),
            ("text", ["--format", "13=text:" + texts[1]]),
        ]
        for kind, formats in copies:
            before = log.count("page: history changed")
            subprocess.run([wine, helper, "set", "--owner", *formats], check=True, timeout=60)
            print(f"{time.monotonic() - started:6.1f} s: the {kind} copy is on the clipboard")
            if kind == "private":
                # Nothing is announced for it. Copies less than 100 ms apart are one burst to the core, and a
                # burst with a private copy in it is skipped whole, so the user pauses before the next copy
                # (five times that window); the rows are read at the end.
                time.sleep(0.5)
                continue
            check(log.wait("page: history changed", before + 1, 15), f"the {kind} copy was announced")

        answered = {"ctrl+alt+v": 0, "ctrl+alt+a": 0, "ctrl+alt+f": 0}
        waits = {"ctrl+alt+v": "page: popup shown", "ctrl+alt+a": "page: overlay committed",
                 "ctrl+alt+f": "page: overlay committed"}
        rounds = 3
        for _ in range(rounds):
            for chord in answered:
                before = log.count(waits[chord])
                subprocess.run([wine, helper, "press", chord], check=True, timeout=60)
                if log.wait(waits[chord], before + 1, 15):
                    answered[chord] += 1
                print(f"{time.monotonic() - started:6.1f} s: {chord} pressed")
        for chord, n in answered.items():
            check(n == rounds, f"{chord}: {n} of {rounds} presses answered")
        elapsed = time.monotonic() - started
        print(f"copies and presses done after {elapsed:.1f} s")
        check(elapsed < seconds - 2, f"the work fitted in the driver's {seconds} s")

        proc.stdin.close()
        code = proc.wait(timeout=60)
        check(code == 0, f"the driver ended with 0 (got {code})")
    finally:
        if proc.poll() is None:
            proc.kill()
        print("\n".join(line for line in log.lines() if not line.startswith("page: history")))

    summary = [line for line in log.lines() if line.startswith("driver:")]
    check(bool(summary), "the driver printed its counts")
    commits = int(re.search(r"(\d+) capture commits", summary[0]).group(1)) if summary else 0
    check(commits == 2 * rounds, f"{commits} capture commits, one per capture press")

    db = sqlite3.connect(f"file:{os.path.join(data_dir, 'history.db')}?mode=ro", uri=True)
    check(db.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "PRAGMA integrity_check is ok")
    rows = db.execute("SELECT kind, text, image_file, thumb_file, width, height, byte_size FROM clips").fetchall()
    stored_texts = [r[1] for r in rows if r[0] == "text"]
    for text in texts:
        check(text in stored_texts, f"the text copy {text!r} is a row")
    check(all(private not in (r[1] or "") for r in rows), "the private copy is not in the history")
    file_rows = [json.loads(r[1]) for r in rows if r[0] == "files"]
    check([windows_path(p) for p in listed] in file_rows, "the file list is a row with both names")
    images = [r for r in rows if r[0] == "image"]
    check(any((r[4], r[5]) == (37, 23) for r in images), "the copied PNG is an image row of its size")
    check(len(images) >= 1 + commits, f"{len(images)} image rows: the PNG copy and every capture commit")
    for kind, text, image_file, thumb_file, width, height, size in images:
        image = os.path.join(data_dir, "images", image_file or "")
        thumb = os.path.join(data_dir, "thumbs", thumb_file or "")
        check(os.path.isfile(image) and os.path.getsize(image) > 0, f"{image_file} is there")
        check(os.path.isfile(thumb), f"the thumbnail {thumb_file} is there")
        with open(image, "rb") as f:
            head = f.read(24)
        check(head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (width, height),
              f"{image_file} is a PNG of {width}x{height}")
    on_disk = set(os.listdir(os.path.join(data_dir, "images")))
    check(on_disk == {r[2] for r in images}, "no image file without its row")
    print(f"{len(rows)} rows; the run took {time.monotonic() - started:.1f} s")
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    subprocess.run(["rm", "-rf", work])
    return 0


if __name__ == "__main__":
    sys.exit(main())
