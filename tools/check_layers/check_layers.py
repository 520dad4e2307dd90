#!/usr/bin/env python3
"""Fails where a file uses code that its layer or its module may not use.

The layers, lowest first: src/platform (knows nothing of this product), src/core (the database,
the outside services, the theme and the route table), src/shared (widgets that several features
show), src/features, and the application itself: the files directly in src/ (app.*, Main.qml and
the pages that frame every screen). A file may use its own layer and those below.

Within the layers every folder belongs to one module, declared in the CMake files under src/ as
`kestrune_module(<name> DIRS <folders>... DEPS <targets>...)` (a folder may be a pattern:
features/*/domain). A module's DEPS name the modules it may use, and through them theirs. The
checks:
- a module whose DEPS name a module of a higher layer, or lead back to itself;
- a C++ include of a higher layer, or of another module that the includer's DEPS do not reach
  (generated sources in the build tree count as the folder under src/ they sit in);
- a QML file that uses a type of a higher layer, or of another module of its own layer that its
  folder's module does not reach. QML has no links, so any lower layer is open to it; but every
  type is in the one QML module "Kestrune", so only this check sees where a use points. A QML
  file's type is its file name; a C++ type is the class of a header marked QML_ELEMENT, or the
  name that QML_NAMED_ELEMENT gives it;
- a C++ or QML file that loads a QML file by its path (a string: a qrc: or file URL, whose path
  under "Kestrune/" or "src/" is the file's path under src/, or in QML a path beside the file),
  where the QML file is one that it could not use as a type;
- a folder under src/ holding C++ or QML files that no module's DIRS hold (its C++ would be built
  into nothing, and the checks above could not place it);
- DEPS that run against the order of the features that the README gives: a numbered list after
  "The features stand", each step naming its modules in backticks, from the bottom. A feature's
  module may use modules of its own step and of lower ones; every feature module stands in one
  step, and every name in the steps is a feature module.

Usage: check_layers.py SOURCE_DIR [BUILD_DIR] | --self-test
"""

import dataclasses
import fnmatch
import pathlib
import re
import sys
import tempfile

LAYERS = ["platform", "core", "shared", "features", "app"]
APP = "App"  # the module of the files directly in src/: it links every module
CXX_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}

INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')
CMAKE_COMMENT = re.compile(r"#[^\n]*")
MODULE_CALL = re.compile(r"\bkestrune_module\s*\(([^)]*)\)", re.DOTALL)
QML_CLASS = re.compile(r"\b(?:class|struct)\s+(?:[A-Z_][A-Z0-9_]*\s+)?([A-Za-z_]\w*)(?:\s+final)?\s*[:{]")
CXX_COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)
QML_ELEMENT = re.compile(r"\bQML_(?:NAMED_ELEMENT\s*\(\s*(\w+)\s*\)|ELEMENT\b)")
QML_TOKEN = re.compile(r"""
    //[^\n]*|/\*.*?\*/
  | "(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'|`(?:\\.|[^`\\])*`
  | (?P<dot>\.\s*)?(?P<name>\b[A-Z][A-Za-z0-9_]*\b)
""", re.VERBOSE | re.DOTALL)
QML_IMPORT = re.compile(r"^\s*import\s[^\n]*", re.MULTILINE)
QML_COMPONENT = re.compile(r"\bcomponent\s+([A-Z]\w*)\s*:")
# Comments and string literals, of QML and of C++ (whose quote marks also stand between digits,
# 1'000, and around one character); only the strings are looked at.
QML_STRING_TOKEN = re.compile(r"""
    //[^\n]*|/\*.*?\*/
  | "(?P<double>(?:\\.|[^"\\\n])*)"|'(?P<single>(?:\\.|[^'\\\n])*)'|`(?P<back>(?:\\.|[^`\\])*)`
""", re.VERBOSE | re.DOTALL)
CXX_STRING_TOKEN = re.compile(r"""
    //[^\n]*|/\*.*?\*/
  | "(?P<double>(?:\\.|[^"\\\n])*)"|'(?:\\.|[^'\\\n])'
""", re.VERBOSE | re.DOTALL)
QML_URL = re.compile(r"^(?:qrc:|file:|:/)/*(?P<path>[^?#]*\.qml)$")
FEATURE_ORDER = "The features stand"
ORDER_STEP = re.compile(r"^\s*\d+\.\s")
ORDER_NAME = re.compile(r"`([A-Za-z_]\w*)`")


