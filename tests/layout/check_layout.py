#!/usr/bin/env python3
"""check_layout.py ROOT: every #include of the tree's C++ files and resource scripts,
and every `.`/`source` of its shell scripts, against the "May include" column of
README.md's Layout table, read from the README itself. Prints one line per include
the table does not allow (FILE:LINE, what it includes, the rule) and exits 1; 0
when the table allows them all."""

import os
import posixpath
import re
import shlex
import sys

CXX_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".rc", ".rc.in")

# Allowed everywhere: the C++ standard library and the C one beneath it.
STANDARD_HEADERS = set(
    """algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat
    charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts
    condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib
    cstring ctime cuchar cwchar cwctype deque exception execution expected filesystem
    format forward_list fstream functional future initializer_list iomanip ios iosfwd
    iostream istream iterator latch limits list locale map memory memory_resource mutex
    new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
    semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
    streambuf string string_view syncstream system_error thread tuple type_traits
    typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
    assert.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h
    setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h stddef.h stdint.h stdio.h
    stdlib.h stdnoreturn.h string.h tgmath.h threads.h time.h uchar.h wchar.h
    wctype.h""".split()
)
GOOGLETEST_PREFIXES = ("gtest/", "gmock/")

# The column's words besides `folder/`, `folder/File.h` and `<header>`.
PLATFORM = "the platform's headers"
GOOGLETEST = "GoogleTest"
ABOVE = "anything above"
NOTHING = ("—", "-")


class TableError(Exception):
    pass


class Row:
    def __init__(self, folders, cell, line):
        self.folders = folders  # "app/", "framework/linux/" ...
        self.cell = cell  # the column as written, for the messages
        self.line = line
        self.folders_allowed = set()
        self.files_allowed = set()  # tree paths, and "<header>" for one in angle brackets
        self.platform = False
        self.googletest = False

    def rule(self, own):
        return f"{own} may include {self.cell} (README.md:{self.line})"


def _cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def _without_parentheses(text):
    depth, kept = 0, []
    for char in text:
        if char == "(":
            depth += 1
        elif char == ")":
            depth = max(depth - 1, 0)
        elif depth == 0:
            kept.append(char)
    return "".join(kept)


def read_rules(readme_text):
    """The Layout table's rows, top to bottom."""
    lines = readme_text.splitlines()
    starts = [i for i, line in enumerate(lines) if line.strip() == "## Layout"]
    if not starts:
        raise TableError("README.md has no '## Layout' section")
    header, rows = None, []
    for index in range(starts[0] + 1, len(lines)):
        line, number = lines[index], index + 1
        if line.startswith("## "):
            break
        if not line.lstrip().startswith("|"):
            if header is not None:
                break
            continue
        cells = _cells(line)
        if header is None:
            if "Folder" not in cells or "May include" not in cells:
                raise TableError(f"README.md:{number}: the Layout table has no 'Folder' "
                                 "and 'May include' columns")
            header = cells
            continue
        if all(set(cell) <= set("-: ") for cell in cells):
            continue
        if len(cells) != len(header):
            raise TableError(f"README.md:{number}: {len(cells)} cells, the header "
                             f"{len(header)}")
        folders = re.findall(r"`([^`]*)`", cells[header.index("Folder")])
        if not folders or any(not folder.endswith("/") for folder in folders):
            raise TableError(f"README.md:{number}: the Folder cell names no `folder/`")
        row = Row(folders, cells[header.index("May include")], number)
        for item in _without_parentheses(row.cell).split(","):
            item = item.strip()
            token = re.fullmatch(r"`([^`]+)`", item)
            if token and token.group(1).endswith("/"):
                row.folders_allowed.add(token.group(1))
            elif token:
                row.files_allowed.add(token.group(1))
            elif item == PLATFORM:
                row.platform = True
            elif item == GOOGLETEST:
                row.googletest = True
            elif item == ABOVE:
                for above in rows:
                    row.folders_allowed.update(above.folders)
            elif item not in NOTHING:
                raise TableError(f"README.md:{number}: cannot read '{item}' in the May "
                                 "include column")
        rows.append(row)
    if not rows:
        raise TableError("README.md's Layout section holds no table")
    return rows


