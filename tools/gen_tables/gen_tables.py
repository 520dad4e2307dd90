#!/usr/bin/env python3
"""Generates the table descriptors, row types and companions of the local database.

Input: the table declaration files (*.def) in creation order. Each table is declared once, one
line per column; everything else (field names, type names, CREATE text, row mapping, column maps,
text and JSON forms, hashes, the integrity check) is derived here, so no list of columns is ever
kept by hand in two places.

Usage: gen_tables.py --header OUT.h --source OUT.cpp DECL.def...
Only Python's standard library is used.
"""

import argparse
import re
import sys

KINDS = {
    # kind: (C++ field type, column kind, default member initialiser, reader suffix)
    "text": ("QString", "ColumnKind::Text", "{}", "Text"),
    "integer": ("qint64", "ColumnKind::Integer", " = 0", "Integer"),
    "real": ("double", "ColumnKind::Real", " = 0.0", "Real"),
    "boolean": ("bool", "ColumnKind::Boolean", " = false", "Boolean"),
}

LITERALS = {
    "text": re.compile(r"^'(?:[^']|'')*'$"),
    "integer": re.compile(r"^-?[0-9]+$"),
    "real": re.compile(r"^-?[0-9]+(?:\.[0-9]+)?$"),
    "boolean": re.compile(r"^[01]$"),
}

CPP_KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class",
    "concept", "const", "consteval", "constexpr", "continue", "default", "delete", "do", "double",
    "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr",
    "operator", "or", "private", "protected", "public", "register", "requires", "return", "short",
    "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw", "true", "try",
    "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "while", "xor",
}

# Members of the row, companion and descriptor types that a field or column accessor must not hide.
RESERVED_MEMBERS = {
    "toColumns", "toJson", "toString", "rowid", "info", "actualTableName", "aliasedName", "columns",
    "primaryKey", "uniqueKeys", "createStatement", "validateColumns", "validateIntegrity", "map",
    "createAlias", "tableInfo", "presentColumns", "nullColumns", "appendValues", "validatePresence",
}

IDENTIFIER = re.compile(r"^[a-z][a-z0-9_]*$")

MAX_COLUMNS = 64


class DeclarationError(Exception):
    pass


def camel(sql_name, upper):
    words = sql_name.split("_")
    head = words[0].capitalize() if upper else words[0]
    return head + "".join(w.capitalize() for w in words[1:])


def row_type_name(definition):
    # The singular of the definition name; a name without a plural ending gets "Data".
    if definition.endswith("ies"):
        return definition[:-3] + "y"
    if definition.endswith("s"):
        return definition[:-1]
    return definition + "Data"


class Column:
    def __init__(self, sql_name, kind, nullable, default, constraint, secret, where):
        self.sql_name = sql_name
        self.field = camel(sql_name, upper=False)
        self.kind = kind
        self.nullable = nullable
        self.default = default
        self.constraint = constraint
        self.secret = secret
        self.where = where

    @property
    def base_type(self):
        return KINDS[self.kind][0]

    @property
    def field_type(self):
        return f"std::optional<{self.base_type}>" if self.nullable else self.base_type


class Table:
    def __init__(self, sql_name, where):
        self.sql_name = sql_name
        self.where = where
        self.definition = camel(sql_name, upper=True)
        self.row = row_type_name(self.definition)
        self.companion = self.definition + "Companion"
        self.descriptor = self.definition + "Table"
        self.accessor = camel(sql_name, upper=False)
        self.columns = []
        self.key = []
        self.unique = []

    def index_of(self, sql_name, where):
        for i, c in enumerate(self.columns):
            if c.sql_name == sql_name:
                return i
        raise DeclarationError(f"{where}: table {self.sql_name} has no column {sql_name}")


def parse_names(text):
    return [n.strip() for n in text.split(",") if n.strip()]


