"""The form read from outside: the Windows build's by mobrik-form-reader.exe under
the same Wine prefix, the Linux build's by form-reader-atspi.py over the
accessibility service."""

import json
import select
import subprocess

from basics import Failure


class FormReader:
    """A form reader kept running (one JSON line per request): see the module's
    docstring for which one each build uses."""

    def __init__(self, command, env):
        self.command = command
        self.env = env
        self.process = None

    def read(self, title=""):
        if self.process is None or self.process.poll() is not None:
            self.process = subprocess.Popen(self.command, env=self.env, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                            text=True, errors="replace")
        self.process.stdin.write(title + "\n")
        self.process.stdin.flush()
        # Wine starts slowly on a loaded machine, the first answer may take a while.
        ready, _, _ = select.select([self.process.stdout], [], [], 30)
        line = self.process.stdout.readline() if ready else ""
        if not line:
            self.stop()
            raise Failure(f"the form reader {' '.join(self.command)} did not answer")
        return json.loads(line)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None
