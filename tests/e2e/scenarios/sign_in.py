"""sign-in: a Microsoft account signed in from the form and checked with it, through
the program's own provider endpoints: the test's hosts file sends
outlook.office365.com and login.microsoftonline.com to this loopback, where the
stand-in provider (443) and a TLS relay to the Dovecot mailbox (995) show the
provider's certificate for both names, by an authority that only the test's world
trusts (with-trusted-root.sh); a link with a default route makes the machine
online. The store holds the user's own client id for Microsoft, written before the
start as a user who registered one would; the desktop's browser is the stand-in
browser (the default handler of https links, and $BROWSER).

Typed: the server outlook.office365.com, the mailbox's user name, no password. The
"Sign in…" button shows (it is hidden for the default server); a click on it
signs in, the browser following the provider's page to the program's loopback;
the form says signed in ("Sign out", "Signed in with Microsoft.") and the store
holds the sign-in. The provider's access tokens live TOKEN_LIFETIME_S: Hide and
Check checks with XOAUTH2 (Dovecot's log) and the sign-in's own access token; a
check in a token's first half asks the provider nothing, a later one refreshes
first; no window comes up meanwhile.
Every refresh token revoked at the provider: the next check that needs one shows
one box "Sign in again"; after it is closed the checks show none, and neither
connect nor ask the provider. The form shown again still offers "Sign out"; it
forgets the sign-in, in the form and in the store. No token of the sign-in is
readable in a file of the user written during the run (the HOME and XDG folders;
under Wine the prefix and its live registry) nor in what the program wrote."""

import os
import re
import shutil
import tempfile
import time

from harness import (DEFAULTS, USER, check, connections, deliver, exit_from_tray, log,
                     read_store, run, scenario, wait_for, watch_check)
from scenarios.offline import link_up

SERVER = "outlook.office365.com"
PROVIDER = "Microsoft"
CLIENT_ID_ENTRY = "MOBRIK_MICROSOFT_CLIENT_ID"
SIGNED_IN_NOTE = "Signed in with Microsoft."
# Checks every 5 s (the test minute) against tokens refreshed after half of this:
# one check within a token's first half, the next past it.
TOKEN_LIFETIME_S = 14
BOX_TITLE = r"^'Mobrik\?' "
BROWSER_ENTRY = "mobrik-e2e-browser.desktop"


# --- the world around the program --------------------------------------------

def store_client_id(ctx, client_id):
    """The user's client id for Microsoft, in the store's section "Account"."""
    if ctx.args.build == "linux":
        folder = os.path.join(ctx.env["XDG_CONFIG_HOME"], "Halvenox")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        path = os.path.join(folder, "mobrik.ini")
        with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as f:
            f.write(f"[Account]\n{CLIENT_ID_ENTRY}={client_id}\n")
    else:
        run("wine", "reg", "add", r"HKCU\Software\Halvenox\mobrik\Account", "/v", CLIENT_ID_ENTRY,
            "/t", "REG_SZ", "/d", client_id, "/f", env=ctx.env)


def install_browser(ctx, folder):
    """The stand-in browser as the desktop's browser: the default handler of http and
    https links in the user's XDG folders (GIO and xdg-open read it; under Wine,
    winebrowser hands links to xdg-open), and $BROWSER, which xdg-open takes where
    no handler is set."""
    env = ctx.env
    command = os.environ["MOBRIK_OAUTH_BROWSER_COMMAND"]
    if ctx.args.build == "wine":
        # The Wine tests have no XDG folders of their own: the user's must not decide.
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME"):
            env[name] = os.path.join(folder, name.lower())
            os.makedirs(env[name])
    applications = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, BROWSER_ENTRY), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Mobrik E2E Browser\n"
                f"Exec={command} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "a") as f:
        f.write(f"[Default Applications]\nx-scheme-handler/http={BROWSER_ENTRY}\n"
                f"x-scheme-handler/https={BROWSER_ENTRY}\n")
    env["BROWSER"] = command


def provider_switch(name, text):
    """A switch of the stand-in provider (oauth-provider.py), written whole."""
    path = os.path.join(os.environ["MOBRIK_OAUTH_DIR"], name)
    with open(path + ".partial", "w") as f:
        f.write(text)
    os.rename(path + ".partial", path)


def provider_log():
    with open(os.environ["MOBRIK_OAUTH_LOG"], errors="replace") as f:
        return f.read().splitlines()


