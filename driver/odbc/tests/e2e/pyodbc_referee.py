"""pyodbc as an outside referee: one script run directly against the server's SQLite
data source and through the bridge, with and without the BulkRowset key; every
answer must be the same."""
import datetime
import decimal
import sys
import unittest

import pyodbc

# Per back end: the server's own data source, read directly, and the bridge to it.
BACK_ENDS = {
    "SQLite": ("DSN=srvdb", {"bridge": "DSN=quill", "bridge with BulkRowset": "DSN=quill_bulk"}),
    "PostgreSQL": ("DSN=pgdb", {"bridge": "DSN=quillpg", "bridge with BulkRowset": "DSN=quillpg;BulkRowset=50"}),
}


# The bridge is an ODBC 2 driver: catalog rows name dates and times by their ODBC 2
# codes, where an ODBC 3 driver answers an ODBC 3 application with the new ones, and
# the ODBC 3 subcode of a date or time may be left empty.
ODBC2_TYPES = {91: 9, 92: 10, 93: 11}


def odbc2(row):
    """A SQLColumns row (catalog and schema left out) in ODBC 2 terms."""
    row = list(row)
    if row[2] in ODBC2_TYPES:
        row[2] = ODBC2_TYPES[row[2]]  # DATA_TYPE
        row[12] = None  # SQL_DATETIME_SUB
    row[11] = ODBC2_TYPES.get(row[11], row[11])  # SQL_DATA_TYPE
    return tuple(row)


def session(connect):
    """What an application sees, step by step, as a list of comparable values."""
    seen = []
    cnxn = pyodbc.connect(connect, autocommit=False)
    cnxn.setdecoding(pyodbc.SQL_CHAR, encoding="utf-8", ctype=pyodbc.SQL_CHAR)
    cur = cnxn.cursor()
    cur.execute("DROP TABLE IF EXISTS ref_lines")
    cur.execute("DROP TABLE IF EXISTS ref_items")
    cur.execute(
        "CREATE TABLE ref_items(id INTEGER PRIMARY KEY, qty INTEGER, price FLOAT, amount DECIMAL(10,2), "
        "name VARCHAR(40), sold DATE)"
    )
    cur.execute("CREATE INDEX ref_items_name ON ref_items(name)")
    cur.execute("CREATE TABLE ref_lines(line INTEGER PRIMARY KEY, item INTEGER REFERENCES ref_items(id))")
    rows = [
        (i, i * 3, i / 4, decimal.Decimal(i) / 8, "item %d" % i, datetime.date(2024, 1 + i % 12, 1 + i % 28))
        for i in range(1, 121)
    ]
    rows.append((121, None, None, None, None, None))
    cur.executemany("INSERT INTO ref_items VALUES(?, ?, ?, ?, ?, ?)", rows)
    cnxn.commit()

    cur.execute("SELECT id, qty, price, amount, name, sold FROM ref_items ORDER BY id")
    seen.append(("description", [d[:2] + d[4:] for d in cur.description]))
    seen.append(("fetchone", tuple(cur.fetchone())))
    seen.append(("fetchmany", [tuple(r) for r in cur.fetchmany(7)]))
    seen.append(("fetchall", [tuple(r) for r in cur.fetchall()]))
    seen.append(("after the end", cur.fetchone()))
    seen.append(("parameters", [tuple(r) for r in cur.execute(
        "SELECT name, qty FROM ref_items WHERE price > ? AND name LIKE ? ORDER BY id", 29.5, "item 1%").fetchall()]))

    seen.append(("tables", sorted(tuple(r)[2:4] for r in cur.tables(table="ref_%"))))
    # The 18 standard columns: PostgreSQL's driver adds the table's object id, new with
    # every CREATE TABLE.
    seen.append(("columns", [odbc2(tuple(r)[2:18]) for r in cur.columns(table="ref_items")]))
    seen.append(("primaryKeys", [tuple(r)[2:] for r in cur.primaryKeys(table="ref_items")]))
    seen.append(("statistics", sorted(tuple(str(v) for v in tuple(r)[2:]) for r in cur.statistics(table="ref_items"))))

    for bad in ("SELEC 1", "SELECT * FROM no_such_table"):
        try:
            cur.execute(bad)
            seen.append(("no error for", bad))
        except pyodbc.Error as e:
            # The state is the back end's; its message text follows the maker's prefix.
            seen.append(("error", e.args[0], e.args[1].split("]")[-1].split("(")[0].strip()))
            cnxn.rollback()  # a failed statement ends a PostgreSQL transaction

    cur.execute("INSERT INTO ref_items(id, name) VALUES(500, 'rolled back')")
    cnxn.rollback()
    cur.execute("INSERT INTO ref_items(id, name) VALUES(501, 'committed')")
    cnxn.commit()
    seen.append(("after commit and rollback",
                 [tuple(r) for r in cur.execute("SELECT id, name FROM ref_items WHERE id > 121").fetchall()]))
    cnxn.close()
    return seen


class Referee(unittest.TestCase):
    def test_bridge_answers_as_direct_access(self):
        sources = pyodbc.dataSources()
        for back_end, (direct, bridges) in BACK_ENDS.items():
            if direct[4:] not in sources:
                print("%s: no such data source here, skipped" % back_end, file=sys.stderr)
                continue
            expected = session(direct)
            for label, connect in bridges.items():
                got = session(connect)
                for want, have in zip(expected, got):
                    self.assertEqual(want, have, "%s: %s differs from direct access" % (back_end, label))
                self.assertEqual(len(expected), len(got))


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