@dataclasses.dataclass
class Module:
    name: str
    dirs: list
    deps: list
    declared_in: pathlib.Path


def read_modules(src_root: pathlib.Path):
    """The modules that the CMake files under src/ declare, by name."""
    modules = {}
    cmake_files = sorted(src_root.rglob("CMakeLists.txt")) + sorted(src_root.rglob("*.cmake"))
    for path in cmake_files:
        text = CMAKE_COMMENT.sub("", path.read_text(encoding="utf-8", errors="replace"))
        for call in MODULE_CALL.finditer(text):
            words = call.group(1).split()
            if not words or "${" in words[0]:
                continue
            lists = {"DIRS": [], "DEPS": []}
            current = None
            for word in words[1:]:
                if word in lists:
                    current = lists[word]
                elif word == "SPEED":
                    current = None
                elif current is not None and "${" not in word and "$<" not in word:
                    current.append(word)
            modules[words[0]] = Module(words[0], lists["DIRS"], lists["DEPS"], path)
    return modules


def layer_of(relative: str):
    """The layer index of a path under src/, or None for a path outside the layers."""
    parts = relative.split("/")
    if len(parts) == 1:
        return LAYERS.index("app")
    return LAYERS.index(parts[0]) if parts[0] in LAYERS[:-1] else None


class Tree:
    def __init__(self, src_root: pathlib.Path, build_src: pathlib.Path = None):
        self.src_root = src_root
        self.build_src = build_src
        self.modules = read_modules(src_root)
        self.closures = {}

    def module_of(self, relative: str):
        """The module whose DIRS hold the path (the most specific one), or None."""
        parts = relative.split("/")
        if len(parts) == 1:
            return APP
        best, best_length = None, -1
        for module in self.modules.values():
            for folder in module.dirs:
                pattern = folder.strip("/").split("/")
                if len(pattern) < len(parts) and len(pattern) > best_length and all(
                        fnmatch.fnmatchcase(part, want) for part, want in zip(parts, pattern)):
                    best, best_length = module.name, len(pattern)
        return best

    def reach(self, name):
        """The modules that `name` may use: itself and its DEPS, followed through."""
        if name not in self.closures:
            seen, stack = {name}, [name]
            while stack:
                for dep in self.modules[stack.pop()].deps:
                    if dep in self.modules and dep not in seen:
                        seen.add(dep)
                        stack.append(dep)
            self.closures[name] = seen
        return self.closures[name]

    def may_use(self, own, target):
        if own is None or target is None or own == target or own == APP:
            return True
        if target == APP:
            return False
        return target in self.reach(own)

    def module_layer(self, module: Module):
        layers = {layer_of(folder.strip("/")) for folder in module.dirs}
        return max((layer for layer in layers if layer is not None), default=None)

    def under_src(self, path: pathlib.Path):
        """The path relative to src/, of the checkout or of the build tree, or None."""
        for root in (self.src_root, self.build_src):
            if root is None:
                continue
            try:
                return path.resolve().relative_to(root.resolve()).as_posix()
            except ValueError:
                pass
        return None

    def resolve_include(self, includer: pathlib.Path, quote: str, written: str):
        if quote == '"':
            beside = includer.parent / written
            if beside.is_file():
                return self.under_src(beside)
        first = written.split("/", 1)[0]
        if "/" in written and first in LAYERS[:-1]:
            return written
        if "/" not in written and (self.src_root / written).is_file():
            return written
        return None


def module_violations(tree: Tree):
    for module in sorted(tree.modules.values(), key=lambda m: m.name):
        own = tree.module_layer(module)
        for dep in module.deps:
            if dep not in tree.modules:
                continue
            theirs = tree.module_layer(tree.modules[dep])
            if own is not None and theirs is not None and theirs > own:
                yield (f"{module.declared_in}: {module.name} ({LAYERS[own]}) depends on {dep}, "
                       f"of the higher layer {LAYERS[theirs]}")
    # A circle: a module that its own DEPS reach again.
    reported = set()
    for name in sorted(tree.modules):
        for dep in tree.modules[name].deps:
            if dep in tree.modules and name in tree.reach(dep):
                circle = frozenset(m for m in tree.modules if name in tree.reach(m) and m in tree.reach(name))
                if circle not in reported:
                    reported.add(circle)
                    yield (f"{tree.modules[name].declared_in}: the DEPS of {', '.join(sorted(circle))} "
                           f"run in a circle")


