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
  name that QML_NAMED_ELEMENT gives it.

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
            target_layer = layer_of(types[name])
            target_module = tree.module_of(types[name])
            where = f"{path}:{text.count(chr(10), 0, token.start()) + 1}:"
            if target_layer is not None and target_layer > own_layer:
                yield f"{where} {LAYERS[own_layer]} uses {name} of {LAYERS[target_layer]} ({types[name]})"
            elif target_layer == own_layer and not tree.may_use(own_module, target_module):
                yield (f"{where} {own_module} uses {name} of {target_module} ({types[name]}), "
                       f"which the DEPS of {own_module} do not reach")


def violations(source_dir: pathlib.Path, build_dir: pathlib.Path = None):
    src_root = source_dir / "src"
    build_src = build_dir / "src" if build_dir is not None else None
    tree = Tree(src_root, build_src if build_src is not None and build_src.is_dir() else None)
    found = list(module_violations(tree))
    for root in (tree.src_root, tree.build_src):
        if root is not None:
            found.extend(include_violations(tree, root))
    found.extend(qml_violations(tree))
    return found


# (what the case shows, files under the checkout, how many violations the check must find).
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
]


def self_test():
    failures = 0
    for what, files, expected in SELF_TEST:
        with tempfile.TemporaryDirectory() as directory:
            root = pathlib.Path(directory)
            (root / "src").mkdir()
            (root / "src/CMakeLists.txt").write_text(MODULES)
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            found = violations(root)
        if len(found) != expected:
            failures += 1
            print(f"{what}: expected {expected}, found {len(found)}")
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
