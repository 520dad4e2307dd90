"""Declaration files that the record generator must refuse, each with the file and line named."""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools", "gen_records"))

from declarations import DeclarationError, parse_text  # noqa: E402
from emit_cpp import Emitter  # noqa: E402
from emit_rows import RowsEmitter, RowsInput  # noqa: E402


class RefusedDeclarations(unittest.TestCase):
    CASES = [
        ("field twice", "record A\n  x: Int\n  x: String\n", 3),
        ("unknown field option", "record A\n  x: Int size=3\n", 2),
        ("keyword as field", "record A\n  class: Int\n", 2),
        ("generated member name", "record A\n  toJson: Int\n", 2),
        ("unbalanced type", "record A\n  x: List<Int\n", 2),
        ("wrong type arity", "record A\n  x: OrderedMap<String>\n", 2),
        ("bad json option", "record A json=both\n  x: Int\n", 1),
        ("method without semicolon", "record A\n  method int f() const\n", 2),
        ("empty default", "record A\n  x: Int =\n", 2),
        ("indented line first", "  x: Int\n", 1),
        ("value lacks attribute", 'enum E\n  attr label: String\n  a label="A"\n  b\n', 4),
        ("unknown attribute", 'enum E\n  attr label: String\n  a colour="red"\n', 3),
        ("integer attribute not a number", "enum E\n  attr value: Int\n  a value=x\n", 3),
        ("lookup on a real attribute", "enum E\n  attr weight: Double lookup\n  a weight=1.0\n", 2),
        ("value twice", "enum E\n  values a, b, a\n", 2),
        ("value clashes with member", "enum E\n  values name\n", 2),
        ("enumeration without values", "enum E\nrecord A\n  x: Int\n", 1),
        ("name declared twice", "enum A\n  values a\nrecord A\n  x: Int\n", 3),
        ("unknown top-level word", "struct A\n", 1),
        ("column option without a row", "record A\n  x: Int64 column=y\n", 2),
        ("second row line", "record A\n  row R\n  row S\n", 3),
        ("unknown row option", "record A\n  row R table=r\n", 2),
        ("option beside column=-", "record A\n  row R\n  x: Int64 column=- from=f\n", 3),
        ("to= without from=", "record A\n  row R\n  x: String to=f\n", 3),
        ("from= without to= in a companion", "record A\n  row R companion=C\n  x: List<Int> from=f\n", 3),
        ("function read with a fallback", "enum E\n  values a\nrecord A\n  row R\n  e: E from=f fallback=a\n", 5),
    ]

    def test_each_is_refused_with_its_line(self):
        for title, text, line in self.CASES:
            with self.subTest(title):
                with self.assertRaises(DeclarationError) as caught:
                    parse_text("x.records", text)
                self.assertTrue(str(caught.exception).startswith(f"x.records:{line}: "), str(caught.exception))


class AcceptedDeclarations(unittest.TestCase):
    def test_options_defaults_and_docs_reach_the_output(self):
        text = (
            'include "a/b.h"\n'
            "## Doc of R.\n"
            "record R json=readwrite\n"
            "  ## Doc of x.\n"
            '  x: List<Int?> key="y" = {1, 2}\n'
            "  when: DateTime?\n"
            "  m: OrderedMap<String, R2>\n"
            "  method int f() const;\n"
            "enum E\n"
            "  attr label: String lookup\n"
            '  a label="Say \\"hi\\""\n'
        )
        d = parse_text("x.records", text)
        [record] = d.records
        self.assertEqual([f.name for f in record.fields], ["x", "when", "m"])
        self.assertEqual(record.fields[0].type.cpp(), "QList<std::optional<int>>")
        self.assertEqual(record.fields[0].key, "y")
        self.assertEqual(record.fields[0].default, "{1, 2}")
        self.assertFalse(record.fields[1].required)
        self.assertTrue(record.fields[2].required)
        header = Emitter(d, "x.records", "x.g.h").header()
        source = Emitter(d, "x.records", "x.g.h").source()
        self.assertIn('#include "a/b.h"', header)
        self.assertIn("// Doc of R.", header)
        self.assertIn("// Doc of x.", header)
        self.assertIn("QList<std::optional<int>> x = {1, 2};", header)
        self.assertIn("    int f() const;", header)
        self.assertIn('json["y"] = records::toJson(x_);', source)
        self.assertIn('QStringLiteral("Say \\"hi\\"")', source)


class RowMapping(unittest.TestCase):
    ENUM = "enum E\n  attr code: Int lookup\n  a code=1\n  b code=2\n"

    def emit(self, *texts):
        inputs = [RowsInput(parse_text(f"{i}.records", text), f"d/{i}.h", f"{i}.records") for i, text in enumerate(texts)]
        emitter = RowsEmitter(inputs, "rows.g.h")
        return emitter.header(), emitter.source()

    def test_what_the_row_names_must_exist(self):
        cases = [
            ("fallback not a value", self.ENUM + "record A\n  row R\n  e: E fallback=c\n", 7),
            ("stored not a lookup attribute", self.ENUM + "record A\n  row R\n  e: E stored=name\n", 7),
            ("fallback on a text", "record A\n  row R\n  x: String fallback=a\n", 3),
            ("list without a function", "record A\n  row R\n  x: List<Int>\n", 3),
        ]
        for title, text, line in cases:
            with self.subTest(title):
                with self.assertRaises(DeclarationError) as caught:
                    self.emit(text)
                self.assertTrue(str(caught.exception).startswith(f"0.records:{line}: "), str(caught.exception))

    def test_conversions_of_each_kind(self):
        header, source = self.emit(
            self.ENUM,
            "record A\n  row R companion=RsCompanion\n  when: DateTime? column=at\n  e: E stored=code fallback=a\n"
            "  n: E? fallback=b\n  w: List<W> from=readW to=writeW\n  given: List<Int> column=-\n"
            "  left: String? column=-\n",
        )
        self.assertIn('#include "d/1.h"', header)
        self.assertNotIn('#include "d/0.h"', header)
        self.assertIn("A toA(const R& row, QList<int> given);", header)
        self.assertIn("RsCompanion toRsCompanion(const A& record);", header)
        self.assertIn(".when = dateTimeOf(row.at),", source)
        self.assertIn('.e = E::fromCodeOr(storedInt(row.e, "e"), E::a),', source)
        self.assertIn(".n = mapOptional(row.n, [](const auto& stored) { return E::fromNameOr(stored, E::b); }),", source)
        self.assertIn(".w = readW(row.w),", source)
        self.assertIn(".given = std::move(given),", source)
        self.assertNotIn(".left", source)
        self.assertIn("companion.at = msecsOf(record.when());", source)
        self.assertIn("companion.e = record.e().code();", source)
        self.assertIn("companion.w = writeW(record.w());", source)
        self.assertNotIn("companion.given", source)


if __name__ == "__main__":
    unittest.main()
