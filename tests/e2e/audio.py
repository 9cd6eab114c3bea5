"""The sound as heard: the private audio server's null sink recorded, and the
chimes counted in the recording."""

import array
import os
import subprocess
import time

from basics import wait_for


class Recorder:
    """Everything the null sink plays, as 8 kHz mono samples, to count the chimes."""

    RATE = 8000
    WINDOW = RATE // 20  # loudness is judged per 50 ms

    def __init__(self, directory):
        self.path = os.path.join(directory, "sink.raw")
        self.process = None

    def start(self):
        sink = os.environ.get("MOBRIK_PULSE_SINK")
        if not sink:
            return
        self.process = subprocess.Popen(
            ["parec", "-d", f"{sink}.monitor", "--format=s16le", f"--rate={self.RATE}",
             "--channels=1", "--raw", "--latency-msec=20"],
            stdout=open(self.path, "wb"), stderr=subprocess.DEVNULL)
        self.started = time.monotonic()
        # Silence flows from the monitor as soon as the recording runs.
        wait_for("the recording of the null sink to run",
                 lambda: os.path.getsize(self.path) >= 2 * self.WINDOW, 10)

    def analyse(self, ended=False):
        """(start, length) in seconds since the recording began of each sound; a
        sound still playing (without 0.3 s of quiet after it) only when ended."""
        samples = array.array("h")
        with open(self.path, "rb") as f:
            data = f.read()
        samples.frombytes(data[:len(data) // 2 * 2])
        window = self.WINDOW
        loud = []
        for i in range(0, len(samples) - window, window):
            chunk = samples[i:i + window]
            loud.append(max(abs(s) for s in chunk) > 1000)
        found, begin = [], None
        quiet_after = 0
        for i, on in enumerate(loud + [False]):
            if on and begin is None:
                begin = i
            if not on and begin is not None:
                if found and begin - found[-1][1] < 6:  # a gap under 0.3 s: the same sound
                    found[-1] = (found[-1][0], i)
                else:
                    found.append((begin, i))
                begin = None
        if found and not ended:
            quiet_after = len(loud) - found[-1][1]
            if quiet_after < 6:
                found.pop()
        return [(b / 20, (e - b) / 20) for b, e in found]

    def wait_sounds(self, count, timeout):
        """Waits until count sounds have played to their end; None without a recording."""
        if not self.process:
            return None
        return wait_for(f"{count} sound(s) played to their end on the null sink",
                        lambda: (lambda found: found if len(found) >= count else None)(
                            self.analyse()), timeout, 0.2)

    def sounds(self):
        """Ends the recording: every sound it heard (see analyse); None without one."""
        if not self.process:
            return None
        self.process.terminate()
        self.process.wait()
        return self.analyse(ended=True)