def token_requests():
    return [line for line in provider_log() if line.startswith("token ")]


def refreshes():
    """The refreshes that the provider granted."""
    granted = "token grant=refresh_token login="
    return [line for line in token_requests() if line.startswith(granted)]


def xoauth2_logins():
    """Dovecot's logins with an access token (its login process logs each)."""
    with open(os.environ["MOBRIK_DOVECOT_LOG"], errors="replace") as f:
        return sum(1 for line in f if "Login: " in line and "method=XOAUTH2," in line)


def browser_visits():
    """What the stand-in browser brought back from each page it was handed."""
    inbox = os.environ["MOBRIK_OAUTH_BROWSER_INBOX"]
    visits = []
    for name in sorted(os.listdir(inbox)):
        if name.endswith(".done"):
            with open(os.path.join(inbox, name), errors="replace") as f:
                visits.append(f.read())
    return visits


def boxes():
    out = run("xdotool", "search", "--onlyvisible", "--name", BOX_TITLE, check_status=False)
    return out.split()


# --- the form -----------------------------------------------------------------

def sign_in_button(form):
    """The sign-in button when it shows: its text as the user reads it (no access
    key mark; Windows' code page has the ellipsis as byte 0x85)."""
    button = form.get("sign_in")
    if not button or not button.get("visible"):
        return None
    return dict(button, text=button["text"].replace("&", "").replace("\x85", "…"))


def button_says(text):
    def holds(form):
        button = sign_in_button(form)
        return button is not None and button["text"] == text
    return holds


def notes_signed_in(form):
    return any(text.startswith(SIGNED_IN_NOTE) for text in form.get("texts", []))


def click_sign_in(program):
    program.focus_on("sign_in", presses=14)
    program.keys("space")


# --- no secret readable --------------------------------------------------------

def secrets_issued():
    """Every token the provider handed out in this run."""
    path = os.path.join(os.environ["MOBRIK_OAUTH_DIR"], "issued")
    with open(path) as f:
        return [line.strip() for line in f if line.strip()]


def needles(secret):
    """The forms a secret would take in a file: as text, as UTF-16 (Qt's and
    Windows' strings), as hex (a registry export's binary value, a dump). Each
    from a part of the secret alone, so that a cut copy is found too; a JWT's end,
    its signature, since its start is the same for every token."""
    forms = []
    for part in {secret[:24], secret[-24:]}:
        raw = part.encode()
        forms += [raw, part.encode("utf-16-le"), raw[:16].hex().encode(),
                  raw[:16].hex().upper().encode(), ",".join(f"{b:02x}" for b in raw[:16]).encode()]
    return forms


def readable_forms(path, data):
    """The file's bytes, and what a reader makes of a registry file (UTF-16 in an
    export; long binary values continued on the next line)."""
    forms = [data]
    if path.endswith(".reg"):
        text = data.decode("utf-16") if data.startswith(b"\xff\xfe") else data.decode(
            "utf-8", "replace")
        forms.append(re.sub(r"\\\r?\n\s*", "", text).encode())
    return forms


def check_no_secret(ctx, folder, since, when):
    """No token of the sign-in in a file written since the time `since` (a file of
    before cannot hold this run's tokens): under the user's folders, the Wine
    prefix and its live registry (exported into folder), the program's output."""
    secrets = secrets_issued()
    check(len(secrets) >= 4, f"the provider issued {len(secrets)} tokens, too few to look for")
    pattern = re.compile(b"|".join(re.escape(n) for s in secrets for n in needles(s)))
    if ctx.args.build == "linux":
        roots = [os.environ["MOBRIK_KEYRING_ROOT"]]
    else:
        roots = [ctx.env["WINEPREFIX"]]
        for key in ("HKCU", "HKLM"):
            run("wine", "reg", "export", key, os.path.join(folder, f"registry-{key}.reg"), "/y",
                env=ctx.env)
    roots.append(folder)
    looked = 0
    for root in roots:
        for directory, _, files in os.walk(root):
            for name in files:
                path = os.path.join(directory, name)
                try:
                    if not os.path.isfile(path) or os.path.islink(path) or \
                            os.path.getmtime(path) < since:
                        continue
                    with open(path, "rb") as f:
                        data = f.read()
                except OSError:
                    continue  # gone meanwhile (a lock file, a temporary one)
                looked += 1
                for form in readable_forms(path, data):
                    found = pattern.search(form)
                    check(found is None, f"{when}: a token of the sign-in is readable in {path} "
                          f"(at {found.start() if found else 0})")
    log(f"  {when}: none of the {len(secrets)} tokens in the {looked} files written during "
        "the run, the program's output among them")