def parse(paths):
    tables = []
    for path in paths:
        table = None
        pending_keys = []
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for number, raw in enumerate(lines, 1):
            where = f"{path}:{number}"
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("table "):
                name = line[len("table "):].strip()
                if not IDENTIFIER.match(name):
                    raise DeclarationError(f"{where}: bad table name {name!r}")
                table = Table(name, where)
                tables.append(table)
                continue
            if table is None:
                raise DeclarationError(f"{where}: column outside a table")
            if line.startswith("key ") or line.startswith("unique "):
                word, rest = line.split(" ", 1)
                pending_keys.append((table, word, parse_names(rest), where))
                continue
            cells = [c.strip() for c in line.split("|")]
            if len(cells) < 3:
                raise DeclarationError(f"{where}: expected name | kind | null | default | constraint | flags")
            cells += [""] * (6 - len(cells))
            if len(cells) > 6:
                raise DeclarationError(f"{where}: too many cells")
            name, kind, null, default, constraint, flags = cells
            if not IDENTIFIER.match(name):
                raise DeclarationError(f"{where}: bad column name {name!r}")
            if kind not in KINDS:
                raise DeclarationError(f"{where}: unknown kind {kind!r}")
            if null not in ("null", "not null"):
                raise DeclarationError(f"{where}: nullability must be 'null' or 'not null'")
            if default and not LITERALS[kind].match(default):
                raise DeclarationError(f"{where}: {default!r} is not a {kind} literal")
            if any(c.sql_name == name for c in table.columns):
                raise DeclarationError(f"{where}: column {name} declared twice")
            if flags not in ("", "secret"):
                raise DeclarationError(f"{where}: unknown flag {flags!r}")
            if flags == "secret" and kind != "text":
                raise DeclarationError(f"{where}: only text columns can be secret")
            if kind == "boolean":
                check = f'CHECK ("{name}" IN (0, 1))'
                constraint = f"{constraint} {check}".strip()
            column = Column(name, kind, null == "null", default, constraint, flags == "secret", where)
            if column.field in CPP_KEYWORDS or column.field in RESERVED_MEMBERS:
                raise DeclarationError(f"{where}: field name {column.field} is reserved")
            table.columns.append(column)
        for t, word, names, where in pending_keys:
            indices = [t.index_of(n, where) for n in names]
            if word == "key":
                if t.key:
                    raise DeclarationError(f"{where}: second primary key")
                t.key = indices
            else:
                t.unique.append(indices)
    seen = set()
    for t in tables:
        if not t.key:
            raise DeclarationError(f"{t.where}: table {t.sql_name} has no key")
        if not t.columns:
            raise DeclarationError(f"{t.where}: table {t.sql_name} has no columns")
        if len(t.columns) > MAX_COLUMNS:
            # Sets of columns travel as the bits of one 64-bit word.
            raise DeclarationError(f"{t.where}: table {t.sql_name} has more than {MAX_COLUMNS} columns")
        if t.sql_name in seen:
            raise DeclarationError(f"{t.where}: table {t.sql_name} declared twice")
        seen.add(t.sql_name)
    return tables


def cpp_string(text):
    if not text:
        return "QString()"
    escaped = text.replace("\\", "\\\\").replace('"', '\\"')
    return f'QStringLiteral("{escaped}")'