class Layout:
    def __init__(self, rows):
        self.rows = rows
        self.top_folders = {folder.split("/")[0] for row in rows for folder in row.folders}

    def folder_of(self, path):
        """(folder, row) of the table that holds a tree path: the longest folder that
        is a prefix of it, so that a subfolder with a row of its own is apart."""
        best = None
        for row in self.rows:
            for folder in row.folders:
                if path.startswith(folder) and (best is None or len(folder) > len(best[0])):
                    best = (folder, row)
        return best

    def why_not(self, own, row, target):
        """None when the row of folder OWN allows a tree path or <header>; else why not."""
        if target.startswith("<"):
            name = target[1:-1]
            if name in STANDARD_HEADERS or target in row.files_allowed:
                return None
            if name.startswith(GOOGLETEST_PREFIXES):
                return None if row.googletest else row.rule(own)
            return None if row.platform else row.rule(own)
        held = self.folder_of(target)
        if held is None:
            return f"it lies in no folder of the Layout table; {row.rule(own)}"
        if held[0] == own or held[0] in row.folders_allowed or target in row.files_allowed:
            return None
        return row.rule(own)


INCLUDE = re.compile(r'^\s*#\s*include\b\s*(?:"([^"]+)"|<([^>]+)>|(.*))')


def cxx_includes(path, text, layout):
    """(line, as written, tree path or <header>, or None with a reason)"""
    here = posixpath.dirname(path)
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        quoted, angled, other = match.groups()
        if quoted is None and angled is None:
            yield number, f"#include {other.strip()}", None, "it names no file"
            continue
        name = quoted if quoted is not None else angled
        written = f'#include "{name}"' if quoted is not None else f"#include <{name}>"
        if angled is not None and name.split("/")[0] not in layout.top_folders:
            yield number, written, f"<{name}>", None
            continue
        # A bare name is beside the file (Qt's moc output too); a path is from the root,
        # the one include folder, unless it is relative.
        if "/" not in name or name.startswith(("./", "../")):
            target = posixpath.normpath(posixpath.join(here, name))
        else:
            target = posixpath.normpath(name)
        if target.startswith("../"):
            yield number, written, None, "it lies beyond the tree"
        else:
            yield number, written, target, None