# --- the scenario ----------------------------------------------------------------

@scenario("sign-in")
def sign_in(ctx):
    started = time.time() - 1
    folder = tempfile.mkdtemp(prefix="e2e-sign-in.")
    try:
        run_sign_in(ctx, folder, started)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_sign_in(ctx, folder, started):
    args, env, program, tray = ctx.args, ctx.env, ctx.program, ctx.tray
    clients = os.environ["MOBRIK_OAUTH_CLIENTS"].split()
    check(len(clients) == 1 and ":" not in clients[0],
          f"the stand-in should know one public client (no secret), not {clients}")
    store_client_id(ctx, clients[0])
    install_browser(ctx, folder)
    provider_switch("lifetime", str(TOKEN_LIFETIME_S))
    # A network with a default route, as a user's: the server is no local one, and
    # the program checks it only while it is online.
    link_up()

    program.start(output=os.path.join(folder, "program.log"))
    program.wait_fields(DEFAULTS, "the defaults")
    check(not sign_in_button(program.form()),
          f"the sign-in button shows for {DEFAULTS['server']}: {program.form().get('sign_in')}")
    icon = tray.icon()
    program.type_form({"minutes": "1", "server": SERVER, "user": USER, "password": ""})
    form = program.wait_form("the sign-in button", button_says("Sign in…"))
    check(sign_in_button(form)["enabled"],
          f"the sign-in button is disabled although the store holds a client id: {form}")
    log(f"  typed {SERVER} and {USER}, no password: the button \"Sign in…\" shows "
        "(hidden for the default server)")

    click_sign_in(program)
    clicked = time.monotonic()
    form = program.wait_form(
        "the form to say signed in",
        lambda f: button_says("Sign out")(f) and notes_signed_in(f), 30)
    log(f"  the click signed in: \"Sign out\" and {SIGNED_IN_NOTE!r} "
        f"{time.monotonic() - clicked:.1f} s later")
    visits = browser_visits()
    check(len(visits) == 1 and visits[0].startswith("program 200 "),
          f"the browser's one visit should end at the program's page: {visits}")
    lines = provider_log()
    check(f"authorize login={USER} problems=none provider=microsoft" in lines,
          f"no sign-in at Microsoft's endpoint with the user as the hint: {lines}")
    check(any(line.startswith(f"token grant=authorization_code login={USER} ") for line in lines),
          f"the code was not redeemed: {lines}")
    stored = read_store(args, env)
    check(stored.get("SignInProvider") == ("text", PROVIDER) and
          stored.get("SignInAccount") == ("text", USER) and
          stored.get("SignInToken", ("", ""))[0] == "binary",
          f"the store does not hold the sign-in: {sign_in_entries(stored)}")
    log("  the browser came back to the program's page; the store holds the sign-in, its "
        "token a protected block")

    # Hide and Check from a field: the focus is on the sign-in button, which Enter presses.
    deliver(1)
    program.focus_on("minutes", presses=14)
    before, logins, granted = connections(), xoauth2_logins(), len(refreshes())
    program.keys("Return")
    hidden_at = time.monotonic()
    wait_for("the window to hide", lambda: not program.visible(), 10)
    watch_check(ctx, icon, hidden_at, "Hide and Check", "new mail", "the first check",
                before=before)
    wait_for("Dovecot's login with the access token", lambda: xoauth2_logins() > logins, 10)
    check(len(refreshes()) == granted,
          f"the first check refreshed the sign-in's fresh token: {refreshes()[granted:]}")
    log("  Hide and Check: the check signed in to the mailbox with XOAUTH2, with the sign-in's "
        "own access token, and found the mail")

    watch_refreshes(ctx)
    check_no_secret(ctx, folder, started, "signed in")

    told_once(ctx)

    tray.click(icon, 1, 2)
    wait_for("the window to come back", program.visible, 10)
    program.activate()
    program.wait_form("the form to offer Sign out", button_says("Sign out"))
    click_sign_in(program)
    form = program.wait_form(
        "the form to say signed out",
        lambda f: button_says("Sign in…")(f) and not notes_signed_in(f), 10)
    stored = wait_for("the store to forget the sign-in",
                      lambda: signed_out(read_store(args, env)), 10)[0]
    log(f"  shown again, Sign out forgot the sign-in: the button \"Sign in…\"; the store "
        f"{sign_in_entries(stored)}")
    exit_from_tray(ctx, icon)
    check_no_secret(ctx, folder, started, "after Exit")