def header(tables, inputs):
    out = []
    w = out.append
    w("#pragma once")
    w("// Generated by tools/gen_tables/gen_tables.py from " + ", ".join(inputs) + ". Do not edit.")
    w("// Per table: the row type (one field per column), the companion (one present-or-absent value")
    w("// per column, then rowid, always absent) and the descriptor; then the generated database base")
    w("// with one accessor per table.")
    w("")
    w('#include "core/database/row_format.h"')
    w('#include "core/database/sql_value.h"')
    w('#include "core/database/table_descriptor.h"')
    w('#include "core/database/typed_database.h"')
    w('#include "platform/base/value.h"')
    w("")
    w("#include <QString>")
    w("#include <nlohmann/json.hpp>")
    w("")
    w("#include <optional>")
    w("#include <vector>")
    w("")
    w("namespace kestrune {")
    for t in tables:
        w("")
        w(f"// ---- {t.sql_name}")
        w("")
        w(f'// A row of "{t.sql_name}".')
        w(f"struct {t.row} {{")
        for c in t.columns:
            # Every member has an initialiser, so designated initialisers may leave fields out.
            init = "{}" if c.nullable else KINDS[c.kind][2]
            w(f"    {c.field_type} {c.field}{init};")
        w("")
        w("    // SQL column name to value; a nullable field holding null is left out.")
        w("    ColumnMap toColumns() const;")
        w("    nlohmann::ordered_json toJson() const;")
        w("    QString toString() const;")
        w(f"    friend bool operator==(const {t.row}&, const {t.row}&) = default;")
        w("};")
        w(f"size_t qHash(const {t.row}& row, size_t seed = 0);")
        w("")
        w(f'// What a write to "{t.sql_name}" gives: absent values are left out of the statement.')
        w(f"struct {t.companion} {{")
        for c in t.columns:
            w(f"    Value<{c.field_type}> {c.field}{{}};")
        w("    Value<qint64> rowid{};")
        w("")
        w("    // SQL column name to value for every present value (null included); never rowid.")
        w("    ColumnMap toColumns() const;")
        w("    // The same as sets of columns in column order (bit i: column i): those with a present")
        w("    // value, and those whose present value is null.")
        w("    quint64 presentColumns() const;")
        w("    quint64 nullColumns() const;")
        w("    // Appends the present values in column order, moved out: what a batch binds.")
        w("    void appendValues(std::vector<SqlValue>& values) &&;")
        w("    QString toString() const;")
        w(f"    friend bool operator==(const {t.companion}& a, const {t.companion}& b)")
        w("    {")
        w("        return a.toColumns() == b.toColumns();")
        w("    }")
        w("};")
        w(f"size_t qHash(const {t.companion}& companion, size_t seed = 0);")
        w("")
        w(f'// The table "{t.sql_name}" as the database object uses it.')
        w(f"class {t.descriptor} final : public TableDescriptor {{")
        w("public:")
        w(f"    using Row = {t.row};")
        w(f"    using Companion = {t.companion};")
        w("")
        w("    // The declaration, built on first use; safe to use from any thread.")
        w("    static const TableInfo& tableInfo();")
        w("")
        w(f"    explicit {t.descriptor}(QString alias = {{}}) : TableDescriptor(tableInfo(), std::move(alias)) {{}}")
        w(f"    {t.descriptor} createAlias(QString alias) const {{ return {t.descriptor}(std::move(alias)); }}")
        w("")
        for i, c in enumerate(t.columns):
            w(f"    const ColumnInfo& {c.field}() const {{ return info().column({i}); }}")
        w("")
        w(f"    {t.row} map(const SqlRow& row) const;")
        w(f"    std::vector<IntegrityRefusal> validateIntegrity(const {t.companion}& companion, bool isInserting) const")
        w("    {")
        w("        return validatePresence(companion.presentColumns(), companion.nullColumns(), isInserting);")
        w("    }")
        w("};")
    w("")
    w("// The generated base of the application's database: one descriptor per table, made on first")
    w("// access and kept. Accessors are for the thread that owns the database object.")
    w("class GeneratedAppDatabase : public TypedDatabase {")
    w("public:")
    for t in tables:
        w(f"    const {t.descriptor}& {t.accessor}() const;")
    w("")
    w(f"    // The {len(tables)} descriptors in creation order.")
    w("    std::vector<const TableDescriptor*> allSchemaEntities() const;")
    w("    // The declarations in creation order; safe to use from any thread.")
    w("    static const std::vector<const TableInfo*>& allTableInfos();")
    w("")
    w("protected:")
    w("    explicit GeneratedAppDatabase(DatabaseConnection connection) : TypedDatabase(std::move(connection)) {}")
    w("")
    w("private:")
    for t in tables:
        w(f"    mutable std::optional<{t.descriptor}> {t.accessor}_;")
    w("};")
    w("")
    w("}  // namespace kestrune")
    w("")
    return "\n".join(out)


