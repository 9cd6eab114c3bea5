"""password-copies: the first start and typing (the mailbox's password a random one,
found nowhere else), Hide and Check and its check; then the program's whole memory
is read from outside (/proc/PID/mem, as root may also when the program has made
itself undumpable) and the password's bytes are counted. The program keeps two
copies, each with a role: the form's (what the field shows again and Exit saves)
and the armed account's (what each periodic check logs in with). Every other
copy, the PASS line, the field's read, the store's sealing and each check's own
client included, is wiped once used. Text in UTF-16 (Qt's and Windows' own
strings) is counted too: the edit field holds one copy there. On Linux the program
also makes itself undumpable (no core file): a reader without CAP_SYS_PTRACE, of the
same user and capabilities as the program (both started without it), is refused its
memory. Exit.

Under Wine the process is a Linux process too; the same count is made there, of
the bytes of the program and of Wine's own share (its edit control and the
conversions between its A and W calls), which the program cannot wipe."""

import os
import re
import subprocess
import tempfile

from harness import (PASSWORD, check, exit_from_tray, first_start_and_typing, log, scenario,
                     wait_for, watch_check)

# A freed block's first bytes become the allocator's links, the rest stays as it was:
# a copy freed unwiped still holds the password's second half.
TAIL_FROM = 24
# Memory is read a chunk at a time; a mapping beyond a gigabyte is the sanitizer's
# shadow, reserved, never the program's data.
CHUNK = 16 << 20
SKIPPED_MAPPING = 1 << 30
# The form's Settings record and the check cycle's account.
KEPT_COPIES = 2
# The edit field's own text (Qt's QString; Windows' edit control).
KEPT_WIDE_COPIES = 1


def regions(pid):
    """The readable mappings of the process: (start, end, description)."""
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            fields = line.split(maxsplit=5)
            start, end = (int(part, 16) for part in fields[0].split("-"))
            if fields[1][0] == "r":
                yield start, end, line.strip()


def occurrences(pid, needles):
    """Where in the process's memory each needle occurs:
    {needle: [(address, mapping, the bytes before)]}."""
    found = {needle: [] for needle in needles}
    overlap = max(len(needle) for needle in needles)
    with open(f"/proc/{pid}/mem", "rb", buffering=0) as mem:
        for start, end, description in regions(pid):
            if end - start > SKIPPED_MAPPING:
                log(f"  not read: {description}")
                continue
            for at in range(start, end, CHUNK):
                # Each chunk reads on past its end, so that a copy across the border
                # is whole in it; a match that starts past the end is the next one's.
                first = max(start, at - TAIL_FROM - 8)
                try:
                    mem.seek(first)
                    data = mem.read(min(end, at + CHUNK + overlap) - first)
                except OSError:
                    break  # [vvar] and device mappings refuse to be read: no heap there
                for needle in needles:
                    for match in re.finditer(re.escape(needle), data):
                        address = first + match.start()
                        if not at <= address < at + CHUNK:
                            continue
                        # What comes before tells a copy ("PASS " for the command line).
                        before = data[max(0, match.start() - TAIL_FROM - 8):match.start()]
                        found[needle].append((address, description, before))
    return found


WITHOUT_PTRACE = ["setpriv", "--bounding-set", "-sys_ptrace"]


def start_without_ptrace(ctx, folder):
    """The program started (by exec, so under its own PID) without CAP_SYS_PTRACE: a
    reader without it then has no fewer capabilities, and only the program's being
    undumpable can keep it out."""
    wrapper = os.path.join(folder, "mobrik-without-ptrace")
    with open(wrapper, "w") as f:
        f.write(f"#!/bin/sh\nexec {' '.join(WITHOUT_PTRACE)} '{ctx.args.program}' \"$@\"\n")
    os.chmod(wrapper, 0o700)
    ctx.args.program = wrapper


