#!/usr/bin/env python3
"""Fails when a stock control in the QML could draw data as rich text.

Qt's `Text` and `Label` guess rich text from their content, and the stock controls below draw
their `text` (a dialog its `title`) through such a label. Data, such as a repository name, an
issue title or an error, must never be read as markup. So wherever one of these stock types gets
a text that is not a string literal:
- a `Text` or `Label` says `textFormat: Text.PlainText` (or, for markup the code builds from its
  own figures, says `Text.StyledText` outright, for a reviewer to see);
- a control (button, delegate, check box, switch, tool tip ...) draws it through its own
  `contentItem` (whose texts are checked by the first rule), a dialog through its own `header`;
- a `ComboBox` names its `delegate` (the style's entry is a rich-text menu item);
- the attached tool tip (`ToolTip.text`) is not used for data: the shared `PlainToolTip` is.
The shared widgets are checked like every other file, so a control built on them is safe.

Usage: check_plain_text.py SOURCE_DIR | --self-test
"""

import pathlib
import re
import sys

LABELS = {"Text", "Label"}
CONTROLS = {
    "Button", "ToolButton", "RoundButton", "DelayButton", "TabButton", "CheckBox", "RadioButton",
    "Switch", "ItemDelegate", "CheckDelegate", "RadioDelegate", "SwitchDelegate", "SwipeDelegate",
    "MenuItem", "MenuBarItem", "ToolTip",
}
TITLED = {"Dialog", "Menu", "GroupBox"}
COMBOS = {"ComboBox"}

