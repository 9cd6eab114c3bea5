"""The settings store looked at directly: the Linux build's file and keyring item,
the Windows build's registry key; and the cache of what the last check saw."""

import glob
import os
import re
import shutil

from basics import check, log, run
from mail_server import PASSWORD


def read_store(args, env):
    """The five values as the store holds them: {name: (type, text)}."""
    if args.build == "linux":
        path = os.path.join(env["XDG_CONFIG_HOME"], "Halvenox", "mobrik.ini")
        if not os.path.exists(path):
            return {}
        values = {}
        with open(path, "rb") as f:
            section = None
            for raw in f.read().decode("utf-8", "replace").splitlines():
                line = raw.strip()
                if line.startswith("["):
                    section = line[1:-1]
                elif "=" in line and section == "Account":
                    name, value = line.split("=", 1)
                    if len(value) >= 2 and value[0] == value[-1] == '"':
                        value = value[1:-1]
                    kind = "binary" if value.startswith("@ByteArray(") else "text"
                    values[name] = (kind, value)
        return values
    out = run("wine", "reg", "query", r"HKCU\Software\Halvenox\mobrik\Account", env=env,
              check_status=False)
    values = {}
    for line in out.splitlines():
        parts = re.split(r"\s{4}", line.strip())
        if len(parts) == 3:
            name, kind, value = parts
            values[name] = ({"REG_SZ": "text", "REG_BINARY": "binary",
                             "REG_DWORD": "number"}.get(kind, kind), value)
        elif len(parts) == 2 and parts[1] == "REG_BINARY":
            values[parts[0]] = ("binary", "")
    return values


def store_bytes(args, env):
    if args.build == "linux":
        path = os.path.join(env["XDG_CONFIG_HOME"], "Halvenox", "mobrik.ini")
        return open(path, "rb").read() if os.path.exists(path) else b""
    return run("wine", "reg", "query", r"HKCU\Software\Halvenox\mobrik\Account", env=env,
               check_status=False).encode()


def check_saved(args, env, server, user, minutes, sound):
    values = read_store(args, env)
    log(f"  store: {sorted(values)}")
    number = (lambda n: f"0x{n:x}") if args.build == "wine" else str
    check(values.get("Url") == ("text", server), f"Url is {values.get('Url')}")
    check(values.get("Username") == ("text", user), f"Username is {values.get('Username')}")
    kind = "number" if args.build == "wine" else "text"
    check(values.get("CheckTime") == (kind, number(minutes)), f"CheckTime is {values.get('CheckTime')}")
    check(values.get("PlaySound") == (kind, number(sound)), f"PlaySound is {values.get('PlaySound')}")
    password = values.get("Password")
    check(password and password[0] == "binary" and len(password[1]) > 20,
          f"Password is not a protected binary value: {password}")
    raw = store_bytes(args, env)
    for form in (PASSWORD.encode(), PASSWORD.encode().hex().upper().encode(),
                 PASSWORD.encode().hex().encode()):
        check(form not in raw, "the password is readable in the store")
    if args.build == "linux":
        out = run("secret-tool", "search", "--all", "application", "Mobrik", env=env,
                  check_status=False)
        check("Mobrik password key" in out, f"no keyring item for the password's key: {out!r}")
        log("  keyring: the item 'Mobrik password key' holds the password's key")


def clear_store(args, env):
    if args.build == "linux":
        shutil.rmtree(os.path.join(env["XDG_CONFIG_HOME"], "Halvenox"), ignore_errors=True)
    else:
        run("wine", "reg", "delete", r"HKCU\Software\Halvenox", "/f", env=env, check_status=False)
    clear_cache(args, env)


def clear_cache(args, env):
    """What an earlier run's checks saw: the Wine prefix is shared by the scenarios."""
    if args.build == "linux":
        if env.get("XDG_CACHE_HOME"):
            shutil.rmtree(os.path.join(env["XDG_CACHE_HOME"], "Halvenox"), ignore_errors=True)
        return
    for local in glob.glob(os.path.join(env.get("WINEPREFIX", "/nonexistent"), "drive_c", "users", "*", "AppData",
                                        "Local", "Halvenox")):
        shutil.rmtree(local, ignore_errors=True)