def readable_without_ptrace(pid):
    """Whether a reader without CAP_SYS_PTRACE may open the process's memory."""
    probe = f"open('/proc/{pid}/mem', 'rb').close()"
    result = subprocess.run([*WITHOUT_PTRACE, "python3", "-c", probe], capture_output=True,
                            text=True)
    check(result.returncode == 0 or "PermissionError" in result.stderr,
          f"the reader without CAP_SYS_PTRACE failed otherwise: {result.stderr.strip()}")
    return result.returncode == 0


def program_pid(ctx, program):
    """The program's process: the one started (Wine's loader becomes the program)."""
    pid = ctx.program.process.pid
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        command = f.read().replace(b"\0", b" ").decode(errors="replace")
    check(os.path.basename(program) in command, f"process {pid} runs {command!r}, not {program}")
    return pid


def thread_stacks(pid):
    """The threads' names by their stack pointers (/proc/PID/task/TID/syscall)."""
    stacks = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/syscall") as f:
                fields = f.read().split()
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        if len(fields) >= 3:
            stacks[int(fields[-2], 16)] = f"{name} ({tid})"
    return stacks


def describe(hits, stacks):
    def where(mapping):
        start, end = (int(part, 16) for part in mapping.split()[0].split("-"))
        threads = [name for sp, name in stacks.items() if start <= sp < end]
        return " ".join(mapping.split()[:2] + [f"the stack of {t}" for t in threads])
    return "; ".join(f"{address:#x} after {before!r} in {where(mapping)}"
                     for address, mapping, before in hits)


@scenario("password-copies")
def password_copies(ctx):
    check(len(PASSWORD) >= 2 * TAIL_FROM - 8 and PASSWORD.isalnum(),
          "the mailbox needs a random password (with-dovecot.sh --random-password)")
    program = ctx.args.program
    linux = ctx.args.build == "linux"
    folder = tempfile.mkdtemp(prefix="password-copies.")
    if linux:
        start_without_ptrace(ctx, folder)
    # The program learns the password from the form alone, not from its environment.
    ctx.program.env = {name: value for name, value in ctx.program.env.items()
                       if value != PASSWORD}
    icon, hidden_at = first_start_and_typing(ctx)
    watch_check(ctx, icon, hidden_at, "Enter", "no new mail", "the check (empty)",
                before=ctx.connections_before_enter)
    pid = program_pid(ctx, program)
    whole, narrow = PASSWORD.encode(), PASSWORD[TAIL_FROM:].encode()
    wide = PASSWORD[TAIL_FROM:].encode("utf-16-le")
    # The result is shown once the check's job is gone: the count is taken then.
    found = occurrences(pid, [whole, narrow, wide])
    stacks = thread_stacks(pid)
    log(f"  the whole password occurs {len(found[whole])} times in the program's memory, "
        f"its second half {len(found[narrow])} times (kept: {KEPT_COPIES}): "
        f"{describe(found[narrow], stacks)}")
    log(f"  its second half in UTF-16 {len(found[wide])} times (kept: {KEPT_WIDE_COPIES}): "
        f"{describe(found[wide], stacks)}")
    with open(f"/proc/{pid}/status") as status:
        log("  " + " ".join(line.strip() for line in status if line.startswith("Name")))
    readable = linux and readable_without_ptrace(pid)
    if linux:
        log(f"  a reader without CAP_SYS_PTRACE {'may' if readable else 'may not'} read "
            f"the program's memory")
    check(len(found[narrow]) <= KEPT_COPIES,
          f"{len(found[narrow])} copies of the password in memory, more than the "
          f"{KEPT_COPIES} kept")
    check(len(found[wide]) <= KEPT_WIDE_COPIES,
          f"{len(found[wide])} UTF-16 copies of the password in memory, more than the "
          f"{KEPT_WIDE_COPIES} kept")
    check(not readable, "the program is dumpable: a core dump would hold its memory")
    exit_from_tray(ctx, icon)
    if linux:
        os.remove(os.path.join(folder, "mobrik-without-ptrace"))
    os.rmdir(folder)
