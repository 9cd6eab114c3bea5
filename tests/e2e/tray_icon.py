"""The program's icon in the tray host: found by the tray driver, its state read
from its colours, clicked as a user would."""

import time

from basics import TRAY_DRIVER, Failure, run, wait_for


def classify(pixels):
    """The tray icon's state from its colours: the artwork's checking arrow is
    blue, the new-mail disc green, the no-new-mail disc a plain mid grey (the
    envelope's outline is a bluish one); the idle envelope has none of them."""
    blue = sum(1 for r, g, b in pixels if b > r + 80 and b > g + 40)
    green = sum(1 for r, g, b in pixels if g > r + 60 and g > b + 40)
    grey = sum(1 for r, g, b in pixels if max(r, g, b) - min(r, g, b) <= 4 and 0x40 <= max(r, g, b) <= 0x80)
    light = sum(1 for r, g, b in pixels if min(r, g, b) > 200)
    counts = {"checking": blue, "new mail": green, "no new mail": grey}
    state, count = max(counts.items(), key=lambda item: item[1])
    if count >= 4:
        return state
    return "idle" if light >= 12 else "none"


class Tray:
    def __init__(self, screen):
        self.screen = screen

    def icons(self):
        out = run(TRAY_DRIVER, "icons", check_status=False)
        icons = []
        for line in out.splitlines():
            parts = line.split()
            if len(parts) == 5:
                icons.append(tuple(int(p, 0) for p in parts[1:]))
        return icons

    def icon(self):
        return wait_for("the tray icon", lambda: (self.icons() or [None])[0], 20)

    def state(self, icon):
        x, y, w, h = icon
        return classify(self.screen.pixels(x, y, w, h))

    def watch(self, icon, until, timeout):
        """The states the icon shows, with the time each began, until one of
        until appears; the list of (seconds since start, state)."""
        start = time.monotonic()
        seen = []
        while True:
            state = self.state(icon)
            now = time.monotonic() - start
            if not seen or seen[-1][1] != state:
                seen.append((now, state))
            if state in until:
                return start, seen
            if now > timeout:
                raise Failure(f"the tray icon never showed {until} in {timeout:.0f} s: {seen}")
            time.sleep(0.02)

    def click(self, icon, button, count=1):
        x, y, w, h = icon
        run(TRAY_DRIVER, "click", str(button), str(x + w // 2), str(y + h // 2), str(count))
