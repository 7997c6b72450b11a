#!/usr/bin/python3
"""`gavwis2 upload` and `gavwis2 remove-images` as whole processes with no display, against a
local FTP server: the files in the web folder, the status lines on stderr, the failures with
their messages and exit codes, and the percentage line only a terminal gets."""
import os
import pty
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "tests", "support"))
from cli_support import copy_program, headless_env, read_until_closed, write_settings  # noqa: E402

PROGRAM = PEER = None


class Server:
    def __init__(self, rate=0):
        self.dir = tempfile.mkdtemp()
        self.root = os.path.join(self.dir, "root")
        portfile = os.path.join(self.dir, "port")
        self.log = open(os.path.join(self.dir, "log"), "w")
        self.p = subprocess.Popen(["/usr/bin/python3", PEER, "--root", self.root, "--portfile", portfile,
                                   "--lifetime", "120"] + (["--rate", str(rate)] if rate else []),
                                  stdout=self.log, stderr=self.log)
        deadline = time.monotonic() + 10
        while not os.path.exists(portfile) and time.monotonic() < deadline:
            time.sleep(0.02)
        with open(portfile) as f:
            self.port = int(f.read())
        os.makedirs(os.path.join(self.root, "www", "pics"), exist_ok=True)

    def stop(self):
        self.p.kill()
        self.p.wait(10)
        self.log.close()
        shutil.rmtree(self.dir)

    def files(self, sub):
        return sorted(os.listdir(os.path.join(self.root, sub)))


class Transfer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.dir, self.exe = copy_program(PROGRAM)
        self.settings = os.path.join(self.dir, "settings.ini")
        self.write_settings()
        self.pics = []
        for name, size in (("one.jpg", 70000), ("two.gif", 10)):
            path = os.path.join(self.dir, name)
            with open(path, "wb") as f:
                f.write(os.urandom(size))
            self.pics.append(path)
        db = sqlite3.connect(os.path.join(self.dir, "gw2.mdb"))
        cur = db.execute("INSERT INTO Items (ShortDescription, Picture1Path, Picture3Path) VALUES (?, ?, ?)",
                         ("lamp", self.pics[0], self.pics[1]))
        self.item = str(cur.lastrowid)
        db.commit()
        db.close()

    def tearDown(self):
        shutil.rmtree(self.dir)
        for f in os.listdir(os.path.join(self.server.root, "www", "pics")):
            os.remove(os.path.join(self.server.root, "www", "pics", f))

    def write_settings(self, **values):
        base = {"RemoteHost": "127.0.0.1", "RemotePort": str(self.server.port), "FTPUserid": "seller",
                "FTPPassword": "secret", "ImageLoc": "http://pics.example/", "AuctionDir": "pics/",
                "UploadRelative": "True", "Passive": "1"}
        base.update(values)
        write_settings(self.settings, base)

    def env(self):
        return headless_env(self.settings)

    def run_cmd(self, *args):
        return subprocess.run([self.exe, *args], env=self.env(), capture_output=True, text=True, timeout=60)

    def test_upload_then_remove(self):
        r = self.run_cmd("upload", "--item", self.item)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.server.files("www/pics"), ["one.jpg", "two.gif"])
        with open(os.path.join(self.server.root, "www", "pics", "one.jpg"), "rb") as f, open(self.pics[0], "rb") as g:
            self.assertEqual(f.read(), g.read())
        lines = r.stderr.splitlines()
        self.assertEqual(lines[0], "Connecting to 127.0.0.1")
        self.assertIn("Transferring Image file %s to FTP Host: 127.0.0.1 into Relative path pics/one.jpg"
                      % self.pics[0], lines)
        self.assertEqual(lines[-1], "Logging off.  Bye!")
        self.assertNotIn("%", r.stderr)  # no percentage line off a terminal
        self.assertEqual(r.stdout, "")

        r = self.run_cmd("remove-images", "--item", self.item)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.server.files("www/pics"), [])
        # Again: the files are gone already, which is no failure.
        r = self.run_cmd("remove-images", "--item", self.item)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_absolute_folder(self):
        os.makedirs(os.path.join(self.server.root, "abs"), exist_ok=True)
        self.write_settings(AuctionDir="abs/", UploadRelative="False", Passive="0")
        r = self.run_cmd("upload", "--item", self.item)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.server.files("abs"), ["one.jpg", "two.gif"])
        r = self.run_cmd("remove-images", "--item", self.item)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.server.files("abs"), [])

    def test_failures(self):
        cases = [
            ({"FTPPassword": "wrong"}, ["upload", "--item", self.item], 1, "Unable to log in to server."),
            ({"AuctionDir": "missing/"}, ["upload", "--item", self.item], 1, "Remote file is unavailable."),
            ({"RemoteHost": " "}, ["upload", "--item", self.item], 1,
             "A Remote Host must be specified on the options screen before uploading images."),
            ({"ImageLoc": ""}, ["remove-images", "--item", self.item], 1,
             "A Web Root Location must be specified before uploading images."),
            ({}, ["upload", "--item", "999"], 1, "no item with ID 999"),
            ({}, ["upload"], 2, "--item ID is required"),
        ]
        for settings, args, code, text in cases:
            with self.subTest(args=args, settings=settings):
                self.write_settings(**settings)
                r = self.run_cmd(*args)
                self.assertEqual(r.returncode, code, r.stderr)
                self.assertIn(text, r.stderr)
        self.assertEqual(self.server.files("www/pics"), [])
        self.assertEqual(self.server.files("www"), ["pics"])
        # A picture that is not on disk stops before anything is sent.
        self.write_settings()
        os.remove(self.pics[1])
        r = self.run_cmd("upload", "--item", self.item)
        self.assertEqual(r.returncode, 1)
        self.assertIn("Can't find graphic file: %s. Upload not performed." % self.pics[1], r.stderr)
        self.assertEqual(self.server.files("www/pics"), [])

    def test_ctrl_c_stops_and_leaves_no_partial_file(self):
        slow = Server(rate=256 * 1024)
        try:
            self.write_settings(RemotePort=str(slow.port))
            with open(self.pics[0], "wb") as f:
                f.write(os.urandom(16 * 1024 * 1024))
            p = subprocess.Popen([self.exe, "upload", "--item", self.item], env=self.env(),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            deadline = time.monotonic() + 20
            pics = os.path.join(slow.root, "www", "pics")
            while time.monotonic() < deadline and not os.listdir(pics):
                time.sleep(0.05)
            time.sleep(0.5)
            p.send_signal(signal.SIGINT)
            _, err = p.communicate(timeout=30)
            self.assertEqual(p.returncode, 130, err)
            self.assertIn("interrupted", err)
            self.assertNotIn("two.gif", "".join(slow.files("www/pics")))
            self.assertNotIn("one.jpg", slow.files("www/pics"))
            self.assertTrue(err.rstrip().endswith("interrupted"), err)
            self.assertIn("Logging off.  Bye!", err)
        finally:
            slow.stop()

    def test_terminal_gets_one_redrawn_line(self):
        big = os.path.join(self.dir, "one.jpg")
        with open(big, "wb") as f:
            f.write(os.urandom(3 * 1024 * 1024))
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(self.exe, [self.exe, "upload", "--item", self.item], self.env())
        out = read_until_closed(fd, 30)
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0, out)
        text = out.decode()
        self.assertIn("%", text)
        self.assertIn("\r\x1b[K", text)
        self.assertTrue(text.rstrip().endswith("Logging off.  Bye!"), text[-200:])


if __name__ == "__main__":
    PROGRAM, PEER = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
