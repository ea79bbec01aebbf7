#!/usr/bin/env python3
"""Reports the shape of the program's folders: each folder's files, lines and
include depth (from include-depth.py), every file over 500 lines and every
function over 150 lines. Usage: house-report.py [ROOT]

Functions are found by matching braces in the source with its comments,
strings, character literals and preprocessor lines blanked out. A brace at
namespace or class scope opens a function's body when what stands before it
ends in a parameter list (with its qualifiers, a trailing return type or a
constructor's initializers); `namespace`, `class`, `struct` and `union`
scopes are looked into; anything else (an `enum`, or a brace after `=` or
after a name: an initializer) is data. A record table is such an initializer,
or one inside a function (a brace after `=`, `return` or `(`/`,` of a call
starting a line of its own, spanning more than one line): its lines are not
counted towards the function's, so a function holding a table is measured by
its code alone. A lambda given to a variable at namespace scope counts as a
function. Exits 1 when anything is over its limit."""
import importlib.util
import os
import re
import sys

FILE_LIMIT = 500
FUNCTION_LIMIT = 150

_spec = importlib.util.spec_from_file_location(
    "include_depth", os.path.join(os.path.dirname(os.path.abspath(__file__)), "include-depth.py"))
include_depth = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(include_depth)

RAW_STRING = re.compile(r'R"([^(\s]{0,16})\(')
SCOPE_HEAD = re.compile(r'^(?:template\s*<.*>\s*)?(?:(?:inline\s+)?namespace\b|(?:class|struct|union)\b)', re.S)
EXTERN_HEAD = re.compile(r'^extern\s*"\s*"$')
# What may follow a function's parameter list before its body.
LAMBDA = re.compile(r'=\s*\[[^\]]*\]\s*(?:\(\))?\s*(?:mutable\b|noexcept\b|->.*|\s)*$', re.S)
AFTER_PARAMETERS = re.compile(r'^(?:\s|const\b|volatile\b|noexcept\b|override\b|final\b|mutable\b|try\b|&|->.*)*$',
                              re.S)


def blank(text):
    """The text with comments, strings, character literals and preprocessor lines replaced by
    spaces (line breaks kept), so that braces and parentheses are the code's own."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # a preprocessor line, with its continuations
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        if c == "\n":
            out.append(c)
            line_start = True
            i += 1
            continue
        if c in " \t":
            out.append(c)
            i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        raw = RAW_STRING.match(text, i)
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            closing = ")" + raw.group(1) + '"'
            end = text.find(closing, raw.end())
            end = n if end < 0 else end + len(closing)
            out.append('"' + "".join("\n" if ch == "\n" else " " for ch in text[i + 1:end - 1]) + '"')
            i = end
            continue
        if c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator: 1'000
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def matching(code, at):
    """The index of the brace closing the one at `at`."""
    depth = 0
    for i in range(at, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(code) - 1


def collapse_parentheses(head):
    """The head with every parenthesised part emptied, so that its top level reads plainly."""
    out = []
    depth = 0
    for c in head:
        if c == "(":
            if depth == 0:
                out.append("(")
            depth += 1
        elif c == ")":
            depth = max(depth - 1, 0)
            if depth == 0:
                out.append(")")
        elif depth == 0:
            out.append(c)
    return "".join(out)


def constructor_initializers(flat):
    """Whether the head is a parameter list followed by a constructor's `:` initializers."""
    return re.search(r'\)\s*(?:noexcept\s*(?:\(\))?\s*)?:(?!:)', flat) is not None


FUNCTION_NAME = re.compile(r'((?:~?\w+::)*(?:operator\s*(?:\(\)|[^\w\s(]+|\w+)|~?\w+))\s*\(\)')


def without_template_arguments(flat):
    """The head without its template arguments and parameters, innermost first."""
    while True:
        shorter = re.sub(r'<[^<>]*>', '', flat)
        if shorter == flat:
            return flat
        flat = shorter


def function_name(flat):
    """The function's name, read from its head with the parenthesised parts emptied."""
    found = FUNCTION_NAME.search(without_template_arguments(flat))
    return re.sub(r'\s+', '', found.group(1)) if found else "(lambda)"


