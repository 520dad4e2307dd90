"""C++ output for the row mapping of records: one header and one source file for every declaration
file whose records name the database row they are read from (`row RowType [companion=Type]`).

Per such record `R`: `R toR(const RowType& row, <fields without a column that are required>...)`
and, with a companion, `Companion toCompanion(const R& record)`, which gives every column a value.
"""

from __future__ import annotations

import re
from dataclasses import dataclass

from declarations import (
    NO_COLUMN,
    SCALAR_TYPES,
    DeclarationError,
    Declarations,
    Enumeration,
    Field,
    Record,
)


@dataclass
class RowsInput:
    declarations: Declarations
    include: str  # how the generated code includes the records (their hand-written header)
    name: str  # the declaration file in the generated comments


def words_of(name: str) -> str:
    """"InsightSeverity" -> "insight severity"."""
    return " ".join(part.lower() for part in re.findall(r"[A-Z][a-z0-9]*", name)) or name


def capitalised(name: str) -> str:
    return name[0].upper() + name[1:]


class RowsEmitter:
    def __init__(self, inputs: list[RowsInput], header_include: str):
        self.inputs = inputs
        self.header_include = header_include
        self.enums: dict[str, Enumeration] = {}
        for given in inputs:
            for enum in given.declarations.enums:
                self.enums[enum.name] = enum
        self.mapped = [(given, record) for given in inputs for record in given.declarations.records if record.row]
        for given, record in self.mapped:
            for entry in record.fields:
                if entry.column != NO_COLUMN:
                    self.check_field(given, record, entry)

    # ---- checks --------------------------------------------------------------------------------

    def fail(self, given: RowsInput, entry: Field, message: str):
        raise DeclarationError(f"{given.declarations.path}:{entry.line}: {message}")

    def check_field(self, given: RowsInput, record: Record, entry: Field):
        if entry.from_row is not None:
            return
        enum = self.enums.get(entry.type.name)
        if enum is None:
            if entry.fallback is not None or entry.stored is not None:
                self.fail(given, entry, "fallback and stored are for enumerations")
            if entry.type.name not in SCALAR_TYPES and entry.type.name not in ("String", "DateTime"):
                self.fail(given, entry, f"a {entry.type.name} field needs from= (and to=) or column={NO_COLUMN}")
            return
        if entry.fallback is not None and entry.fallback not in {value.name for value in enum.values}:
            self.fail(given, entry, f"{entry.fallback} is not a value of {enum.name}")
        if entry.stored is not None and entry.stored not in {a.name for a in enum.attributes if a.lookup}:
            self.fail(given, entry, f"{entry.stored} is not a lookup attribute of {enum.name}")

    # ---- names ---------------------------------------------------------------------------------

    @staticmethod
    def reader_name(record: Record) -> str:
        return f"to{record.name}"

    @staticmethod
    def writer_name(record: Record) -> str:
        return f"to{record.companion}"

    @staticmethod
    def column_of(entry: Field) -> str:
        return entry.column or entry.name

    @staticmethod
    def given_fields(record: Record) -> list[Field]:
        """Fields without a column that the record requires: the reader takes them as arguments."""
        return [entry for entry in record.fields if entry.column == NO_COLUMN and entry.required]

    def reader_signature(self, record: Record) -> str:
        params = [f"const {record.row}& row"]
        params += [f"{entry.type.cpp()} {entry.name}" for entry in self.given_fields(record)]
        return f"{record.name} {self.reader_name(record)}({', '.join(params)})"

    def writer_signature(self, record: Record) -> str:
        return f"{record.companion} {self.writer_name(record)}(const {record.name}& record)"

    # ---- conversions ---------------------------------------------------------------------------

    def enum_from_stored(self, entry: Field, stored: str) -> str:
        enum = self.enums[entry.type.name]
        e = enum.name
        if entry.stored is None:
            if entry.fallback is not None:
                return f"{e}::fromNameOr({stored}, {e}::{entry.fallback})"
            return f"{e}::fromName({stored})"
        attribute = next(a for a in enum.attributes if a.name == entry.stored)
        if attribute.type == "Int":
            # Integer columns are 64 bits wide: a number beyond int names no value and must not wrap into one.
            stored = f"storedInt({stored}, {cpp_text(words_of(e))})"
        lookup = f"{e}::from{capitalised(attribute.name)}"
        if entry.fallback is not None:
            return f"{lookup}Or({stored}, {e}::{entry.fallback})"
        return f"{lookup}({stored})"

    def enum_to_stored(self, entry: Field, value: str) -> str:
        return f"{value}.{entry.stored or 'name'}()"

    def read_expression(self, entry: Field) -> str:
        column = f"row.{self.column_of(entry)}"
        if entry.from_row is not None:
            return f"{entry.from_row}({column})"
        if entry.type.name == "DateTime":
            return f"dateTimeOf({column})"
        if entry.type.name in self.enums:
            if entry.type.nullable:
                return f"mapOptional({column}, [](const auto& stored) {{ return {self.enum_from_stored(entry, 'stored')}; }})"
            return self.enum_from_stored(entry, column)
        return column

    def write_expression(self, entry: Field) -> str:
        value = f"record.{entry.name}()"
        if entry.to_row is not None:
            return f"{entry.to_row}({value})"
        if entry.type.name == "DateTime":
            return f"msecsOf({value})"
        if entry.type.name in self.enums:
            if entry.type.nullable:
                return f"mapOptional({value}, [](const auto& field) {{ return {self.enum_to_stored(entry, 'field')}; }})"
            return self.enum_to_stored(entry, value)
        return value

    # ---- files ---------------------------------------------------------------------------------

    def names(self) -> list[str]:
        return [given.name for given in self.inputs if any(r.row for r in given.declarations.records)]

    def header(self) -> str:
        out = [
            "#pragma once",
            "// Generated by tools/gen_records from the row lines of:",
            *[f"//   {name}" for name in self.names()],
            "// Do not edit: change the declarations. Per record read from a database row: the record from",
            "// the row and, where it is written whole, the companion that gives every column a value.",
            "",
            '#include "core/database/database.g.h"',
        ]
        includes = sorted({given.include for given, _ in self.mapped})
        out += [f'#include "{include}"' for include in includes]
        out += ["", "namespace kestrune {", ""]
        for _, record in self.mapped:
            out.append(f"{self.reader_signature(record)};")
            if record.companion:
                out.append(f"{self.writer_signature(record)};")
            out.append("")
        out += ["}  // namespace kestrune", ""]
        return "\n".join(out)

    def source(self) -> str:
        out = [
            "// Generated by tools/gen_records from the row lines of the declarations its header names.",
            "// Do not edit.",
            f'#include "{self.header_include}"',
            "",
            '#include "platform/records/errors.h"',
            "",
            "#include <limits>",
            "#include <optional>",
            "#include <utility>",
            "",
            "namespace kestrune {",
            "",
            "namespace {",
            "",
            "// Instants are stored as milliseconds since the epoch and read back in local time. Each",
            "// helper serves the fields of some kinds, which not every set of declarations has.",
            "[[maybe_unused]] QDateTime dateTimeOf(qint64 msecs)",
            "{",
            "    return QDateTime::fromMSecsSinceEpoch(msecs);",
            "}",
            "",
            "[[maybe_unused]] std::optional<QDateTime> dateTimeOf(const std::optional<qint64>& msecs)",
            "{",
            "    if (!msecs)",
            "        return std::nullopt;",
            "    return QDateTime::fromMSecsSinceEpoch(*msecs);",
            "}",
            "",
            "[[maybe_unused]] qint64 msecsOf(const QDateTime& instant)",
            "{",
            "    return instant.toMSecsSinceEpoch();",
            "}",
            "",
            "[[maybe_unused]] std::optional<qint64> msecsOf(const std::optional<QDateTime>& instant)",
            "{",
            "    if (!instant)",
            "        return std::nullopt;",
            "    return instant->toMSecsSinceEpoch();",
            "}",
            "",
            "template <typename T, typename Convert>",
            "auto mapOptional(const std::optional<T>& value, Convert convert) -> std::optional<decltype(convert(*value))>",
            "{",
            "    if (!value)",
            "        return std::nullopt;",
            "    return convert(*value);",
            "}",
            "",
            "[[maybe_unused]] int storedInt(qint64 stored, const char* what)",
            "{",
            "    if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max())",
            "        throw ArgumentError(QStringLiteral(\"%1 is not a supported %2\").arg(stored).arg(QLatin1String(what)));",
            "    return static_cast<int>(stored);",
            "}",
            "",
            "}  // namespace",
            "",
        ]
        for _, record in self.mapped:
            out += self.reader_source(record)
            if record.companion:
                out += self.writer_source(record)
        out += ["}  // namespace kestrune", ""]
        return "\n".join(out)

    def reader_source(self, record: Record) -> list[str]:
        out = [self.reader_signature(record), "{", f"    return {record.name}({{"]
        for entry in record.fields:
            if entry.column != NO_COLUMN:
                out.append(f"        .{entry.name} = {self.read_expression(entry)},")
            elif entry.required:
                out.append(f"        .{entry.name} = std::move({entry.name}),")
        out += ["    });", "}", ""]
        return out

    def writer_source(self, record: Record) -> list[str]:
        out = [self.writer_signature(record), "{", f"    {record.companion} companion;"]
        for entry in record.fields:
            if entry.column != NO_COLUMN:
                out.append(f"    companion.{self.column_of(entry)} = {self.write_expression(entry)};")
        out += ["    return companion;", "}", ""]
        return out


def cpp_text(text: str) -> str:
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'
