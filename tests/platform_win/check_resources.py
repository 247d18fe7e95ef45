#!/usr/bin/env python3
"""The Windows resources of the executables that stand in for the program, read with wrestool (icoutils),
and the manifest's effect under wine, seen by the probe: the UTF-8 code page and a UTF-8 file name through the narrow CreateFileA. The same probe built without the resources is the
control: under wine's default code page it reports another code page, so the check sees the manifest.

  check_resources.py --version X.Y.Z --probe PROBE.exe --bare-probe BARE.exe --wine WINE_RUN --icon ICO EXE...
"""
import argparse
import os
import subprocess
import sys
import tempfile

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def wrestool(*args):
    return subprocess.run(["wrestool", *args], check=True, capture_output=True).stdout


def icon_sizes(ico_bytes):
    """(width, height) of each image in an .ico file's directory."""
    count = int.from_bytes(ico_bytes[4:6], "little")
    sizes = []
    for i in range(count):
        entry = ico_bytes[6 + 16 * i: 22 + 16 * i]
        sizes.append((entry[0] or 256, entry[1] or 256))
    return sorted(sizes)


def probe(wine, exe, folder):
    out = subprocess.run([wine, exe, folder], capture_output=True, text=True, timeout=60).stdout
    return dict(line.split(" ", 1) for line in out.splitlines() if " " in line)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--version", required=True)
    p.add_argument("--probe", required=True)
    p.add_argument("--bare-probe", required=True)
    p.add_argument("--wine", required=True)
    p.add_argument("--icon", required=True)
    p.add_argument("exes", nargs="+")
    a = p.parse_args()
    with open(a.icon, "rb") as f:
        want_sizes = icon_sizes(f.read())

    for exe in a.exes:
        name = os.path.basename(exe)
        listing = wrestool("-l", exe).decode()
        for kind, label in (("14", "an icon group"), ("16", "version information"), ("24", "a manifest")):
            check(f"--type={kind} " in listing, f"{name} has {label}")
        if failures:
            continue
        with tempfile.TemporaryDirectory() as tmp:
            ico = os.path.join(tmp, "icon.ico")
            wrestool("-x", "--type=14", "-o", ico, exe)
            with open(ico, "rb") as f:
                check(icon_sizes(f.read()) == want_sizes, f"{name}'s icon holds the sizes of {a.icon}")
        version = wrestool("-x", "--raw", "--type=16", exe).decode("utf-16-le", errors="replace")
        major, minor, patch = (int(x) for x in a.version.split("."))
        for field in ("FileVersion", "ProductVersion"):
            check(f"{field}\0{a.version}\0" in version.replace("\0\0", "\0"), f"{name}: {field} is {a.version}")
        check("Vornic" in version, f"{name}: the product is named")
        # The fixed part of VS_VERSIONINFO: the signature, then the file version as two 32-bit words.
        raw = wrestool("-x", "--raw", "--type=16", exe)
        at = raw.find((0xFEEF04BD).to_bytes(4, "little"))
        check(at >= 0, f"{name}: the fixed version block is there")
        if at >= 0:
            ms = int.from_bytes(raw[at + 8: at + 12], "little")
            ls = int.from_bytes(raw[at + 12: at + 16], "little")
            check((ms >> 16, ms & 0xFFFF, ls >> 16) == (major, minor, patch), f"{name}: the binary file version")
        manifest = wrestool("-x", "--raw", "--type=24", exe).decode()
        for needle in ("<activeCodePage", ">UTF-8<", ">PerMonitorV2<", "<longPathAware", ">true<",
                       'level="asInvoker"', "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"):
            check(needle in manifest, f"{name}'s manifest holds {needle}")

    with tempfile.TemporaryDirectory() as with_manifest, tempfile.TemporaryDirectory() as without:
        seen = probe(a.wine, a.probe, with_manifest)
        print("with the manifest:", seen)
        check(seen.get("acp") == "65001", "the manifest makes UTF-8 the active code page")
        # wine reports per-monitor awareness (2) with or without the manifest, so it shows nothing there.
        check(seen.get("narrow-create") == "1", "a UTF-8 name through CreateFileA keeps its letters")
        check("Журнал ✓.txt" in os.listdir(with_manifest), "the file carries its real name")
        bare = probe(a.wine, a.bare_probe, without)
        print("without it:", bare)
        check(bare.get("acp") not in (None, "65001"), "without the manifest the code page is another (the control)")
        check(bare.get("narrow-create") == "0", "without the manifest the narrow name is garbled (the control)")

    if failures:
        print(f"{len(failures)} resource checks failed")
        return 1
    print("resources: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
