"""Reading of record declaration files (*.records) into a small model.

The format is described in README.md next to this file. Everything here uses only Python's
standard library.
"""

from __future__ import annotations

import re
import shlex
from dataclasses import dataclass, field
from typing import Optional


class DeclarationError(Exception):
    """A declaration file that cannot be read; the message names the file and line."""


# Field types with a fixed C++ form. Any other name is used as it stands (a record, plain class or
# enumeration of this or an included file, or another C++ type that supports the record operations).
BUILTIN_TYPES = {
    "String": "QString",
    "Int": "int",
    "Int64": "qint64",
    "Double": "double",
    "Bool": "bool",
    "DateTime": "QDateTime",
    "Json": "nlohmann::ordered_json",
    "JsonMap": "JsonMap",
}
# Returned by value from accessors; everything else by const reference.
SCALAR_TYPES = {"Int", "Int64", "Double", "Bool"}
GENERIC_TYPES = {"List": ("QList", 1), "OrderedMap": ("OrderedMap", 2)}
ATTRIBUTE_TYPES = {"String": "QString", "Int": "int", "Int64": "qint64", "Double": "double", "Bool": "bool"}
LOOKUP_ATTRIBUTE_TYPES = {"String", "Int", "Int64"}

CPP_KEYWORDS = set(
    """alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
    char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
    co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
    extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
    nullptr operator or or_eq private protected public register reinterpret_cast requires return
    short signed sizeof static static_assert static_cast struct switch template this thread_local
    throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
    xor xor_eq""".split()
)
# Member names the generated classes use themselves.
RECORD_RESERVED = {"Fields", "Changes", "copyWith", "toString", "toJson", "fromJson"}
ENUM_RESERVED = {"Enum", "index", "name", "toString", "toJson", "values", "fromName", "fromNameOr", "fromJson"}

# `column=-`: the field has no column in the record's row.
NO_COLUMN = "-"
ROW_OPTIONS = {"column", "fallback", "stored", "from", "to"}

IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
CPP_TYPE_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$")


@dataclass
class TypeRef:
    name: str
    args: list["TypeRef"] = field(default_factory=list)
    nullable: bool = False

    def cpp(self) -> str:
        if self.name in GENERIC_TYPES:
            base = GENERIC_TYPES[self.name][0]
            text = f"{base}<{', '.join(arg.cpp() for arg in self.args)}>"
        else:
            text = BUILTIN_TYPES.get(self.name, self.name)
        return f"std::optional<{text}>" if self.nullable else text

    def non_null(self) -> "TypeRef":
        return TypeRef(self.name, self.args, False)


@dataclass
class Field:
    name: str
    type: TypeRef
    line: int
    default: Optional[str] = None  # C++ expression
    json_key: Optional[str] = None
    json_read: Optional[str] = None
    json_write: Optional[str] = None
    # Reading from and writing to a database row (see the record's `row` line).
    column: Optional[str] = None  # the row's member when not the field's name; NO_COLUMN: none
    fallback: Optional[str] = None  # an enumeration's value for a stored name it does not know
    stored: Optional[str] = None  # the lookup attribute an enumeration is stored by, not its name
    from_row: Optional[str] = None  # function from the row's value to the field's
    to_row: Optional[str] = None  # function from the field's value to the row's
    doc: list[str] = field(default_factory=list)

    @property
    def key(self) -> str:
        return self.json_key if self.json_key is not None else self.name

    @property
    def required(self) -> bool:
        return not self.type.nullable and self.default is None


@dataclass
class Record:
    name: str
    plain: bool  # a plain immutable class: no equality, hash, copy-with or text form
    json_write: bool
    json_read: bool
    line: int
    fields: list[Field] = field(default_factory=list)
    methods: list[str] = field(default_factory=list)
    private: list[str] = field(default_factory=list)
    doc: list[str] = field(default_factory=list)
    row: Optional[str] = None  # the database row type the record is read from
    companion: Optional[str] = None  # the companion type it is written as, when it is
    row_line: int = 0


@dataclass
class Attribute:
    name: str
    type: str
    lookup: bool
    line: int


@dataclass
class EnumValue:
    name: str
    attributes: dict[str, str]  # attribute name -> raw text (string content or number text)
    line: int
    doc: list[str] = field(default_factory=list)


@dataclass
class Enumeration:
    name: str
    line: int
    attributes: list[Attribute] = field(default_factory=list)
    values: list[EnumValue] = field(default_factory=list)
    methods: list[str] = field(default_factory=list)
    private: list[str] = field(default_factory=list)
    doc: list[str] = field(default_factory=list)


