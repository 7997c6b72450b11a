#!/usr/bin/python3
"""`gavwis2 end` as a whole process with no display: the end-of-auction save step on an item of
a copied program folder, checked in the database file; failures print a message and exit
non-zero."""
import os
import shutil
import sqlite3
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "tests", "support"))
from cli_support import copy_program, headless_env  # noqa: E402

PROGRAM = None


class End(unittest.TestCase):
    def setUp(self):
        self.dir, self.exe = copy_program(PROGRAM)
        self.db = os.path.join(self.dir, "gw2.mdb")
        self.settings = os.path.join(self.dir, "settings.ini")
        open(self.settings, "w").close()
        con = sqlite3.connect(self.db)
        cur = con.execute("INSERT INTO Items (ShortDescription, EbayID, SalePrice, DatePaymentRecd, BuyerEmail)"
                          " VALUES ('lamp', '777', 100000, '2026-03-04T10:00:00', 'old@example.net')")
        self.item = str(cur.lastrowid)
        con.commit()
        con.close()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_end(self, *args):
        return subprocess.run([self.exe, "end", *args], env=headless_env(self.settings), capture_output=True,
                              text=True, timeout=60)

    def row(self, *columns):
        con = sqlite3.connect(self.db)
        r = con.execute("SELECT %s FROM Items WHERE ID = ?" % ", ".join(columns), (self.item,)).fetchone()
        con.close()
        return r

    def test_fields_are_saved_with_the_window_rules(self):
        r = self.run_end("--item", self.item, "--buyer-email", "b@x.example", "--sale-price", "$1,234.50",
                         "--shipped", "3/9/2026 2:05:00 PM")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.row("BuyerEmail", "SalePrice", "DateItemShipped", "DatePaymentRecd"),
                         ("b@x.example", 12345000, "2026-03-09T14:05:00", "2026-03-04T10:00:00"))
        self.assertIn("SalePrice: $1,234.50", r.stdout.splitlines())
        self.assertIn("DateItemShipped: 3/9/2026 2:05:00 PM", r.stdout.splitlines())
        self.assertEqual(r.stderr, "")

    def test_empty_and_bad_dates_become_null_and_bad_amounts_zero(self):
        r = self.run_end("--item", self.item, "--paid", "", "--shipped", "tomorrow", "--sale-price", "lots")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.row("DatePaymentRecd", "DateItemShipped", "SalePrice"), (None, None, 0))
        self.assertIn("DatePaymentRecd: ", r.stdout.splitlines())

    def test_failures(self):
        cases = [
            (["--item", "999"], 1, "gavwis2 end: no item with ID 999"),
            (["--item", "x"], 2, "gavwis2 end: --item takes an item ID"),
            ([], 2, "gavwis2 end: --item is required"),
            (["--item", self.item, "--colour", "red"], 2, "gavwis2 end: unexpected argument"),
            (["--item", self.item, "--buyer-email", "a" * 81], 2, "takes at most 80 characters"),
            (["--item", self.item, "--database", os.path.join(self.dir, "none.mdb")], 1, ""),
        ]
        for args, code, text in cases:
            r = self.run_end(*args)
            self.assertEqual(r.returncode, code, (args, r.stderr))
            self.assertIn(text, r.stderr, args)
            self.assertNotEqual(r.stderr.strip(), "", args)
        self.assertEqual(self.row("BuyerEmail", "SalePrice"), ("old@example.net", 100000))


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
