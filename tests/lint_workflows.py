#!/usr/bin/env python3
"""Lints the hosted CI workflows of .github/workflows, which no machine here can run: each file parses as
YAML and has the shape the hosting service's workflow schema requires (on, jobs, runs-on, steps that
either use an action at a pinned version or run a command), every ${{ env.X }} is defined, and every
script or file of the tree that a step names exists (scripts executable). vcpkg.json names the libraries
the MSVC build finds and carries the project's version.

  lint_workflows.py SOURCE_DIR       lints the tree's workflows
  lint_workflows.py --self-test      proves that broken workflows are caught
"""
import json
import os
import re
import sys
import tempfile

import yaml

# Files and folders of the tree as steps name them: a top-level folder and a path below it, or one of
# the top-level files.
TREE_PATH = re.compile(
    r"(?<![\w/.$-])((?:scripts|ui|cmake|resources|assets|tests|src|\.github)/[\w./-]*[\w]|LICENSE|vcpkg\.json|"
    r"CMakeLists\.txt|CMakePresets\.json)(?![\w/-])")
ACTION = re.compile(r"^[\w.-]+/[\w.-]+(/[\w./-]+)?@[\w.-]+$")
ENV_USE = re.compile(r"\$\{\{\s*env\.(\w+)\s*\}\}")
MSVC_LIBRARIES = {"sqlite3", "nlohmann-json", "libspng", "libdeflate", "zlib", "spdlog", "fmt", "gtest", "benchmark"}


def lint_workflow(root, path):
    problems = []
    where = os.path.relpath(path, root)
    try:
        with open(path, encoding="utf-8") as f:
            doc = yaml.safe_load(f)
    except yaml.YAMLError as e:
        return [f"{where}: not YAML: {e}"]
    if not isinstance(doc, dict):
        return [f"{where}: not a mapping"]
    # YAML 1.1 reads the bare key `on` as true.
    triggers = doc.get("on", doc.get(True))
    if not triggers:
        problems.append(f"{where}: no `on` triggers")
    jobs = doc.get("jobs")
    if not isinstance(jobs, dict) or not jobs:
        return problems + [f"{where}: no jobs"]
    env = set((doc.get("env") or {}).keys())
    for job_id, job in jobs.items():
        if not re.fullmatch(r"[A-Za-z_][\w-]*", str(job_id)):
            problems.append(f"{where}: job id {job_id!r} is not valid")
        if not isinstance(job, dict) or "runs-on" not in job:
            problems.append(f"{where}: job {job_id} has no runs-on")
            continue
        steps = job.get("steps")
        if not isinstance(steps, list) or not steps:
            problems.append(f"{where}: job {job_id} has no steps")
            continue
        job_env = env | set((job.get("env") or {}).keys())
        for i, step in enumerate(steps):
            name = f"{where}: job {job_id}, step {i + 1} ({step.get('name') or step.get('uses') or 'run'})"
            if not isinstance(step, dict) or ("uses" in step) == ("run" in step):
                problems.append(f"{name}: a step has exactly one of `uses` and `run`")
                continue
            step_env = job_env | set((step.get("env") or {}).keys())
            if "uses" in step:
                uses = step["uses"]
                if uses.startswith("./"):
                    if not os.path.exists(os.path.join(root, uses)):
                        problems.append(f"{name}: the local action {uses} is not in the tree")
                elif not ACTION.match(uses):
                    problems.append(f"{name}: {uses!r} is not owner/repo@version")
            if "working-directory" in step and not os.path.isdir(os.path.join(root, step["working-directory"])):
                problems.append(f"{name}: working-directory {step['working-directory']} is not in the tree")
            if "shell" in step and step["shell"] not in ("bash", "pwsh", "python", "sh", "cmd", "powershell"):
                problems.append(f"{name}: unknown shell {step['shell']}")
            text = yaml.safe_dump(step)
            for var in ENV_USE.findall(text):
                if var not in step_env:
                    problems.append(f"{name}: env.{var} is not defined")
            for named in TREE_PATH.findall(text):
                full = os.path.join(root, named)
                if not os.path.exists(full):
                    problems.append(f"{name}: {named} is not in the tree")
                elif named.startswith("scripts/") and os.path.isfile(full) and not os.access(full, os.X_OK):
                    problems.append(f"{name}: {named} is not executable")
    return problems


