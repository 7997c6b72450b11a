"""The bridge's data sources a pyodbc test runs against: SQLite always, PostgreSQL when the
fixture started a cluster."""
import os
import unittest

import pyodbc


def data_sources(sqlite_dsn, postgres_dsn):
    names = [sqlite_dsn]
    if os.path.exists(os.path.join(os.environ["ODBCSYSINI"], "pg", "port")):
        names.append(postgres_dsn)
    return names


class EachDataSource(unittest.TestCase):
    """Runs a test body once per data source, on a fresh autocommit connection."""
    DATA_SOURCES = ()

    def each(self, test):
        for dsn in data_sources(*self.DATA_SOURCES):
            with self.subTest(dsn=dsn):
                cnxn = pyodbc.connect("DSN=" + dsn, autocommit=True)
                try:
                    test(cnxn, cnxn.cursor())
                finally:
                    cnxn.close()
