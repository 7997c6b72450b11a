"""pyodbc's fast_executemany (a parameter array bound by row, with a bind offset) through
the Unicode build gives what it gives directly: every row stored, in one execution."""
import os
import sys
import unittest

import pyodbc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "odbc", "tests", "e2e"))
from pyodbc_sources import data_sources  # noqa: E402

ROWS = [(i, "text %d é €" % i if i % 9 else None, i * 0.5) for i in range(3000)]
# More than one message of the bridge holds: 50 characters in each of 20,000 rows.
LONG_ROWS = [(i, ("row %d " % i).ljust(50, "x"), i * 0.25) for i in range(20000)]


def run(dsn, rows, key=""):
    cnxn = pyodbc.connect("DSN=" + dsn, autocommit=False)
    try:
        cur = cnxn.cursor()
        cur.execute("DROP TABLE IF EXISTS fast_rows")
        cur.execute("CREATE TABLE fast_rows(n INTEGER %s, t VARCHAR(50), d FLOAT)" % key)
        cnxn.commit()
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

    def test_an_array_larger_than_a_message_arrives_whole(self):
        for bridge in data_sources("quillw", "quillwpg")[1:]:
            with self.subTest(dsn=bridge):
                expected = run("pgdb", LONG_ROWS)
                self.assertEqual(len(expected), len(LONG_ROWS))
                self.assertEqual(run(bridge, LONG_ROWS), expected)

    def test_a_failing_row_late_in_a_long_array_fails_it_all(self):
        rows = list(LONG_ROWS)
        rows[17000] = (0, "a key already taken", 0.0)
        for bridge in data_sources("quillw", "quillwpg")[1:]:
            with self.subTest(dsn=bridge):
                outcomes = []
                for dsn in ("pgdb", bridge):
                    try:
                        run(dsn, rows, "PRIMARY KEY")
                        outcomes.append("stored")
                    except pyodbc.IntegrityError as e:
                        outcomes.append(e.args[0])
                self.assertEqual(outcomes[1], outcomes[0])
                self.assertEqual(outcomes[0], "23505")
                cnxn = pyodbc.connect("DSN=" + bridge)
                try:
                    left = cnxn.cursor().execute("SELECT COUNT(*) FROM fast_rows").fetchone()[0]
                finally:
                    cnxn.close()
                self.assertEqual(left, 0)


if __name__ == "__main__":
    unittest.main()
