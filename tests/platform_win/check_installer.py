#!/usr/bin/env python3
"""The Windows installer under wine, as a user meets it: scripts/package-win makes it from the MinGW build
and signs it with a throwaway self-signed certificate (openssl), osslsigncode verifies the signature;
then a silent install (/S), an installed core test run from the install folder, the Start menu entry and
the uninstall entry in HKCU, a silent uninstall, and the check that the program's files, entry and keys
are gone while the user's data folder and a file of the user's in the install folder stay.

  check_installer.py SOURCE_DIR BUILD_DIR
"""
import os
import subprocess
import sys
import tempfile
import time

APP = "com.vornic-app.desktop"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vornic"
failures = []


def check(ok, what):
    print(("ok:   " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def run(*cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=kw.pop("timeout", 300), **kw)


def unix_path(wine, prefix, windows):
    drive, rest = windows[0].lower(), windows[2:].replace("\\", "/").lstrip("/")
    return os.path.join(os.path.realpath(os.path.join(prefix, "dosdevices", drive + ":")), rest)


def folder(wine, prefix, variable):
    return unix_path(wine, prefix, run(wine, "cmd", "/c", "echo", f"%{variable}%").stdout.strip())


def reg_values(wine, key):
    """The values of a key as reg query prints them, or None when the key is not there."""
    r = run(wine, "reg", "query", key)
    if r.returncode != 0:
        return None
    values = {}
    for line in r.stdout.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2]
    return values


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def main():
    source, build = sys.argv[1:3]
    wine = os.path.join(source, "scripts", "wine-run")
    prefix = os.environ.setdefault("WINEPREFIX", os.path.join(source, "build", "mingw", "wineprefix"))
    os.environ.setdefault("WINEDEBUG", "-all")
    # No menu entries of the host desktop for the installed shortcut.
    os.environ["WINEDLLOVERRIDES"] = "mscoree,mshtml=;winemenubuilder.exe=d"
    work = tempfile.mkdtemp(prefix="vornic-installer-")
    started = time.monotonic()

    # A throwaway code-signing certificate, made now and used once.
    cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
    r = run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
            "-subj", "/CN=Vornic test signing", "-addext", "extendedKeyUsage=codeSigning")
    check(r.returncode == 0, "openssl made a test certificate" + (": " + r.stderr if r.returncode else ""))
    setup = os.path.join(work, "Vornic-test-setup.exe")
    r = run(os.path.join(source, "scripts", "package-win"), "--build", build, "--out", setup, "--compressor", "zlib",
            "--sign-cert", cert, "--sign-key", key)
    print(r.stdout + r.stderr)
    check(r.returncode == 0 and os.path.isfile(setup), "scripts/package-win made a signed installer")
    if failures:
        return 1
    print(f"made and signed in {time.monotonic() - started:.1f} s")
    r = run("osslsigncode", "verify", "-CAfile", cert, "-in", setup)
    check(r.returncode == 0 and "Signature verification: ok" in r.stdout, "the signature verifies against the certificate")
    other = os.path.join(work, "other.pem")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", os.path.join(work, "k2.pem"),
        "-out", other, "-days", "2", "-subj", "/CN=someone else")
    r = run("osslsigncode", "verify", "-CAfile", other, "-in", setup)
    check(r.returncode != 0, "the signature does not verify against another certificate")

    local = folder(wine, prefix, "LOCALAPPDATA")
    programs = folder(wine, prefix, "APPDATA")
    install_dir = os.path.join(local, "Programs", "Vornic")
    shortcut = os.path.join(programs, "Microsoft", "Windows", "Start Menu", "Programs", "Vornic.lnk")
    data_dir = os.path.join(local, APP)
    # A clean start: nothing left by an earlier run.
    run("rm", "-rf", install_dir, shortcut)
    run(wine, "reg", "delete", UNINSTALL_KEY, "/f")
    os.makedirs(data_dir, exist_ok=True)
    user_data = os.path.join(data_dir, "installer-test-keepsake.txt")
    with open(user_data, "w") as f:
        f.write("the user's own")

    t = time.monotonic()
    r = run(wine, setup, "/S")
    check(r.returncode == 0, f"the silent install ended with 0 (got {r.returncode})")
    print(f"installed in {time.monotonic() - t:.1f} s")
    payload = sorted(os.listdir(install_dir)) if os.path.isdir(install_dir) else []
    check("vornic_win_core_driver.exe" in payload and "uninstall.exe" in payload and "vornic_util_test.exe" in payload,
          f"the program's files are in {install_dir}")
    r = run(wine, os.path.join(install_dir, "vornic_util_test.exe"), "--gtest_brief=1", cwd=work)
    check(r.returncode == 0, "an installed core test passes when started from the install folder")
    check(os.path.isfile(shortcut), "the Start menu has the Vornic entry")
    if os.path.isfile(shortcut):
        with open(shortcut, "rb") as f:
            lnk = f.read()
        check(lnk[:4] == b"\x4c\x00\x00\x00" and (b"vornic_win_core_driver.exe" in lnk or
                                                   "vornic_win_core_driver.exe".encode("utf-16-le") in lnk),
              "the entry is a shortcut to the installed program")
    values = reg_values(wine, UNINSTALL_KEY) or {}
    print("uninstall entry:", values)
    check(values.get("DisplayName") == "Vornic", "the uninstall entry names the program")
    check(values.get("DisplayVersion", "").count(".") == 2, "the uninstall entry has the version")
    check("uninstall.exe" in values.get("UninstallString", ""), "the uninstall entry starts the uninstaller")
    check(values.get("InstallLocation", "").lower().endswith(r"\appdata\local\programs\vornic"),
          "the program is installed per user under %LOCALAPPDATA%\\Programs")
    check(reg_values(wine, r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vornic") is None,
          "nothing was written for all users")
    # A file the user put into the folder is not the installer's to remove.
    stranger = os.path.join(install_dir, "notes of the user.txt")
    with open(stranger, "w") as f:
        f.write("mine")

    t = time.monotonic()
    # The uninstaller copies itself away and starts the copy, so its end is seen in the folder.
    r = run(wine, os.path.join(install_dir, "uninstall.exe"), "/S")
    gone = wait_until(lambda: not os.path.exists(os.path.join(install_dir, "uninstall.exe")) and
                      reg_values(wine, UNINSTALL_KEY) is None, 60)
    print(f"uninstalled in {time.monotonic() - t:.1f} s")
    check(gone, "the uninstaller and the uninstall entry are gone")
    left = sorted(os.listdir(install_dir)) if os.path.isdir(install_dir) else []
    check(left == ["notes of the user.txt"], f"only the user's file is left in the install folder (left: {left})")
    check(not os.path.exists(shortcut), "the Start menu entry is gone")
    check(os.path.isfile(user_data), "the user's data folder stays")
    run("rm", "-rf", install_dir, work)
    os.remove(user_data)
    print(f"the installer test took {time.monotonic() - started:.1f} s")
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