def table_lines(code, start, end, line_of):
    """Lines inside code[start:end] that belong to initializer lists (record tables) spanning
    more than one line."""
    lines = set()
    i = start
    while i < end:
        if code[i] == "{":
            before = code[:i].rstrip()
            word = re.search(r'(\w+)$', before)
            initializer = (before.endswith(("=", ",", "(")) or (word and word.group(1) == "return"))
            close = matching(code, i)
            first, last = line_of(i), line_of(close)
            if initializer and last > first:
                lines.update(range(first, last + 1))
                i = close + 1
                continue
        i += 1
    return lines


def functions(path):
    """(name, first line, lines, lines counted) for each function defined in the file."""
    with open(path, encoding="utf-8") as source:
        code = blank(source.read())
    starts = [0] + [m.end() for m in re.finditer("\n", code)]

    def line_of(index):
        lo, hi = 0, len(starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if starts[mid] <= index:
                lo = mid
            else:
                hi = mid - 1
        return lo + 1

    found = []

    def scan(begin, end):
        head_start = begin
        i = begin
        while i < end:
            c = code[i]
            if c in ";}":
                head_start = i + 1
            elif c == ":" and code[i - 1] != ":" and code[i + 1:i + 2] != ":" and re.search(
                    r'\b(?:public|protected|private)\s*$', code[head_start:i]):
                head_start = i + 1
            elif c == "{":
                head = code[head_start:i].strip()
                flat = collapse_parentheses(head)
                close = matching(code, i)
                plain = without_template_arguments(re.sub(r'operator\s*[^\w\s(]+', 'operator', flat))
                if SCOPE_HEAD.match(flat) and "(" not in flat.split("{")[0].split(":")[0] or EXTERN_HEAD.match(flat):
                    scan(i + 1, close)
                    i = close + 1
                    head_start = i
                    continue
                is_function = False
                if constructor_initializers(flat) and not re.search(r'[\w>]\s*$', head):
                    is_function = True
                elif constructor_initializers(flat):
                    # a member's brace initializer inside a constructor's initializers
                    i = close + 1
                    continue
                elif "=" not in plain and ")" in plain and AFTER_PARAMETERS.match(plain[plain.rfind(")") + 1:]):
                    is_function = True
                elif LAMBDA.search(plain):
                    is_function = True  # a lambda at namespace scope
                if is_function:
                    first, last = line_of(i), line_of(close)
                    name = function_name(flat)
                    tables = table_lines(code, i + 1, close, line_of)
                    total = last - first + 1
                    found.append((name, line_of(head_start + len(code[head_start:i]) - len(code[head_start:i].lstrip())),
                                  total, total - len(tables)))
                i = close + 1
                head_start = i
                continue
            i += 1

    scan(0, len(code))
    return found


def main(root):
    folders = include_depth.present_folders(root)
    print("## Folders\n")
    print("| folder | files | lines | include depth | longest chain |")
    print("|---|---|---|---|---|")
    long_files = []
    long_functions = []
    for folder in folders:
        names, lines, longest = include_depth.folder_depth(root, folder)
        print(f"| `{folder}/` | {len(names)} | {lines} | {len(longest)} | {' > '.join(longest)} |")
        for name in names:
            path = os.path.join(root, folder, name)
            with open(path, encoding="utf-8") as source:
                count = source.read().count("\n")
            if count > FILE_LIMIT:
                long_files.append((f"{folder}/{name}", count))
            for function, line, total, counted in functions(path):
                if counted > FUNCTION_LIMIT:
                    long_functions.append((f"{folder}/{name}:{line}", function, total, counted))
    print(f"\n## Files over {FILE_LIMIT} lines\n")
    for name, count in long_files or [("(none)", "")]:
        print(f"- {name} {count}".rstrip())
    print(f"\n## Functions over {FUNCTION_LIMIT} lines (record tables inside not counted)\n")
    for place, function, total, counted in long_functions or [("(none)", "", "", "")]:
        extra = f" ({total} with its tables)" if total != counted else ""
        print(f"- {place} {function} {counted}{extra}".rstrip())
    return 1 if long_files or long_functions else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
