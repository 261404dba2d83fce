#!/usr/bin/env python3
"""Interrupts split and merge at a known point and watches the progress line on a real
pseudo-terminal.

Usage: interruption_test.py PATH_TO_CLI PATH_TO_CLI_WITH_FILE_FAULTS

The second program holds every open of the file that QV_FILE_HOLD names until the job is
asked to stop (tests/support/faulty_file_calls.h): the job is then certainly between two
parts when the signal comes, with no timing guessed. The 3 MiB input goes in four parts
of 768 KiB, small enough to be copied one after another (larger parts go two at a time),
so that the job holds at part 2 with part 1 whole and nothing after it.
"""
import fcntl
import os
import pty
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

cli, faulty = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
failures = []
passed = 0
MIB = 1024 * 1024
PART = 768 * 1024
PARTS = "4"


def check(condition, what):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(what)
        print("FAIL:", what)


def wait_for(condition, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.02)
    return False


def size_of(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return -1


def fresh_folder():
    folder = tempfile.mkdtemp()
    with open(os.path.join(folder, "report.txt"), "wb") as data:
        data.write(os.urandom(3 * MIB))
    return folder


def start_held(folder, args, held, stderr=subprocess.PIPE):
    environment = dict(os.environ, QV_FILE_HOLD=os.path.join(folder, held))
    return subprocess.Popen([faulty] + args, cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=stderr)


def interrupt_merge(number):
    folder = fresh_folder()
    subprocess.run([cli, "split", "-q", "-n", PARTS, "report.txt"], cwd=folder, check=True, capture_output=True)
    merged = os.path.join(folder, "report_merged.txt")
    job = start_held(folder, ["merge", "report_part1.qv"], "report_part2.qv")
    name = signal.Signals(number).name
    check(wait_for(lambda: size_of(merged) == PART), f"{name}: the merge did not reach part 2")
    job.send_signal(number)
    out, err = job.communicate(timeout=20)
    check(job.returncode == -number, f"{name} during a merge: ended with {job.returncode}")
    check(not os.path.exists(merged), f"{name} during a merge: the merged file is left")
    check(err.decode() == "quorvanteline-cli: report_part1.qv: interrupted; the unfinished merged file was removed\n",
          f"{name} during a merge: stderr {err!r}")
    check(out == b"", f"{name} during a merge: stdout {out!r}")


def interrupt_split(number):
    folder = fresh_folder()
    job = start_held(folder, ["split", "-n", PARTS, "report.txt"], "report_part2.qv")
    name = signal.Signals(number).name
    part1 = os.path.join(folder, "report_part1.qv")
    check(wait_for(lambda: size_of(part1) == PART), f"{name}: the split did not reach part 2")
    job.send_signal(number)
    out, err = job.communicate(timeout=20)
    check(job.returncode == -number, f"{name} during a split: ended with {job.returncode}")
    check(size_of(part1) == PART, f"{name} during a split: part 1 was not kept")
    check(not os.path.exists(os.path.join(folder, "report_part0.qvo")), f"{name} during a split: an info file")
    check(not os.path.exists(os.path.join(folder, "report_parts.sha256")), f"{name} during a split: a checksum list")
    check(not os.path.exists(os.path.join(folder, "report_part3.qv")), f"{name} during a split: a part after it")
    check(err.decode() == "quorvanteline-cli: report.txt: interrupted; the parts written so far stay, but without "
                          "an info file the set is incomplete\n", f"{name} during a split: stderr {err!r}")


def set_columns(fd, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))


def read_available(fd, seconds):
    """What the terminal shows within `seconds`."""
    output = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            output += os.read(fd, 4096)
        except BlockingIOError:
            time.sleep(0.02)
        except OSError:
            break
    return output


def pieces_fit(output, room):
    """Every piece between carriage returns takes at most `room` columns."""
    return all(len(piece) <= room for piece in output.decode().replace("\n", "\r").split("\r"))


def progress_on_terminal(columns, expected, absent):
    folder = fresh_folder()
    master, slave = pty.openpty()
    set_columns(slave, columns)
    os.set_blocking(master, False)
    job = start_held(folder, ["split", "-n", PARTS, "report.txt"], "report_part2.qv", stderr=slave)
    os.close(slave)
    shown = read_available(master, 1.5)
    job.send_signal(signal.SIGINT)
    job.communicate(timeout=20)
    shown += read_available(master, 0.3)
    os.close(master)
    text = shown.decode()
    lines = [piece for piece in text.split("\r") if "%" in piece]
    check(lines, f"{columns} columns: no progress shown: {text!r}")
    last = lines[-1] if lines else ""
    for word in expected:
        check(word in last, f"{columns} columns: '{word}' missing from {last!r}")
    for word in absent:
        check(word not in last, f"{columns} columns: '{word}' should not fit in {last!r}")
    check(pieces_fit(shown.split(b"quorvanteline-cli:")[0], columns - 1),
          f"{columns} columns: wider than {columns - 1}: {text!r}")
    check("\r" + " " * columns not in text, f"{columns} columns: erased beyond the width")


def progress_follows_a_narrower_terminal():
    folder = fresh_folder()
    master, slave = pty.openpty()
    set_columns(slave, 200)
    os.set_blocking(master, False)
    subprocess.run([cli, "split", "-q", "-n", PARTS, "report.txt"], cwd=folder, check=True, capture_output=True)
    job = start_held(folder, ["merge", "report_part1.qv"], "report_part2.qv", stderr=slave)
    wide = read_available(master, 1.0)
    set_columns(slave, 28)
    job.send_signal(signal.SIGWINCH)
    narrow = read_available(master, 1.0)
    job.send_signal(signal.SIGTERM)
    job.communicate(timeout=20)
    os.close(slave)
    os.close(master)
    check(b"/s" in wide, f"200 columns before the change: no rate in {wide!r}")
    # What was shown once the line was erased for the new width; the read may begin with a
    # line written before the change.
    after = narrow.split(b"quorvanteline-cli:")[0].decode().split("\r")
    erased = next((index for index, piece in enumerate(after) if piece and piece.strip() == ""), len(after))
    check(after[erased] == " " * 27 if erased < len(after) else False, f"not erased within 27 columns: {after!r}")
    pieces = [piece for piece in after[erased + 1:] if "%" in piece]
    check(pieces and all(len(piece) <= 27 for piece in pieces), f"after the change to 28 columns: {after!r}")


def quiet_shows_no_progress():
    folder = fresh_folder()
    master, slave = pty.openpty()
    set_columns(slave, 80)
    os.set_blocking(master, False)
    job = start_held(folder, ["split", "-q", "-n", PARTS, "report.txt"], "report_part2.qv", stderr=slave)
    os.close(slave)
    shown = read_available(master, 0.8)
    job.send_signal(signal.SIGINT)
    job.communicate(timeout=20)
    os.close(master)
    check(b"%" not in shown, f"--quiet showed progress: {shown!r}")


for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    interrupt_merge(number)
    interrupt_split(number)
progress_on_terminal(200, ["25%", "768 KiB of 3 MiB", "/s", "left"], [])
progress_on_terminal(28, ["25%", "768 KiB of 3 MiB"], ["/s", "left"])
progress_follows_a_narrower_terminal()
quiet_shows_no_progress()

print(f"interruption_test: {passed} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