def include_violations(tree: Tree, root: pathlib.Path):
    for path in sorted(root.rglob("*")):
        if path.suffix not in CXX_SUFFIXES or not path.is_file():
            continue
        relative = tree.under_src(path)
        own_layer = layer_of(relative)
        if own_layer is None:
            continue
        own_module = tree.module_of(relative)
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = tree.resolve_include(path, match.group(1), match.group(2))
            if target is None:
                continue
            target_layer = layer_of(target)
            target_module = tree.module_of(target)
            where = f"{path}:{number}:"
            if target_layer is not None and target_layer > own_layer:
                yield f"{where} {LAYERS[own_layer]} includes from {LAYERS[target_layer]}: {match.group(2)}"
            elif not tree.may_use(own_module, target_module):
                yield (f"{where} {own_module} includes {match.group(2)} of {target_module}, "
                       f"which the DEPS of {own_module} do not reach")


def qml_types(tree: Tree):
    """Every type name the application's QML can use, with the path (under src/) defining it."""
    types = {}
    for path in sorted(tree.src_root.rglob("*.qml")):
        types.setdefault(path.stem, tree.under_src(path))
    for path in sorted(tree.src_root.rglob("*.h")):
        text = CXX_COMMENT.sub("", path.read_text(encoding="utf-8", errors="replace"))
        for element in QML_ELEMENT.finditer(text):
            name = element.group(1)
            if name is None:
                classes = QML_CLASS.findall(text, 0, element.start())
                name = classes[-1] if classes else None
            if name:
                types.setdefault(name, tree.under_src(path))
    return types


def qml_refusal(tree: Tree, own_layer, own_module, target: str):
    """Whether QML of that layer and module may not use the file at `target` (under src/): who may
    not, whose the file is, and why, or None. Any lower layer is open to QML, which no link binds."""
    target_layer = layer_of(target)
    if target_layer is not None and target_layer > own_layer:
        return LAYERS[own_layer], LAYERS[target_layer], ""
    target_module = tree.module_of(target)
    if target_layer == own_layer and not tree.may_use(own_module, target_module):
        return own_module, target_module, f", which the DEPS of {own_module} do not reach"
    return None


def qml_violations(tree: Tree):
    types = qml_types(tree)
    for path in sorted(tree.src_root.rglob("*.qml")):
        relative = tree.under_src(path)
        own_layer = layer_of(relative)
        if own_layer is None:
            continue
        own_module = tree.module_of(relative)
        text = QML_IMPORT.sub(lambda m: " " * len(m.group(0)), path.read_text(encoding="utf-8", errors="replace"))
        inline = set(QML_COMPONENT.findall(text))
        for token in QML_TOKEN.finditer(text):
            name = token.group("name")
            if name is None or token.group("dot") is not None or name not in types or name in inline:
                continue
            refusal = qml_refusal(tree, own_layer, own_module, types[name])
            if refusal:
                who, whose, why = refusal
                yield (f"{path}:{text.count(chr(10), 0, token.start()) + 1}: {who} uses {name} of {whose} "
                       f"({types[name]}){why}")


def loaded_qml(tree: Tree, path: pathlib.Path, string: str):
    """The path under src/ of the QML file that a string of the file at `path` loads, or None."""
    url = QML_URL.match(string)
    if url:
        parts = url.group("path").split("/")
        # App's resources hold src/ under qrc:/Kestrune/; a file URL leads into a checkout's src/.
        anchors = [i for i, part in enumerate(parts) if part in ("Kestrune", "src")]
        rest = parts[anchors[-1] + 1:] if anchors else []
        return "/".join(rest) if rest and all(part not in ("", ".", "..") for part in rest) else None
    if path.suffix == ".qml" and string.endswith(".qml") and ":" not in string and not string.startswith("/"):
        return tree.under_src(path.parent / string)
    return None


