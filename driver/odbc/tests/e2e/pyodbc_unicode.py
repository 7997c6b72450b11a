"""Text that is not plain ASCII through pyodbc with its defaults: names, statement text,
parameters and messages; values read back once pyodbc reads text as 8-bit UTF-8."""
import unittest

import pyodbc

from pyodbc_sources import EachDataSource


class PyodbcUnicode(EachDataSource):
    DATA_SOURCES = ("quill", "quillpg")

    def make_table(self, cur):
        cur.execute("DROP TABLE IF EXISTS py_wide")
        cur.execute('CREATE TABLE py_wide("Käufer" VARCHAR(40), item VARCHAR(40))')
        cur.execute("INSERT INTO py_wide VALUES('Zoë', 'Ölgemälde €')")
        cur.execute("INSERT INTO py_wide VALUES(?, ?)", "Zoë", "Ölgemälde €")

    def test_names_statements_and_parameters_with_defaults(self):
        def check(cnxn, cur):
            self.make_table(cur)
            # The literal and the parameters stored the same characters.
            rows = cur.execute('SELECT COUNT(*) FROM py_wide WHERE "Käufer" = ? AND item = ?',
                               "Zoë", "Ölgemälde €").fetchone()
            self.assertEqual(rows[0], 2)
            self.assertEqual(cur.execute("SELECT COUNT(*) FROM py_wide WHERE item LIKE 'Ölgem%'").fetchone()[0], 2)
            cur.execute('SELECT "Käufer" FROM py_wide')
            self.assertEqual([d[0] for d in cur.description], ["Käufer"])
        self.each(check)

    def test_messages_with_defaults(self):
        def check(cnxn, cur):
            with self.assertRaises(pyodbc.Error) as caught:
                cur.execute("SELECT * FROM nicht_da_ö")
            self.assertIn("nicht_da_ö", str(caught.exception))
        self.each(check)

    def test_values_read_back_as_utf8(self):
        # pyodbc reads text as wide characters by default, which unixODBC narrows for a
        # 2.x driver; reading it as UTF-8 gives it back exactly.
        def check(cnxn, cur):
            for kind in (pyodbc.SQL_CHAR, pyodbc.SQL_WCHAR):
                cnxn.setdecoding(kind, encoding="utf-8", ctype=pyodbc.SQL_CHAR)
            self.make_table(cur)
            rows = cur.execute('SELECT "Käufer", item FROM py_wide').fetchall()
            self.assertEqual([tuple(r) for r in rows], [("Zoë", "Ölgemälde €")] * 2)
        self.each(check)


if __name__ == "__main__":
    unittest.main()
