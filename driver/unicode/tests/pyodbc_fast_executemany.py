"""pyodbc's fast_executemany (a parameter array bound by row, with a bind offset) through
the Unicode build gives what it gives directly: every row stored, in one execution."""
import os
import sys
import unittest

import pyodbc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "odbc", "tests", "e2e"))
from pyodbc_sources import data_sources  # noqa: E402

ROWS = [(i, "text %d é €" % i if i % 9 else None, i * 0.5) for i in range(3000)]


def run(dsn, rows):
    cnxn = pyodbc.connect("DSN=" + dsn, autocommit=False)
    try:
        cur = cnxn.cursor()
        cur.execute("DROP TABLE IF EXISTS fast_rows")
        cur.execute("CREATE TABLE fast_rows(n INTEGER, t VARCHAR(50), d FLOAT)")
        cur.fast_executemany = True
        cur.executemany("INSERT INTO fast_rows VALUES (?, ?, ?)", rows)
        cnxn.commit()
        return [tuple(r) for r in cur.execute("SELECT n, t, d FROM fast_rows ORDER BY n").fetchall()]
    finally:
        cnxn.close()


class FastExecuteMany(unittest.TestCase):
    def test_rows_arrive_as_directly(self):
        for bridge in data_sources("quillw", "quillwpg"):
            with self.subTest(dsn=bridge):
                # SQLite's driver itself crashes on fast_executemany: there the rows as sent
                # are the reference.
                expected = run("pgdb", ROWS) if bridge == "quillwpg" else ROWS
                self.assertEqual(len(expected), len(ROWS))
                self.assertEqual(run(bridge, ROWS), expected)


if __name__ == "__main__":
    unittest.main()