def source_files(tree: Tree):
    for path in sorted(tree.src_root.rglob("*")):
        if path.is_file() and (path.suffix in CXX_SUFFIXES or path.suffix == ".qml"):
            yield path, tree.under_src(path)


def qml_path_violations(tree: Tree):
    for path, relative in source_files(tree):
        own_layer = layer_of(relative)
        if own_layer is None:
            continue
        own_module = tree.module_of(relative)
        text = path.read_text(encoding="utf-8", errors="replace")
        tokens = QML_STRING_TOKEN if path.suffix == ".qml" else CXX_STRING_TOKEN
        for token in tokens.finditer(text):
            string = next((group for group in token.groupdict().values() if group is not None), None)
            target = loaded_qml(tree, path, string) if string is not None else None
            if target is None:
                continue
            refusal = qml_refusal(tree, own_layer, own_module, target)
            if refusal:
                who, whose, why = refusal
                yield (f"{path}:{text.count(chr(10), 0, token.start()) + 1}: {who} loads {string} by its path, "
                       f"a QML file of {whose}{why}")


def unlisted_folders(tree: Tree):
    folders = {}
    for path, relative in source_files(tree):
        if tree.module_of(relative) is None:
            folders.setdefault(path.parent, path.name)
    for folder, example in folders.items():
        yield f"{folder}: holds sources ({example}) that no kestrune_module lists in its DIRS"


def feature_steps(readme: pathlib.Path):
    """The README's order of the features, from the bottom: per step its line and the names in
    backticks; None when the README gives none."""
    if not readme.is_file():
        return None
    lines = readme.read_text(encoding="utf-8", errors="replace").splitlines()
    start = next((i for i, line in enumerate(lines) if FEATURE_ORDER in line), None)
    if start is None:
        return None
    steps = []
    for number, line in enumerate(lines[start + 1:], start=start + 2):
        if not line.strip():
            break
        if ORDER_STEP.match(line):
            steps.append((number, []))
        if steps:
            steps[-1][1].extend(ORDER_NAME.findall(line))
    return steps or None


def order_violations(tree: Tree, readme: pathlib.Path):
    features = {name for name, module in tree.modules.items()
                if tree.module_layer(module) == LAYERS.index("features")}
    if not features:
        return
    steps = feature_steps(readme)
    if steps is None:
        yield f"{readme}: gives no order of the features (a numbered list after \"{FEATURE_ORDER}\")"
        return
    step_of = {}
    for step, (number, names) in enumerate(steps, start=1):
        for name in names:
            if name not in features:
                yield f"{readme}:{number}: the feature order names {name}, which is no feature module"
            elif name in step_of:
                yield f"{readme}:{number}: the feature order names {name} twice"
            else:
                step_of[name] = step
    for name in sorted(features - set(step_of)):
        yield f"{tree.modules[name].declared_in}: {name} stands in no step of the feature order in {readme}"
    for name in sorted(step_of):
        module = tree.modules[name]
        for dep in module.deps:
            if step_of.get(dep, 0) > step_of[name]:
                yield (f"{module.declared_in}: {name} (step {step_of[name]} of the feature order in {readme}) "
                       f"depends on {dep}, which stands above it (step {step_of[dep]})")


def violations(source_dir: pathlib.Path, build_dir: pathlib.Path = None):
    src_root = source_dir / "src"
    build_src = build_dir / "src" if build_dir is not None else None
    tree = Tree(src_root, build_src if build_src is not None and build_src.is_dir() else None)
    found = list(module_violations(tree))
    for root in (tree.src_root, tree.build_src):
        if root is not None:
            found.extend(include_violations(tree, root))
    found.extend(qml_violations(tree))
    found.extend(qml_path_violations(tree))
    found.extend(unlisted_folders(tree))
    found.extend(order_violations(tree, source_dir / "README.md"))
    return found