# Shell scripts: the Layout test follows what they source as far as the script itself
# says: $(dirname "$0") (or of BASH_SOURCE), variables set from it, $(cd X && pwd),
# and a cd to a folder so found before a relative path.
SOURCE = re.compile(r"(?:^|;|&&|\|\||\bthen\b|\bdo\b|\belse\b|\{)\s*(\.|source)\s+(.*)$")
ASSIGN = re.compile(r"^\s*(?:export\s+|local\s+|readonly\s+)?([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
CD = re.compile(r"^\s*cd\s+(.+?)\s*$")
SCRIPT_DIR = re.compile(
    r'\$\(\s*dirname\s+"?(?:\$0|\$\{0\}|\$\{BASH_SOURCE\[0\]\}|\$BASH_SOURCE)"?\s*\)')
VARIABLE = re.compile(r"\$\{([A-Za-z_][A-Za-z0-9_]*)\}|\$([A-Za-z_][A-Za-z0-9_]*)")
CD_PWD = re.compile(r'\$\(\s*cd\s+("[^"$`]*"|[^\s"$`]+)\s*&&\s*pwd\s*\)')


class Unresolved(Exception):
    pass


def _first_word(text):
    try:
        lexer = shlex.shlex(text, posix=True, punctuation_chars=True)
        lexer.whitespace_split = True
        words = list(lexer)
    except ValueError:
        raise Unresolved(f"cannot read '{text.strip()}'") from None
    if not words:
        raise Unresolved("it names nothing")
    return words[0]


def _place(word, variables, cwd):
    """The place a word names: '//' and a tree path, or an absolute path beyond the
    tree. Raises Unresolved when the script does not say."""

    def variable(match):
        name = match.group(1) or match.group(2)
        if name not in variables:
            raise Unresolved(f"${name} is not set from a known folder before it")
        return variables[name]

    word = VARIABLE.sub(variable, word)
    if "$" in word or "`" in word or "//" in word[1:]:
        raise Unresolved(f"cannot tell what '{word}' names")
    if word.startswith("/"):
        return word
    if cwd is None:
        raise Unresolved("a relative path, and no cd to a known folder before it")
    return posixpath.join(cwd, word)


def _value(text, script_dir, variables, cwd):
    """The place an assignment's value or a cd's folder names."""
    text = SCRIPT_DIR.sub(lambda _: script_dir, text)
    text = VARIABLE.sub(lambda m: variables.get(m.group(1) or m.group(2), m.group(0)), text)
    text = CD_PWD.sub(lambda match: match.group(1).strip('"'), text)
    return _place(_first_word(text), variables, cwd)


def _sourced(text, script_dir, variables, cwd):
    """The place a `.` line's first word names (its arguments left aside)."""
    word = _first_word(SCRIPT_DIR.sub(lambda _: script_dir, text))
    return _place(word, variables, cwd)


def _tree_path(place):
    """A tree path for a place from _place, or None for one beyond the tree."""
    if not place.startswith("//"):
        return None
    normal = posixpath.normpath(place[2:])
    return None if normal == ".." or normal.startswith("../") else normal


def shell_sources(root, path, text):
    """(line, as written, tree path or <path beyond the tree>, or None with a reason)"""
    script_dir = "//" + (posixpath.dirname(path) or ".")
    variables, cwd = {}, None
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("#"):
            continue
        source = SOURCE.search(line)
        if source:
            written = f"{source.group(1)} {source.group(2).split(';')[0].strip()}"
            try:
                place = _sourced(source.group(2), script_dir, variables, cwd)
            except Unresolved as why:
                yield number, written, None, str(why)
                continue
            inside = _tree_path(place)
            if place.startswith("//") and inside is None:
                yield number, written, None, "it lies beyond the tree"
            elif inside is None:
                yield number, written, f"<{place}>", None
            elif not os.path.isfile(os.path.join(root, inside)):
                yield number, written, None, f"{inside} is no file of the tree"
            else:
                yield number, f"{written} ({inside})", inside, None
            continue
        assign = ASSIGN.match(line)
        if assign:
            try:
                variables[assign.group(1)] = _value(assign.group(2), script_dir, variables,
                                                    cwd)
            except Unresolved:
                variables.pop(assign.group(1), None)
        cd = CD.match(line)
        if cd:
            try:
                cwd = _value(cd.group(1), script_dir, variables, cwd)
            except Unresolved:
                cwd = None


def is_shell(path, full):
    if path.endswith(".sh"):
        return True
    if "." in posixpath.basename(path):
        return False
    try:
        with open(full, "rb") as file:
            first = file.readline(200)
    except OSError:
        return False
    return first.startswith(b"#!") and re.search(rb"\b(ba)?sh\b", first) is not None


def tree_files(root):
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        relative = "" if relative == "." else relative.replace(os.sep, "/") + "/"
        # build/ holds the build trees; the dot folders are Git's and editors', save .ci/
        subfolders[:] = sorted(
            name for name in subfolders
            if not (relative == "" and name == "build")
            and (not name.startswith(".") or name == ".ci"))
        for name in sorted(files):
            yield relative + name, os.path.join(folder, name)


def check(root):
    """(problems, number of includes read, number of sources read)"""
    with open(os.path.join(root, "README.md"), encoding="utf-8") as file:
        layout = Layout(read_rules(file.read()))
    problems, includes, sources = [], 0, 0
    for path, full in tree_files(root):
        shell = is_shell(path, full)
        if not shell and not path.endswith(CXX_SUFFIXES):
            continue
        with open(full, encoding="utf-8", errors="replace") as file:
            text = file.read()
        found = list(shell_sources(root, path, text) if shell else cxx_includes(path, text, layout))
        if shell:
            sources += len(found)
        else:
            includes += len(found)
        held = layout.folder_of(path)
        if found and held is None:
            problems.append(f"{path}:{found[0][0]}: the file lies in no folder of the Layout "
                            "table (README.md)")
            continue
        for number, written, target, reason in found:
            if target is None:
                problems.append(f"{path}:{number}: {written}: {reason}")
                continue
            why = layout.why_not(held[0], held[1], target)
            if why is not None:
                problems.append(f"{path}:{number}: {written}: {why}")
    return problems, includes, sources


def main(argv):
    if len(argv) != 2:
        print("usage: check_layout.py ROOT", file=sys.stderr)
        return 2
    try:
        problems, includes, sources = check(argv[1])
    except TableError as error:
        print(error)
        return 1
    for problem in problems:
        print(problem)
    print(f"{includes} includes and {sources} shell sources read; {len(problems)} that "
          "README.md's Layout table does not allow")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
