#!/usr/bin/env python3
"""The Layout checker on small trees of its own: what it allows, what it reports
(file, line, the row's rule) and the tables it refuses to read."""

import os
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layout  # noqa: E402

TABLE = """\
# A project

## Layout

Text before the table.

| Folder | What it holds | May include |
|---|---|---|
| `app/` | the program | `core/`, `res/` (its ids) |
| `res/` | resources | `core/Resource.h`, `<winresrc.h>` |
| `core/` | the framework's platform-free share | `core/` |
| `core/linux/`, `core/win32/` | backends | `core/`, the platform's headers |
| `tests/` | tests | anything above, `tools/lib.sh`, the platform's headers, GoogleTest |
| `tools/` | scripts | `core/` |
| `cmake/` | toolchain | — |

## Next
"""

# Every kind of include the table above allows.
ALLOWED = {
    "app/Main.cpp": """\
        #include "app/Main.h"
        #include "core/Wnd.h"
        #include "res/Resource.h"
        #include "Main.moc"
        #include <vector>
        #include <string.h>
        """,
    "res/Dialogs.cpp": '#include "core/Resource.h"\n#include "res/Resource.h"\n',
    "res/app.rc.in": "#include <winresrc.h>\n",
    "core/linux/Wnd.cpp": '#include "core/Wnd.h"\n#include "core/linux/Qt.h"\n#include <QWidget>\n',
    "core/win32/Wnd.cpp": "#include <windows.h>\n",
    "tests/fakes/FakeWnd.cpp": """\
        #include "core/linux/Qt.h"
        #include "tests/fakes/FakeWnd.h"
        #include "../fakes/Other.h"
        #include <gtest/gtest.h>
        #include <openssl/ssl.h>
        """,
    "tests/fixtures/with-x.sh": """\
        #!/usr/bin/env bash
        # . "$(dirname "$0")/not/read/in/a/comment.sh"
        . "$(dirname "$0")/../../tools/lib.sh"
        here=$(cd "$(dirname "$0")" && pwd)
        . "$here/../../tools/lib.sh" "$1" "${2:-x}"
        """,
    "tools/run.sh": """\
        #!/bin/sh
        root=$(cd "$(dirname "$0")/.." && pwd)
        cd "$root"
        . tools/lib.sh
        [ -n "$x" ] && . "$root/tools/other.sh"
        """,
    "tools/other.sh": "",
    "tests/lib.sh": "",
    "tests/fixtures/lib.sh": "",
    "tools/lib.sh": "fixture() { :; }\n",
    "tools/Demo.cpp": '#include "core/App.h"\n',
}