# (what the case shows, files under the checkout, how many violations the check must find[, words
# that each of them says]).
MODULES = """
kestrune_module(kplatform_base DIRS platform/base)
kestrune_module(kcore_theme DIRS core/theme DEPS kplatform_base Qt6::Gui)
kestrune_module(kcore_db DIRS core/db DEPS kplatform_base)
kestrune_module(kshared_widgets DIRS shared/widgets DEPS kcore_theme)
kestrune_module(kdomain DIRS features/*/domain DEPS kplatform_base)  # comment: DEPS kcore_db
kestrune_module(kfeatures_a DIRS features/a/data features/a/presentation
  DEPS kdomain kshared_widgets)
kestrune_module(kfeatures_b DIRS features/b DEPS kfeatures_a kcore_db)
"""
README = """# Scratch

The features stand, from the bottom:
1. the domain, `kdomain`;
2. `kfeatures_a`, and
   then
3. `kfeatures_b`.

Not a step: `kcore_db`.
"""
SELF_TEST = [
    ("includes down the DEPS, also through others", {
        "src/features/b/b.cpp": '#include "features/a/data/a.h"\n#include "platform/base/log.h"\n'
                                '#include "features/b/domain/x.g.h"\n#include <QString>\n'}, 0),
    ("an include of a higher layer", {"src/core/theme/theme.cpp": '#include "features/a/data/a.h"\n'}, 1),
    ("an include of the application", {"src/features/a/data/a.cpp": '#include "app.h"\n', "src/app.h": ""}, 1),
    ("an include that the DEPS do not reach", {"src/features/a/data/a.cpp": '#include "features/b/b.h"\n'}, 1),
    ("an include of a sibling module of the same layer", {"src/core/theme/t.cpp": '#include "core/db/db.h"\n'}, 1),
    ("an include of a domain folder from the module that folder's DEPS name",
     {"src/features/a/domain/r.h": '#include "core/db/db.h"\n'}, 1),
    ("a relative include counts by where it leads", {"src/core/theme/t.cpp": '#include "../db/db.h"\n',
                                                     "src/core/db/db.h": ""}, 1),
    ("the application uses everything", {"src/app.cpp": '#include "features/b/b.h"\n'}, 0),
    ("a module of a higher layer in DEPS", {"src/core/CMakeLists.txt":
                                            "kestrune_module(kcore_x DIRS core/x DEPS kfeatures_a)"}, 1),
    ("DEPS in a circle", {"src/core/CMakeLists.txt": "kestrune_module(kcore_x DIRS core/x DEPS kcore_y)\n"
                                                     "kestrune_module(kcore_y DIRS core/y DEPS kcore_x)"}, 1),
    ("QML uses its own layer and those below", {
        "src/shared/widgets/Card.qml": "import Kestrune\nRectangle { color: Theme.surface }",
        "src/features/a/presentation/Screen.qml": "Item { Card { } ThemeHelper.x }",
        "src/core/theme/theme.h": "class Theme : public QObject {\n  Q_OBJECT\n  QML_ELEMENT\n};",
        "src/core/theme/helper.h": "class X final : public QObject {\n  QML_NAMED_ELEMENT(ThemeHelper)\n};"}, 0),
    ("QML uses a QML file of a higher layer", {
        "src/shared/widgets/Card.qml": "Item {}", "src/core/theme/Box.qml": "Item { Card {} }"}, 1),
    ("QML uses a C++ type of a higher layer", {
        "src/shared/widgets/Card.qml": "Item { property AppObject app; Component.onCompleted: Shell.go() }",
        "src/app.h": "class AppObject : public QObject {\n  QML_ELEMENT\n};",
        "src/features/a/presentation/shell.h": "class S {\n  QML_NAMED_ELEMENT(Shell)\n  QML_SINGLETON\n};"}, 2),
    ("QML of another module of its layer, which its DEPS do not reach", {
        "src/features/b/Section.qml": "Item {}", "src/features/a/presentation/Screen.qml": "Section {}"}, 1),
    ("QML of a lower layer needs no DEPS: QML is one module, linked by nothing", {
        "src/core/db/Row.qml": "Item {}", "src/features/a/presentation/Screen.qml": "Row {}"}, 0),
    ("an inline component shadows a type of the same name", {
        "src/features/b/Section.qml": "Item {}",
        "src/features/a/presentation/Screen.qml": "Item {\n  component Section: Row {}\n  Section {}\n}"}, 0),
    ("QML names in comments, strings, imports and after a dot are no uses", {
        "src/features/a/presentation/Screen.qml": "Item {}",
        "src/core/theme/Box.qml": "import Screen\nItem {\n  // Screen {}\n  /* Screen */\n"
                                  "  property string s: \"Screen\"\n  x: Theme.Screen\n}"}, 0),
    ("QML files loaded by their paths: the own module's, a lower layer's, one the DEPS reach", {
        "src/features/b/b.cpp": 'QUrl(QStringLiteral("qrc:/Kestrune/features/a/presentation/Screen.qml"));\n'
                                'QUrl(":/Kestrune/shared/widgets/Card.qml"); int n = 1\'000; char q = \'"\';\n'
                                '// QUrl("qrc:/Kestrune/Main.qml")\n',
        "src/features/a/presentation/Screen.qml": 'Loader { source: "Part.qml" }\n'
                                                  'Loader { source: `qrc:/Kestrune/core/theme/Box.qml` }',
        "src/app.cpp": 'QUrl("qrc:/Kestrune/features/b/Section.qml");'}, 0),
    ("a QML file of a higher layer loaded by its qrc: URL from C++, and by a file URL",
     {"src/core/theme/theme.cpp": 'const QUrl shell(QStringLiteral("qrc:/Kestrune/AppShell.qml"));\n'
                                  'QUrl::fromUserInput("file:///home/me/kestrune/src/features/b/Section.qml");'},
     2, "core loads"),
    ("a QML file of a higher layer loaded by its path from QML",
     {"src/shared/widgets/Card.qml": "Item {\n  Loader { source: 'qrc:///Kestrune/features/a/presentation/X.qml' }\n}"},
     1, "shared loads qrc:///Kestrune/features/a/presentation/X.qml by its path, a QML file of features"),
    ("a QML file of a module of the same layer that the DEPS do not reach, loaded by a path beside it",
     {"src/features/a/presentation/Screen.qml": 'Loader { source: "../../b/Section.qml" }'},
     1, "kfeatures_a loads ../../b/Section.qml by its path, a QML file of kfeatures_b, which the DEPS"),
    ("folders of sources that no module lists; a module's folder holds its subfolders",
     {"src/features/c/data/c.cpp": "", "src/features/c/data/c.h": "", "src/shared/extra/Extra.qml": "Item {}",
      "src/features/a/data/deep/d.cpp": "", "src/features/a/data/notes.md": ""},
     2, "that no kestrune_module lists in its DIRS"),
    ("DEPS against the order of the features, without a circle",
     {"README.md": README.replace("`kfeatures_a`", "`kfeatures_bb`").replace("`kfeatures_b`", "`kfeatures_a`")
                   .replace("`kfeatures_bb`", "`kfeatures_b`")},
     1, "kfeatures_b (step 2 of the feature order in"),
    ("a feature module that no step names",
     {"src/features/CMakeLists.txt": "kestrune_module(kfeatures_c DIRS features/c DEPS kdomain)"},
     1, "kfeatures_c stands in no step of the feature order"),
    ("steps naming a module twice, and one that is no feature module",
     {"README.md": README.replace("`kfeatures_b`.", "`kfeatures_b`, `kfeatures_a`, `kcore_db`.")},
     2, "the feature order names"),
    ("a README without the order of the features", {"README.md": "# Scratch\n\nThe features stand in no list.\n"},
     1, "gives no order of the features"),
]


def self_test():
    failures = 0
    for what, files, expected, *words in SELF_TEST:
        with tempfile.TemporaryDirectory() as directory:
            root = pathlib.Path(directory)
            (root / "src").mkdir()
            (root / "src/CMakeLists.txt").write_text(MODULES)
            (root / "README.md").write_text(README)
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            found = violations(root)
        if len(found) != expected or any(word not in line for word in words for line in found):
            failures += 1
            print(f"{what}: expected {expected}{' saying ' + repr(words[0]) if words else ''}, found {len(found)}")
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
    found = violations(pathlib.Path(argv[1]), pathlib.Path(argv[2]) if len(argv) > 2 else None)
    for line in found:
        print(line)
    print(f"{len(found)} layer violations" if found else "layers kept")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
