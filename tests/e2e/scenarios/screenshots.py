"""screenshots: the form and the tray icon's states as PNGs in --out."""

import os

from harness import (DEFAULTS, TEST_ACCOUNT, deliver, geometry_of, grab, log, scenario,
                     wait_for)


@scenario("screenshots")
def screenshots(ctx):
    args, program, tray = ctx.args, ctx.program, ctx.tray
    os.makedirs(args.out, exist_ok=True)
    prefix = os.path.join(args.out, args.build)
    program.start()
    program.wait_fields(DEFAULTS, "the defaults")
    grab(f"{prefix}-form.png", *geometry_of(program.window))
    # A provider's server offers its sign-in (a build without a client id says so).
    program.type_form({"server": "outlook.office365.com", "user": "jo@outlook.com"})
    program.wait_fields({"server": "outlook.office365.com", "user": "jo@outlook.com"},
                        "the provider's account")
    grab(f"{prefix}-form-sign-in.png", *geometry_of(program.window))
    icon = tray.icon()
    x, y, w, h = icon

    def tray_shot(state):
        grab(f"{prefix}-tray-{state.replace(' ', '-')}.png", max(0, x - 4), max(0, y - 1),
             w + 8, h + 2, scale=4)
        log(f"  {state}: {prefix}-tray-{state.replace(' ', '-')}.png")

    tray_shot("idle")
    program.type_form(TEST_ACCOUNT)
    deliver(1)
    program.keys("Return")
    for state in ("checking", "new mail", "no new mail"):
        if state == "no new mail":
            # New mail stays until seen: a click on the icon sees it.
            tray.click(icon, 1, 1)
            wait_for("the icon to go idle after a click", lambda: tray.state(icon) == "idle", 5)
        tray.watch(icon, {state}, ctx.period * 2 + 10)
        tray_shot(state)
    program.kill()


@scenario("german-form-screenshot")
def german_form_screenshot(ctx):
    """The form alone, for a program started in a German session."""
    args, program = ctx.args, ctx.program
    os.makedirs(args.out, exist_ok=True)
    program.start()
    program.wait_fields(DEFAULTS, "the defaults")
    path = os.path.join(args.out, f"{args.build}-form-de.png")
    grab(path, *geometry_of(program.window))
    log(f"  the German form: {path}")
    program.kill()