# Each planted include, and the start of what the checker must say about it.
PLANTED = [
    ("app/Bad.cpp", '#include "tests/fakes/FakeWnd.h"\n',
     'app/Bad.cpp:1: #include "tests/fakes/FakeWnd.h": app/ may include `core/`, `res/` '
     "(its ids) (README.md:9)"),
    ("app/Bad.cpp", "#include <string>\n\n#include <windows.h>\n",
     "app/Bad.cpp:3: #include <windows.h>: app/ may include"),
    ("app/Bad.cpp", "#include <QWidget>\n", "app/Bad.cpp:1: #include <QWidget>: app/ may"),
    ("app/Bad.cpp", '#include "core/linux/Qt.h"\n',
     'app/Bad.cpp:1: #include "core/linux/Qt.h": app/ may include'),
    ("app/Bad.cpp", '#include "../tests/T.h"\n', 'app/Bad.cpp:1: #include "../tests/T.h": app/'),
    ("app/Bad.cpp", '#include "../../outside.h"\n',
     'app/Bad.cpp:1: #include "../../outside.h": it lies beyond the tree'),
    ("app/Bad.cpp", "#include <gtest/gtest.h>\n", "app/Bad.cpp:1: #include <gtest/gtest.h>: app/"),
    ("app/Bad.cpp", "#include HEADER_OF(Wnd)\n",
     "app/Bad.cpp:1: #include HEADER_OF(Wnd): it names no file"),
    ("app/Bad.cpp", '#include "docs/Notes.h"\n',
     'app/Bad.cpp:1: #include "docs/Notes.h": it lies in no folder of the Layout table'),
    ("res/Bad.cpp", '#include "core/Wnd.h"\n', 'res/Bad.cpp:1: #include "core/Wnd.h": res/ may'),
    ("core/Bad.h", '#include "core/linux/Qt.h"\n',
     'core/Bad.h:1: #include "core/linux/Qt.h": core/ may include `core/` (README.md:11)'),
    ("core/Bad.h", "#include <unistd.h>\n", "core/Bad.h:1: #include <unistd.h>: core/ may"),
    ("core/win32/Bad.cpp", '#include "core/linux/Qt.h"\n',
     'core/win32/Bad.cpp:1: #include "core/linux/Qt.h": core/win32/ may include `core/`, '
     "the platform's headers (README.md:12)"),
    ("tools/Bad.cpp", '#include "app/Main.h"\n', 'tools/Bad.cpp:1: #include "app/Main.h": tools/'),
    ("cmake/bad.sh", '. "$(dirname "$0")/../tools/lib.sh"\n',
     'cmake/bad.sh:1: . "$(dirname "$0")/../tools/lib.sh" (tools/lib.sh): cmake/ may include —'),
    ("tools/bad.sh", '#!/bin/bash\n. "$(dirname "$0")/../tests/fixtures/lib.sh"\n',
     'tools/bad.sh:2: . "$(dirname "$0")/../tests/fixtures/lib.sh" (tests/fixtures/lib.sh): '
     "tools/ may include `core/` (README.md:14)"),
    ("tests/fixtures/bad.sh", '. "$(dirname "$0")/../../tools/run.sh"\n',
     "tests/fixtures/bad.sh:1: . \"$(dirname \"$0\")/../../tools/run.sh\" (tools/run.sh): tests/"),
    ("tools/bad.sh", 'x=1; . tests/fixtures/lib.sh\n',
     "tools/bad.sh:1: . tests/fixtures/lib.sh: a relative path, and no cd to a known folder"),
    ("tools/bad.sh", 'cd "$(dirname "$0")/.."\nif true; then . tests/lib.sh; fi\n',
     "tools/bad.sh:2: . tests/lib.sh (tests/lib.sh): tools/ may include"),
    ("tools/bad.sh", 'prefix=$1\nsource "$prefix/lib.sh"\n',
     'tools/bad.sh:2: source "$prefix/lib.sh": $prefix is not set from a known folder before it'),
    ("tools/bad.sh", '. "$(dirname "$0")/../../lib.sh"\n',
     'tools/bad.sh:1: . "$(dirname "$0")/../../lib.sh": it lies beyond the tree'),
    ("tests/fixtures/bad.sh", '. "$(dirname "$0")/gone.sh"\n',
     'tests/fixtures/bad.sh:1: . "$(dirname "$0")/gone.sh": tests/fixtures/gone.sh is no file of'),
    ("tools/bad.sh", ". /etc/os-release\n",
     "tools/bad.sh:1: . /etc/os-release: tools/ may include `core/`"),
    ("stray.sh", '. "$(dirname "$0")/tools/lib.sh"\n',
     "stray.sh:1: the file lies in no folder of the Layout table"),
    (".ci/run", '#!/usr/bin/env bash\n. "$(dirname "$0")/../tools/lib.sh"\n',
     ".ci/run:2: the file lies in no folder of the Layout table"),
]


def make_tree(root, readme, files):
    with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as file:
        file.write(readme)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as file:
            file.write(textwrap.dedent(text))


class LayoutCheckTest(unittest.TestCase):
    def check(self, files, readme=TABLE):
        with tempfile.TemporaryDirectory() as root:
            # build/ (the build trees) and Git's folder are not the tree's own
            others = {"build/app/Gen.cpp": "#include <windows.h>\n",
                      ".git/hooks/pre-commit.sh": ". /etc/profile\n"}
            make_tree(root, readme, {**files, **others})
            return check_layout.check(root)

    def test_every_allowed_kind_passes(self):
        problems, includes, sources = self.check(ALLOWED)
        self.assertEqual(problems, [])
        self.assertEqual((includes, sources), (19, 4))

    def test_each_planted_include_is_reported_with_its_line_and_rule(self):
        for path, text, expected in PLANTED:
            with self.subTest(path=path, text=text):
                problems, _, _ = self.check({**ALLOWED, path: text})
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(expected), problems[0])

    def test_the_rules_come_from_the_table(self):
        # the same tree, once the table lets app/ include tests/
        files = {**ALLOWED, "app/Bad.cpp": '#include "tests/fakes/FakeWnd.h"\n'}
        widened = TABLE.replace("| `core/`, `res/` (its ids) |", "| `core/`, `res/`, `tests/` |")
        self.assertEqual(self.check(files, widened)[0], [])
        self.assertEqual(len(self.check(files)[0]), 1)

    def test_a_table_it_cannot_read_fails(self):
        cases = [
            (TABLE.replace("`core/`, `res/` (its ids)", "`core/` and the rest"),
             "README.md:9: cannot read '`core/` and the rest'"),
            (TABLE.replace("| `tools/` |", "| tools |"), "README.md:14: the Folder cell"),
            (TABLE.replace("| `cmake/` | toolchain | — |", "| `cmake/` | — |"),
             "README.md:15: 2 cells"),
            (TABLE.replace("## Layout", "## Files"), "README.md has no '## Layout' section"),
            (TABLE.replace("May include", "Uses"), "README.md:7: the Layout table has no"),
        ]
        for readme, expected in cases:
            with self.subTest(expected=expected):
                with self.assertRaises(check_layout.TableError) as raised:
                    self.check(ALLOWED, readme)
                self.assertTrue(str(raised.exception).startswith(expected), raised.exception)


if __name__ == "__main__":
    unittest.main()
