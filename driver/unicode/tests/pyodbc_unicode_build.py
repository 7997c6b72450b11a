"""Text that is not plain ASCII through the Unicode build with pyodbc's defaults (no
setdecoding): names, statement text, parameters, fetched values and messages."""
import os
import sys
import unittest

import pyodbc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "odbc", "tests", "e2e"))
from pyodbc_sources import EachDataSource  # noqa: E402

LONG = "Ölgemälde Zoë € " * 700  # 11200 characters: past any read buffer of pyodbc


class UnicodeBuild(EachDataSource):
    DATA_SOURCES = ("quillw", "quillwpg")

    def make_table(self, cur):
        cur.execute('DROP TABLE IF EXISTS "Gemälde_w"')
        cur.execute('CREATE TABLE "Gemälde_w"("Käufer" VARCHAR(40), item VARCHAR(20000))')
        cur.execute("""INSERT INTO "Gemälde_w" VALUES('Zoë', 'Ölgemälde €')""")
        cur.execute('INSERT INTO "Gemälde_w" VALUES(?, ?)', "Zoë", "Ölgemälde €")
        cur.executemany('INSERT INTO "Gemälde_w" VALUES(?, ?)', [("Zoë", ""), ("Ölgemälde", LONG)])

    def test_values_round_trip_with_defaults(self):
        def check(cnxn, cur):
            self.make_table(cur)
            cur.execute('SELECT "Käufer", item FROM "Gemälde_w" ORDER BY LENGTH(item), item')
            self.assertEqual([d[0] for d in cur.description], ["Käufer", "item"])
            self.assertEqual(tuple(cur.fetchone()), ("Zoë", ""))
            rows = [tuple(r) for r in cur.fetchall()]
            self.assertEqual(rows, [("Zoë", "Ölgemälde €")] * 2 + [("Ölgemälde", LONG)])
            # Parameters compare equal to what the literal stored.
            n = cur.execute('SELECT COUNT(*) FROM "Gemälde_w" WHERE "Käufer" = ? AND item = ?',
                            "Zoë", "Ölgemälde €").fetchone()[0]
            self.assertEqual(n, 2)
            self.assertEqual(cur.execute('SELECT item FROM "Gemälde_w" WHERE item = ?', LONG).fetchval(), LONG)
            self.assertEqual(cur.execute("SELECT 'Zoë' || ?", "Ölgemälde").fetchval(), "ZoëÖlgemälde")
        self.each(check)

    def test_catalog_names_with_defaults(self):
        def check(cnxn, cur):
            self.make_table(cur)
            cols = [r.column_name for r in cur.columns(table="Gemälde_w")]
            self.assertEqual(cols, ["Käufer", "item"])
        self.each(check)

    def test_messages_with_defaults(self):
        def check(cnxn, cur):
            with self.assertRaises(pyodbc.Error) as caught:
                cur.execute("SELECT * FROM nicht_da_ö")
            self.assertIn("nicht_da_ö", str(caught.exception))
            # ODBC 3 states, not the 2.x ones.
            self.assertFalse(caught.exception.args[0].startswith("S1"), caught.exception.args)
            # The handle still works after the failure.
            self.assertEqual(cur.execute("SELECT 'ü'").fetchval(), "ü")
        self.each(check)


if __name__ == "__main__":
    unittest.main()