@dataclass
class Declarations:
    path: str
    includes: list[str] = field(default_factory=list)  # as written: "x.h" or <x>
    enums: list[Enumeration] = field(default_factory=list)
    records: list[Record] = field(default_factory=list)


class _Parser:
    def __init__(self, path: str, text: str):
        self.path = path
        self.lines = text.splitlines()
        self.result = Declarations(path)
        self.block = None
        self.doc: list[str] = []
        self.line_no = 0

    def fail(self, message: str, line: Optional[int] = None):
        raise DeclarationError(f"{self.path}:{line or self.line_no}: {message}")

    def take_doc(self) -> list[str]:
        doc, self.doc = self.doc, []
        return doc

    def parse(self) -> Declarations:
        for index, raw in enumerate(self.lines, start=1):
            self.line_no = index
            if "\t" in raw[: len(raw) - len(raw.lstrip())]:
                self.fail("indent with spaces, not tabs")
            stripped = raw.strip()
            if not stripped:
                continue
            if stripped.startswith("##"):
                self.doc.append(stripped[2:].strip())
                continue
            if stripped.startswith("#"):
                continue
            if raw[0].isspace():
                if self.block is None:
                    self.fail("indented line outside a record, class or enum")
                if isinstance(self.block, Enumeration):
                    self.enum_line(stripped)
                else:
                    self.record_line(stripped)
            else:
                self.top_line(stripped)
        self.finish_block()
        self.check()
        return self.result

    # ---- top level -----------------------------------------------------------------------------

    def top_line(self, line: str):
        self.finish_block()
        keyword, _, rest = line.partition(" ")
        rest = rest.strip()
        if keyword == "include":
            if not re.match(r'^("[^"]+"|<[^>]+>)$', rest):
                self.fail('include takes "path" or <path>')
            self.result.includes.append(rest)
            self.take_doc()
        elif keyword == "enum":
            if not IDENTIFIER.match(rest):
                self.fail(f"bad enumeration name {rest!r}")
            self.block = Enumeration(rest, self.line_no, doc=self.take_doc())
        elif keyword in ("record", "class"):
            parts = rest.split()
            if not parts or not IDENTIFIER.match(parts[0]):
                self.fail(f"bad {keyword} name")
            json_write = json_read = False
            for option in parts[1:]:
                name, eq, value = option.partition("=")
                if name != "json" or not eq:
                    self.fail(f"unknown option {option!r} (only json=write|read|readwrite)")
                if value not in ("write", "read", "readwrite"):
                    self.fail(f"json takes write, read or readwrite, not {value!r}")
                json_write = value in ("write", "readwrite")
                json_read = value in ("read", "readwrite")
            self.block = Record(parts[0], keyword == "class", json_write, json_read, self.line_no, doc=self.take_doc())
        else:
            self.fail(f"expected include, enum, record or class, not {keyword!r}")

    def finish_block(self):
        if self.block is None:
            return
        if isinstance(self.block, Enumeration):
            if not self.block.values:
                self.fail(f"enumeration {self.block.name} has no values", self.block.line)
            self.result.enums.append(self.block)
        else:
            self.result.records.append(self.block)
        self.block = None

    # ---- members -------------------------------------------------------------------------------

    def member_declaration(self, line: str) -> Optional[tuple[str, str]]:
        for keyword in ("method", "private"):
            if line.startswith(keyword + " "):
                declaration = line[len(keyword) + 1 :].strip()
                if not declaration.endswith(";"):
                    self.fail(f"{keyword} declarations end with ';'")
                return keyword, declaration
        return None

    def enum_line(self, line: str):
        enum = self.block
        member = self.member_declaration(line)
        if member:
            (enum.methods if member[0] == "method" else enum.private).append(member[1])
            self.take_doc()
            return
        if line.startswith("attr "):
            match = re.match(r"^attr\s+([A-Za-z_]\w*)\s*:\s*(\w+)(\s+lookup)?\s*$", line)
            if not match:
                self.fail("expected 'attr name: Type' or 'attr name: Type lookup'")
            name, type_name, lookup = match.group(1), match.group(2), bool(match.group(3))
            if enum.values:
                self.fail("declare attributes before the values")
            if type_name not in ATTRIBUTE_TYPES:
                self.fail(f"attribute type must be one of {', '.join(ATTRIBUTE_TYPES)}")
            if lookup and type_name not in LOOKUP_ATTRIBUTE_TYPES:
                self.fail("lookup is offered for String and integer attributes only")
            self.check_member_name(name, ENUM_RESERVED, "attribute")
            enum.attributes.append(Attribute(name, type_name, lookup, self.line_no))
            self.take_doc()
            return
        if line.startswith("values "):
            if enum.attributes:
                self.fail("values with attributes go one per line")
            for name in [part.strip() for part in line[len("values ") :].split(",")]:
                self.add_enum_value(name, {})
            self.take_doc()
            return
        try:
            tokens = shlex.split(line, posix=True)
        except ValueError as error:
            self.fail(f"cannot split line: {error}")
        attributes = {}
        for token in tokens[1:]:
            name, eq, value = token.partition("=")
            if not eq:
                self.fail(f"expected attribute=value, not {token!r}")
            if name in attributes:
                self.fail(f"attribute {name} given twice")
            attributes[name] = value
        self.add_enum_value(tokens[0], attributes)

    def add_enum_value(self, name: str, attributes: dict[str, str]):
        enum = self.block
        if not IDENTIFIER.match(name) or name in CPP_KEYWORDS:
            self.fail(f"bad value name {name!r}")
        if name in {value.name for value in enum.values} or name == enum.name:
            self.fail(f"value {name} declared twice")
        declared = {attribute.name: attribute for attribute in enum.attributes}
        for attribute_name, raw in attributes.items():
            if attribute_name not in declared:
                self.fail(f"unknown attribute {attribute_name!r}")
            self.check_literal(declared[attribute_name].type, raw)
        missing = [attribute for attribute in declared if attribute not in attributes]
        if missing:
            self.fail(f"value {name} lacks {', '.join(missing)}")
        if name in {attribute.name for attribute in enum.attributes} or name in ENUM_RESERVED:
            self.fail(f"value name {name} clashes with a member of the enumeration")
        enum.values.append(EnumValue(name, attributes, self.line_no, self.take_doc()))

    def check_literal(self, type_name: str, raw: str):
        if type_name in ("Int", "Int64") and not re.match(r"^-?\d+$", raw):
            self.fail(f"{raw!r} is not an integer")
        if type_name == "Double":
            try:
                float(raw)
            except ValueError:
                self.fail(f"{raw!r} is not a number")
        if type_name == "Bool" and raw not in ("true", "false"):
            self.fail(f"{raw!r} is not true or false")

    def record_line(self, line: str):
        record = self.block
        member = self.member_declaration(line)
        if member:
            (record.methods if member[0] == "method" else record.private).append(member[1])
            self.take_doc()
            return
        if line.startswith("row "):
            self.row_line(line)
            return
        name, colon, rest = line.partition(":")
        name = name.strip()
        if not colon or not IDENTIFIER.match(name):
            self.fail("expected 'name: Type', 'method ...;' or 'private ...;'")
        self.check_member_name(name, RECORD_RESERVED, "field")
        if name in {existing.name for existing in record.fields}:
            self.fail(f"field {name} declared twice")
        rest = rest.strip()
        type_text, rest = self.split_type(rest)
        type_ref = self.parse_type(type_text)
        options_text, default = rest, None
        match = re.search(r"(^|\s)=(\s|$)", rest)
        if match:
            options_text, default = rest[: match.start()], rest[match.end() :].strip()
            if not default:
                self.fail("'=' needs a C++ default expression after it")
        entry = Field(name, type_ref, self.line_no, default=default, doc=self.take_doc())
        try:
            options = shlex.split(options_text, posix=True)
        except ValueError as error:
            self.fail(f"cannot split options: {error}")
        for option in options:
            key, eq, value = option.partition("=")
            if not eq or not value:
                self.fail(f"expected option=value, not {option!r}")
            if key == "key":
                entry.json_key = value
            elif key == "read":
                entry.json_read = value
            elif key == "write":
                entry.json_write = value
            elif key in ROW_OPTIONS:
                self.row_option(entry, key, value)
            else:
                self.fail(f"unknown field option {key!r} (key, read, write, column, fallback, stored, from, to)")
        record.fields.append(entry)

    def row_line(self, line: str):
        record = self.block
        if record.row is not None:
            self.fail("a record maps one row")
        parts = line.split()
        if len(parts) < 2 or not IDENTIFIER.match(parts[1]):
            self.fail("expected 'row RowType [companion=CompanionType]'")
        record.row, record.row_line = parts[1], self.line_no
        for option in parts[2:]:
            key, eq, value = option.partition("=")
            if key != "companion" or not IDENTIFIER.match(value):
                self.fail(f"unknown row option {option!r} (only companion=Type)")
            record.companion = value
        self.take_doc()

    def row_option(self, entry: Field, key: str, value: str):
        if key == "column":
            if value != NO_COLUMN and not IDENTIFIER.match(value):
                self.fail(f"column takes a member name or {NO_COLUMN}, not {value!r}")
            entry.column = value
        elif key in ("fallback", "stored"):
            if not IDENTIFIER.match(value):
                self.fail(f"{key} takes a name, not {value!r}")
            setattr(entry, key, value)
        else:
            if not CPP_TYPE_NAME.match(value):
                self.fail(f"{key} takes a function name, not {value!r}")
            setattr(entry, "from_row" if key == "from" else "to_row", value)

    def check_member_name(self, name: str, reserved: set[str], what: str):
        if name in CPP_KEYWORDS:
            self.fail(f"{what} name {name!r} is a C++ keyword")
        if name in reserved:
            self.fail(f"{what} name {name!r} is used by the generated class itself")

    def split_type(self, text: str) -> tuple[str, str]:
        depth = 0
        for index, char in enumerate(text):
            if char == "<":
                depth += 1
            elif char == ">":
                depth -= 1
                if depth < 0:
                    self.fail("unbalanced '>' in type")
            elif char.isspace() and depth == 0:
                return text[:index], text[index:].strip()
        if depth != 0:
            self.fail("unbalanced '<' in type")
        return text, ""

    def parse_type(self, text: str) -> TypeRef:
        text = text.replace(" ", "")
        ref, rest = self.parse_type_at(text, 0)
        if rest != len(text):
            self.fail(f"cannot read type {text!r}")
        return ref

    def parse_type_at(self, text: str, position: int) -> tuple[TypeRef, int]:
        match = re.compile(r"[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*").match(text, position)
        if not match:
            self.fail(f"cannot read type {text!r}")
        name = match.group(0)
        position = match.end()
        args = []
        if position < len(text) and text[position] == "<":
            position += 1
            while True:
                arg, position = self.parse_type_at(text, position)
                args.append(arg)
                if position < len(text) and text[position] == ",":
                    position += 1
                    continue
                if position < len(text) and text[position] == ">":
                    position += 1
                    break
                self.fail(f"cannot read type {text!r}")
        if name in GENERIC_TYPES:
            if len(args) != GENERIC_TYPES[name][1]:
                self.fail(f"{name} takes {GENERIC_TYPES[name][1]} type argument(s)")
        elif args:
            self.fail(f"{name} takes no type arguments")
        elif not CPP_TYPE_NAME.match(name):
            self.fail(f"bad type name {name!r}")
        nullable = False
        if position < len(text) and text[position] == "?":
            nullable = True
            position += 1
        return TypeRef(name, args, nullable), position

    # ---- whole file ----------------------------------------------------------------------------

    def check(self):
        names = {}
        for item in self.result.enums + self.result.records:
            if item.name in names:
                self.fail(f"{item.name} declared twice", item.line)
            names[item.name] = item
        for record in self.result.records:
            for entry in record.fields:
                if entry.type.name == "OrderedMap":
                    key = entry.type.args[0]
                    if key.nullable:
                        self.fail("ordered map keys cannot be nullable", entry.line)
            self.check_row(record)

    def check_row(self, record: Record):
        """The column options of a record's fields; what they name is checked where rows are emitted."""
        for entry in record.fields:
            given = [entry.column, entry.fallback, entry.stored, entry.from_row, entry.to_row]
            if record.row is None:
                if any(option is not None for option in given):
                    self.fail("column options need a 'row' line in the record", entry.line)
            elif entry.column == NO_COLUMN:
                if any(option is not None for option in given[1:]):
                    self.fail("a field without a column takes no other column option", entry.line)
            elif entry.from_row is not None or entry.to_row is not None:
                if entry.fallback is not None or entry.stored is not None:
                    self.fail("a field read by a function takes no fallback or stored", entry.line)
                if entry.from_row is None:
                    self.fail("to= goes with from=", entry.line)
                if record.companion is not None and entry.to_row is None:
                    self.fail("a field read by a function is written by one too (to=)", entry.line)


def parse_file(path: str) -> Declarations:
    with open(path, encoding="utf-8") as handle:
        return _Parser(path, handle.read()).parse()


def parse_text(path: str, text: str) -> Declarations:
    return _Parser(path, text).parse()