def lint_vcpkg(root):
    path = os.path.join(root, "vcpkg.json")
    if not os.path.exists(path):
        return ["vcpkg.json is missing"]
    with open(path, encoding="utf-8") as f:
        manifest = json.load(f)
    names = {d if isinstance(d, str) else d.get("name") for d in manifest.get("dependencies", [])}
    problems = [f"vcpkg.json does not name {n}" for n in sorted(MSVC_LIBRARIES - names)]
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        version = re.search(r"project\(vornic VERSION ([\d.]+)", f.read())
    if version and manifest.get("version") != version.group(1):
        problems.append(f"vcpkg.json's version {manifest.get('version')} is not the project's {version.group(1)}")
    return problems


def lint_tree(root):
    folder = os.path.join(root, ".github", "workflows")
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith((".yml", ".yaml"))) \
        if os.path.isdir(folder) else []
    if not files:
        return ["no workflow in .github/workflows"]
    problems = []
    for path in files:
        problems += lint_workflow(root, path)
    return problems + lint_vcpkg(root)


def self_test():
    good = """
name: t
on: [push]
env:
  OUT: build
jobs:
  a:
    runs-on: windows-2022
    steps:
      - uses: actions/checkout@v4
      - run: scripts/tool --out ${{ env.OUT }}
"""
    broken = {
        "a missing script": good.replace("scripts/tool", "scripts/missing-tool"),
        "a script that cannot run": None,
        "an undefined variable": good.replace("env.OUT", "env.NOPE"),
        "an action without a version": good.replace("actions/checkout@v4", "actions/checkout"),
        "a step with both uses and run": good.replace("- run: scripts", "  run: scripts"),
        "no runs-on": good.replace("runs-on: windows-2022", "runs: windows-2022"),
        "not YAML": good + "\n  : [\n",
        "a missing working directory": good.replace("- run:", "- working-directory: nowhere\n        run:"),
    }
    failed = 0
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, ".github", "workflows"))
        os.makedirs(os.path.join(root, "scripts"))
        tool = os.path.join(root, "scripts", "tool")
        with open(tool, "w") as f:
            f.write("#!/bin/sh\n")
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write("project(vornic VERSION 1.2.3)\n")
        with open(os.path.join(root, "vcpkg.json"), "w") as f:
            json.dump({"version": "1.2.3", "dependencies": sorted(MSVC_LIBRARIES)}, f)
        workflow = os.path.join(root, ".github", "workflows", "w.yml")

        def problems_of(text, executable=True):
            with open(workflow, "w") as f:
                f.write(text)
            os.chmod(tool, 0o755 if executable else 0o644)
            return lint_tree(root)

        if problems_of(good):
            print("self-test: the good workflow was refused:", problems_of(good))
            failed += 1
        for what, text in broken.items():
            found = problems_of(good, executable=False) if text is None else problems_of(text)
            print(f"self-test: {what}: {found}")
            if not found:
                failed += 1
        os.chmod(tool, 0o755)
        with open(os.path.join(root, "vcpkg.json"), "w") as f:
            json.dump({"version": "1.2.3", "dependencies": ["fmt"]}, f)
        if not problems_of(good):
            print("self-test: a vcpkg.json without the libraries passed")
            failed += 1
    print("self-test:", "failed" if failed else "every broken workflow was caught")
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = os.path.abspath(sys.argv[1])
    problems = lint_tree(root)
    for p in problems:
        print(p)
    print(f"workflows: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