def sign_in_entries(stored):
    return {name: value for name, value in stored.items() if name.startswith("SignIn")}


def signed_out(stored):
    """[the store] once it holds no sign-in: its entries gone, or emptied (the ini's
    empty block is "@ByteArray()")."""
    empty = all(stored.get(name, ("", ""))[1] in ("", "@ByteArray()")
                for name in ("SignInProvider", "SignInAccount", "SignInToken"))
    return [stored] if empty else None


def watch_refreshes(ctx):
    """The checks after the first, each told by its connection, and whether the
    provider granted a refresh before it: one without a refresh (its token still in
    its first half) and a later one with a refresh, every one of them a login with
    the access token, and no window meanwhile."""
    period = ctx.period
    deadline = time.monotonic() + 6 * period + 15
    first = connections()
    last_connections, last_refreshes = first, len(refreshes())
    logins = xoauth2_logins()
    refreshed = []  # per check after the first: whether a refresh came before it
    while True:
        check(not boxes(), f"a box came up during the checks: {boxes()}")
        check(not ctx.program.visible(), "the window came up during the checks")
        now_connections, now_refreshes = connections(), len(refreshes())
        # A refresh comes before its check's connection: counted with that one.
        if now_connections > last_connections:
            refreshed += [now_refreshes > last_refreshes] + [False] * (
                now_connections - last_connections - 1)
            last_connections, last_refreshes = now_connections, now_refreshes
        if False in refreshed and True in refreshed[refreshed.index(False) + 1:]:
            break
        check(time.monotonic() < deadline,
              f"no check without a refresh followed by one with a refresh: {refreshed}")
        time.sleep(0.05)
    checks = last_connections - first
    wait_for(f"Dovecot's {checks} logins with access tokens",
             lambda: xoauth2_logins() - logins >= checks, 10)
    log(f"  {checks} more checks, refreshed before each: {refreshed}; each logged in with "
        "XOAUTH2, no window came up")


def told_once(ctx):
    """Every refresh token revoked: the next check that needs one shows one box
    "Sign in again"; closed, the checks after it show none, and neither connect nor
    ask the provider."""
    program, period = ctx.program, ctx.period
    requests = len(token_requests())
    provider_switch("revoke-all", "")
    box = wait_for("the box of the refused sign-in", lambda: boxes(), 2 * TOKEN_LIFETIME_S + 15)
    check(len(boxes()) == 1, f"more than one box: {boxes()}")
    title = run("xdotool", "getwindowname", box[0]).strip()

    def read_box():
        form = program.form(title)
        return form if form.get("window") and form.get("texts") else None

    box_form = wait_for(f"the texts of the box {title!r}", read_box, 10)
    check(any("Sign in again" in text for text in box_form.get("texts", [])),
          f"the box {title!r} does not say \"Sign in again\": {box_form.get('texts')}")
    refused = token_requests()[requests:]
    check(refused and refused[-1] == "token grant=refresh_token refused",
          f"the box came without a refused refresh: {refused}")
    log(f"  every refresh token revoked: the next refresh was refused, one box {title!r} "
        f"says {box_form.get('texts')}")

    program.activate(box[0], title)
    program.keys("Return")
    wait_for("the box to close", lambda: not boxes(), 10)
    closed, connected, asked = time.monotonic(), connections(), len(token_requests())
    logins = xoauth2_logins()
    while time.monotonic() < closed + 2 * period + 1:
        check(not boxes(), f"a box came again {time.monotonic() - closed:.1f} s after the first "
              "closed: the refusal is told once")
        time.sleep(0.05)
    check(connections() == connected and xoauth2_logins() == logins,
          f"{connections() - connected} connections to the mailbox after the refusal")
    check(len(token_requests()) == asked,
          f"the provider was asked again after the refusal: {token_requests()[asked:]}")
    log(f"  closed, no box for {2 * period + 1:.0f} s, no connection, nothing asked of the "
        "provider: the checks wait for a new sign-in")
