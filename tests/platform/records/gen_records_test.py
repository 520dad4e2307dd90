"""Declaration files that the record generator must refuse, each with the file and line named."""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools", "gen_records"))

from declarations import DeclarationError, parse_text  # noqa: E402
from emit_cpp import Emitter  # noqa: E402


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


if __name__ == "__main__":
    unittest.main()