TOKEN = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'|`(?:\\.|[^`\\])*`)
  | (?P<open>[{(\[])
  | (?P<close>[})\]])
  | (?P<newline>\n)
  | (?P<semicolon>;)
  | (?P<other>[^\s{}()\[\]"'`;/]+|/|[ \t\r]+)
""", re.VERBOSE | re.DOTALL)

# `Type {`, `T.Type {`, `name: Type {` and `component Name: Type {` open an object.
OBJECT_HEAD = re.compile(r"(?:^|[:\s])(?:[A-Za-z_]\w*\.)?([A-Z]\w*)\s*$")
ASSIGNMENT = re.compile(r"^\s*(?:readonly\s+)?(?:property\s+\S+\s+)?([A-Za-z_][\w.]*)\s*:\s*(.*)$", re.DOTALL)


class QmlObject:
    def __init__(self, type_name, line):
        self.type = type_name
        self.line = line
        self.assignments = {}  # property name -> (value text, line)


def statements(text):
    """Yields (kind, payload, line): 'open' with the head text before `{`, 'close', and
    'statement' with a property statement's text at the current object's level."""
    depth_stack = []  # for each open bracket: True when it opened an object
    current = []
    current_line = 1
    line = 1
    nested = 0  # brackets open inside the current statement's value
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        value = match.group()
        if kind == "comment":
            line += value.count("\n")
            continue
        if kind == "string":
            if not current:
                current_line = line
            current.append(value)
            line += value.count("\n")
            continue
        if kind == "open":
            head = "".join(current)
            if value == "{" and nested == 0:
                found = OBJECT_HEAD.search(head)
                if found and not re.search(r"=>|\bfunction\b|\)\s*$", head):
                    # The statement before the type (`delegate: Type {`) names the slot.
                    slot = ASSIGNMENT.match(head)
                    yield "open", (found.group(1), slot.group(1) if slot else None), line
                    current = []
                    depth_stack.append(True)
                    continue
            nested += 1
            depth_stack.append(False)
            current.append(value)
            continue
        if kind == "close":
            if depth_stack and depth_stack[-1] is False:
                depth_stack.pop()
                nested -= 1
                current.append(value)
                continue
            if current and "".join(current).strip():
                yield "statement", "".join(current), current_line
            current = []
            if depth_stack:
                depth_stack.pop()
            yield "close", None, line
            continue
        if kind in ("newline", "semicolon") and nested == 0:
            if kind == "newline":
                line += 1
            joined = "".join(current)
            # A value continued on the next line (an operator at the end) stays one statement.
            if kind == "newline" and re.search(r"(\?|:|\|\||&&|\+|-|\*|,)\s*$", joined) and ":" in joined:
                current.append(" ")
                continue
            if joined.strip():
                yield "statement", joined, current_line
            current = []
            continue
        if kind == "newline":
            line += 1
            current.append(" ")
            continue
        if not current:
            if not value.strip():
                continue
            current_line = line
        current.append(value)


def objects(text):
    stack = []
    for kind, payload, line in statements(text):
        if kind == "open":
            type_name, slot = payload
            if slot and stack:
                stack[-1].assignments[slot] = ("<object>", line)
            stack.append(QmlObject(type_name, line))
        elif kind == "close":
            if stack:
                yield stack.pop()
        elif stack:
            found = ASSIGNMENT.match(payload)
            if found:
                stack[-1].assignments[found.group(1)] = (found.group(2).strip(), line)
    while stack:
        yield stack.pop()


def is_literal(value):
    """True for a string literal, literals joined by `+`, or a number."""
    rest = re.sub(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'', "", value)
    return re.fullmatch(r"[\s+()0-9.]*", rest) is not None


def problems(path, text):
    for item in objects(text):
        get = item.assignments.get
        text_value = get("text")
        bound = text_value is not None and not is_literal(text_value[0])
        if item.type in LABELS and bound:
            fmt = get("textFormat")
            if fmt is None or fmt[0] not in ("Text.PlainText", "Text.StyledText"):
                yield f"{path}:{text_value[1]}: {item.type} shows data without textFormat: Text.PlainText"
        if item.type in CONTROLS and bound and get("contentItem") is None:
            yield f"{path}:{text_value[1]}: stock {item.type} draws its data text as rich text"
        title = get("title")
        if item.type in TITLED and title is not None and not is_literal(title[0]) and get("header") is None:
            yield f"{path}:{title[1]}: stock {item.type} draws its data title as rich text"
        if item.type in COMBOS and get("delegate") is None:
            yield f"{path}:{item.line}: stock ComboBox draws its entries as rich text"
        tip = get("ToolTip.text")
        if tip is not None and not is_literal(tip[0]):
            yield f"{path}:{tip[1]}: the attached ToolTip draws data as rich text; use PlainToolTip"


# (QML, number of problems) pairs the rules must judge as shown.
SELF_TEST = [
    ('Label { text: "Fixed" }', 0),
    ('Label { text: model.name }', 1),
    ('Label { textFormat: Text.PlainText; text: model.name }', 0),
    ('Label {\n  text: cond\n     ? a : b\n}', 1),
    ('Text { text: "a" + "b" }', 0),
    ('Text { textFormat: Text.StyledText; text: "<b>" + figure + "</b>" }', 0),
    ('Text { textFormat: Text.RichText; text: body }', 1),
    ('Item { Text { text: x; textFormat: Text.PlainText } Label { text: y } }', 1),
    ('ItemDelegate { text: modelData }', 1),
    ('ItemDelegate { text: modelData; contentItem: Label { textFormat: Text.PlainText; text: parent.text } }', 0),
    ('Button { text: "Retry" }', 0),
    ('CheckBox { text: vm.login }', 1),
    ('ComboBox { model: names }', 1),
    ('ComboBox { model: names; delegate: DropDownEntry { text: modelData } }', 0),
    ('Dialog { title: vm.title }', 1),
    ('Dialog { title: vm.title; header: Label { textFormat: Text.PlainText; text: vm.title } }', 0),
    ('ToolButton { ToolTip.visible: hovered; ToolTip.text: vm.tip }', 1),
    ('ToolButton { ToolTip.text: "Sync" }', 0),
    ('FilledButton { text: vm.label }', 0),
    ('Item { function f() { if (a) { return { text: b } } } }', 0),
    ('Item { // Label { text: x }\n /* Label { text: y } */ }', 0),
    ('Item { property string s: "Label { text: x }" }', 0),
    ('ListView { delegate: Label {\n text: modelData\n } }', 1),
]


def self_test():
    failures = 0
    for source, expected in SELF_TEST:
        found = list(problems("case.qml", source))
        if len(found) != expected:
            failures += 1
            print(f"expected {expected}, found {len(found)} in: {source!r}")
            for line in found:
                print("  " + line)
    print(f"{failures} of {len(SELF_TEST)} cases failed" if failures else f"{len(SELF_TEST)} cases judged right")
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    files = sorted((root / "src").rglob("*.qml"))
    found = []
    for path in files:
        found.extend(problems(path.relative_to(root).as_posix(), path.read_text(encoding="utf-8")))
    for line in found:
        print(line)
    print(f"{len(found)} places may draw data as rich text" if found else f"{len(files)} QML files draw data as plain text")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