def source(tables, inputs, header_include):
    out = []
    w = out.append
    w("// Generated by tools/gen_tables/gen_tables.py from " + ", ".join(inputs) + ". Do not edit.")
    w(f'#include "{header_include}"')
    w("")
    w('#include "core/database/row_mapping.h"')
    w("")
    w("namespace kestrune {")
    for t in tables:
        n = len(t.columns)
        w("")
        w(f"// ---- {t.sql_name}")
        w("")
        w(f"const TableInfo& {t.descriptor}::tableInfo()")
        w("{")
        w("    static const TableInfo info(")
        w(f"        TableInfo::Names{{{cpp_string(t.sql_name)}, {cpp_string(t.definition)}, {cpp_string(t.row)},")
        w(f"                         {cpp_string(t.companion)}, {cpp_string(t.descriptor)}}},")
        w("        {")
        for c in t.columns:
            w(f"            ColumnInfo{{{cpp_string(c.sql_name)}, {cpp_string(c.field)}, {KINDS[c.kind][1]}, "
              f"{'true' if c.nullable else 'false'}, {cpp_string(c.default)}, {cpp_string(c.constraint)}, "
              f"{'true' if c.secret else 'false'}}},")
        w("        },")
        w("        {" + ", ".join(str(i) for i in t.key) + "},")
        w("        {" + ", ".join("{" + ", ".join(str(i) for i in u) + "}" for u in t.unique) + "});")
        w("    return info;")
        w("}")
        w("")
        w(f"{t.row} {t.descriptor}::map(const SqlRow& row) const")
        w("{")
        w("    const TableInfo& t = tableInfo();")
        w(f"    {t.row} result;")
        for i, c in enumerate(t.columns):
            reader = ("readOptional" if c.nullable else "read") + KINDS[c.kind][3]
            w(f"    result.{c.field} = {reader}(row, t, {i});")
        w("    return result;")
        w("}")
        w("")
        w(f"ColumnMap {t.row}::toColumns() const")
        w("{")
        w("    ColumnMap m;")
        w(f"    m.reserve({n});")
        for c in t.columns:
            if c.nullable:
                w(f"    if ({c.field})")
                w(f"        m.add({cpp_string(c.sql_name)}, toSqlValue(*{c.field}));")
            else:
                w(f"    m.add({cpp_string(c.sql_name)}, toSqlValue({c.field}));")
        w("    return m;")
        w("}")
        w("")
        w(f"nlohmann::ordered_json {t.row}::toJson() const")
        w("{")
        w("    nlohmann::ordered_json j = nlohmann::ordered_json::object();")
        for c in t.columns:
            value = f"jsonField(maskSecret({c.field}))" if c.secret else f"jsonField({c.field})"
            w(f'    j["{c.field}"] = {value};')
        w("    return j;")
        w("}")
        w("")
        w(f"QString {t.row}::toString() const")
        w("{")
        w(f"    return TextForm(u\"{t.row}\")")
        for c in t.columns:
            value = f"maskSecret({c.field})" if c.secret else f"formatField({c.field})"
            w(f"        .add(u\"{c.field}\", {value})")
        w("        .finish();")
        w("}")
        w("")
        w(f"size_t qHash(const {t.row}& row, size_t seed)")
        w("{")
        for c in t.columns:
            w(f"    seed = hashField(seed, row.{c.field});")
        w("    return seed;")
        w("}")
        w("")
        w(f"ColumnMap {t.companion}::toColumns() const")
        w("{")
        w("    ColumnMap m;")
        w(f"    m.reserve({n});")
        for c in t.columns:
            w(f"    if ({c.field}.present())")
            w(f"        m.add({cpp_string(c.sql_name)}, toSqlValue({c.field}.value()));")
        w("    return m;")
        w("}")
        w("")
        w(f"quint64 {t.companion}::presentColumns() const")
        w("{")
        w("    return " + "\n        | ".join(f"(quint64({c.field}.present()) << {i})" for i, c in enumerate(t.columns)) + ";")
        w("}")
        w("")
        w(f"quint64 {t.companion}::nullColumns() const")
        w("{")
        nullable = [(i, c) for i, c in enumerate(t.columns) if c.nullable]
        if nullable:
            w("    return " + "\n        | ".join(f"(quint64({c.field}.present() && !{c.field}.value()) << {i})"
                                                  for i, c in nullable) + ";")
        else:
            w("    return 0;  // no column of this table is nullable")
        w("}")
        w("")
        w(f"void {t.companion}::appendValues(std::vector<SqlValue>& values) &&")
        w("{")
        for c in t.columns:
            w(f"    if ({c.field}.present())")
            w(f"        values.push_back(toSqlValue(std::move({c.field}).value()));")
        w("}")
        w("")
        w(f"QString {t.companion}::toString() const")
        w("{")
        w(f"    return TextForm(u\"{t.companion}\")")
        for c in t.columns:
            value = f"formatSecretSlot({c.field})" if c.secret else f"formatSlot({c.field})"
            w(f"        .add(u\"{c.field}\", {value})")
        w("        .add(u\"rowid\", formatSlot(rowid))")
        w("        .finish();")
        w("}")
        w("")
        w(f"size_t qHash(const {t.companion}& companion, size_t seed)")
        w("{")
        w("    return qHash(companion.toColumns(), seed);")
        w("}")
    w("")
    w("// ---- database base")
    for t in tables:
        w("")
        w(f"const {t.descriptor}& GeneratedAppDatabase::{t.accessor}() const")
        w("{")
        w(f"    if (!{t.accessor}_)")
        w(f"        {t.accessor}_.emplace();")
        w(f"    return *{t.accessor}_;")
        w("}")
    w("")
    w("std::vector<const TableDescriptor*> GeneratedAppDatabase::allSchemaEntities() const")
    w("{")
    w("    return {" + ", ".join(f"&{t.accessor}()" for t in tables) + "};")
    w("}")
    w("")
    w("const std::vector<const TableInfo*>& GeneratedAppDatabase::allTableInfos()")
    w("{")
    w("    static const std::vector<const TableInfo*> infos{")
    for t in tables:
        w(f"        &{t.descriptor}::tableInfo(),")
    w("    };")
    w("    return infos;")
    w("}")
    w("")
    w("}  // namespace kestrune")
    w("")
    return "\n".join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--header", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--header-include", required=True, help="how the source includes the header")
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args()
    try:
        tables = parse(args.inputs)
    except DeclarationError as e:
        print(f"gen_tables: {e}", file=sys.stderr)
        return 1
    names = [p.replace("\\", "/").rsplit("/", 1)[-1] for p in args.inputs]
    write_if_changed(args.header, header(tables, names))
    write_if_changed(args.source, source(tables, names, args.header_include))
    return 0


if __name__ == "__main__":
    sys.exit(main())
