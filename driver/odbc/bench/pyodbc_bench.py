#!/usr/bin/python3
"""pyodbc as it comes, directly and through the bridge (Unicode build, no keys set),
on SQLite and a throwaway PostgreSQL cluster; prints the ratios of one run.

  pyodbc_bench.py <bin folder> [--rows N] [--inserts N] [--runs N] [--only sqlite|postgresql]

The bin folder holds quillnet-server and libquillnetw.so (make bench-pyodbc passes it).
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PG_FIXTURE = os.path.join(HERE, "..", "tests", "e2e", "pg_fixture.sh")
SQLITE_DRIVER = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"
PG_DRIVER = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"


# The back ends' data sources, which the server reads too.
def write_sources(tmp, binary, pg_port):
    with open(os.path.join(tmp, "odbcinst.ini"), "w") as f:
        f.write(f"[Quill Net Unicode]\nDriver = {os.path.join(binary, 'libquillnetw.so')}\n\n")
        f.write(f"[SQLite3]\nDriver = {SQLITE_DRIVER}\n\n[PostgreSQL]\nDriver = {PG_DRIVER}\n")
    with open(os.path.join(tmp, "odbc.ini"), "w") as f:
        f.write(f"[sqlite]\nDriver = SQLite3\nDatabase = {os.path.join(tmp, 'bench.db')}\n\n")
        if pg_port:
            f.write(f"[postgresql]\nDriver = PostgreSQL\nServername = 127.0.0.1\nPort = {pg_port}\n"
                    f"Database = postgres\nUsername = postgres\n\n")


# The same data sources through the bridge, with no BulkRowset: what a user who adds no key gets.
def write_bridge_sources(tmp, server_port):
    with open(os.path.join(tmp, "odbc.ini"), "a") as f:
        for name in ("sqlite", "postgresql"):
            f.write(f"[bridge_{name}]\nDriver = Quill Net Unicode\nServerDSN = {name}\nNetworkAddr = 127.0.0.1\n"
                    f"ServerPort = {server_port}\n\n")


def start_server(binary, tmp):
    with open(os.path.join(tmp, "server.conf"), "w") as f:
        f.write("Expose = sqlite, postgresql\n")
    port_file = os.path.join(tmp, "port")
    log = open(os.path.join(tmp, "server.log"), "w")
    proc = subprocess.Popen([os.path.join(binary, "quillnet-server"), "--config", os.path.join(tmp, "server.conf"),
                             "--listen", "127.0.0.1", "--port", "0", "--port-file", port_file],
                            stdout=log, stderr=log, stdin=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(port_file) and open(port_file).read().strip():
            return proc, int(open(port_file).read())
        time.sleep(0.05)
    proc.kill()
    sys.exit("quillnet-server did not start; see " + log.name)


def populate(pyodbc, dsn, rows, postgres):
    c = pyodbc.connect("DSN=" + dsn, autocommit=True)
    cur = c.cursor()
    cur.execute("DROP TABLE IF EXISTS bench")
    cur.execute("DROP TABLE IF EXISTS bench_in")
    double = "DOUBLE PRECISION" if postgres else "DOUBLE"
    cur.execute(f"CREATE TABLE bench(id INTEGER, name VARCHAR(50), price {double})")
    cur.execute(f"CREATE TABLE bench_in(id INTEGER, name VARCHAR(50), price {double})")
    if postgres:
        cur.execute("INSERT INTO bench SELECT i, 'item number ' || i || ' of the table', i * 0.25 "
                    f"FROM generate_series(1, {rows}) AS i")
    else:
        cur.execute("INSERT INTO bench WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                    f"WHERE i < {rows}) SELECT i, 'item number ' || i || ' of the table', i * 0.25 FROM n")
    c.close()


def fetchall(pyodbc, dsn):
    c = pyodbc.connect("DSN=" + dsn)
    start = time.perf_counter()
    rows = c.cursor().execute("SELECT id, name, price FROM bench").fetchall()
    seconds = time.perf_counter() - start
    c.close()
    return seconds, rows


def executemany(pyodbc, dsn, count, fast):
    c = pyodbc.connect("DSN=" + dsn)
    cur = c.cursor()
    cur.execute("DELETE FROM bench_in")
    c.commit()
    cur.fast_executemany = fast
    data = [(i, "item number %d" % i, i * 0.25) for i in range(count)]
    start = time.perf_counter()
    try:
        cur.executemany("INSERT INTO bench_in(id, name, price) VALUES (?, ?, ?)", data)
        c.commit()
    except pyodbc.Error as e:
        c.close()
        return None, str(e).split("\n")[0][:90]
    seconds = time.perf_counter() - start
    stored = cur.execute("SELECT COUNT(*) FROM bench_in").fetchone()[0]
    c.close()
    if stored != count:
        return None, "stored %d rows of %d" % (stored, count)
    return seconds, None


# One measurement in a process of its own: a data source's driver may crash on it.
def measure(kind, dsn, count):
    proc = subprocess.run([sys.executable, os.path.abspath(__file__), "--measure", kind, dsn, str(count)],
                          capture_output=True, text=True)
    if proc.returncode != 0:
        return None, "crashed (exit %d)" % proc.returncode, None
    seconds, error, digest = proc.stdout.rstrip("\n").split("\t")
    return (float(seconds) if not error else None), error, digest


# The best of `runs` turns, direct and bridge taking turns so that load elsewhere hits both.
def best_of(kind, direct, bridge, count, runs):
    best = {}
    for _ in range(runs):
        for dsn in (direct, bridge):
            seconds, error, digest = measure(kind, dsn, count)
            if error or dsn not in best or (best[dsn][0] is not None and seconds < best[dsn][0]):
                best[dsn] = (seconds, error, digest)
        if any(best[d][1] for d in best):
            break
    return best[direct], best[bridge]


def run_backend(pyodbc, name, rows, inserts, runs):
    postgres = name == "postgresql"
    print(f"\n== {name}: {rows} rows of (int, varchar(50), double); executemany of {inserts} rows")
    populate(pyodbc, name, rows, postgres)
    direct, bridge = name, "bridge_" + name
    for kind, what, count in (("fetchall", "fetchall()", rows),
                              ("executemany", "executemany, one execute per row", inserts),
                              ("fast_executemany", "executemany, fast_executemany", inserts)):
        (d, derr, ddigest), (b, berr, bdigest) = best_of(kind, direct, bridge, count, runs)
        if derr or berr:
            print(f"{what:34} direct: {derr or '%.3f s' % d}; bridge: {berr or '%.3f s' % b}")
            continue
        same = "same rows" if ddigest == bdigest else "ROWS DIFFER"
        print(f"{what:34} direct {d:7.3f} s  bridge {b:7.3f} s  ratio {d / b:6.2f}  "
              f"({b / count * 1e6:.1f} us per row through the bridge; {same})")
        sys.stdout.flush()


def measure_here(kind, dsn, count):
    import hashlib
    import pyodbc
    pyodbc.pooling = False
    if kind == "fetchall":
        seconds, rows = fetchall(pyodbc, dsn)
        if len(rows) != count:
            return None, "read %d rows of %d" % (len(rows), count), ""
        return seconds, "", hashlib.sha1(repr([tuple(r) for r in rows]).encode()).hexdigest()
    seconds, error = executemany(pyodbc, dsn, count, kind == "fast_executemany")
    return seconds, error or "", ""


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--measure":
        seconds, error, digest = measure_here(sys.argv[2], sys.argv[3], int(sys.argv[4]))
        print("%s\t%s\t%s" % (seconds or 0, error.replace("\t", " "), digest))
        return
    p = argparse.ArgumentParser()
    p.add_argument("bin")
    p.add_argument("--rows", type=int, default=200000)
    p.add_argument("--inserts", type=int, default=20000)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--only", choices=["sqlite", "postgresql"])
    a = p.parse_args()
    binary = os.path.abspath(a.bin)
    tmp = tempfile.mkdtemp(prefix="qn-pybench-")
    os.chmod(tmp, 0o755)  # the cluster's folder inside it belongs to the postgres user
    pg_dir = os.path.join(tmp, "pg")
    server = None
    try:
        pg_port = None
        if a.only != "sqlite":
            subprocess.run(["bash", PG_FIXTURE, "start", pg_dir], check=False, stdout=subprocess.DEVNULL)
            if os.path.exists(os.path.join(pg_dir, "port")):
                pg_port = int(open(os.path.join(pg_dir, "port")).read())
            else:
                print("PostgreSQL not available: skipped")
        write_sources(tmp, binary, pg_port)
        os.environ["ODBCSYSINI"] = tmp
        os.environ["ODBCINI"] = os.path.join(tmp, "odbc.ini")
        server, port = start_server(binary, tmp)
        write_bridge_sources(tmp, port)
        import pyodbc
        pyodbc.pooling = False
        load = os.getloadavg()[0]
        print(f"pyodbc {pyodbc.version}, bridge through libquillnetw.so with no BulkRowset key; "
              f"ratio = direct time / bridge time (above 1: the bridge is faster), best of {a.runs} turns; "
              f"load average {load:.2f}")
        if a.only != "postgresql":
            run_backend(pyodbc, "sqlite", a.rows, a.inserts, max(1, a.runs))
        if pg_port:
            run_backend(pyodbc, "postgresql", a.rows, a.inserts, max(1, a.runs))
    finally:
        if server:
            server.send_signal(signal.SIGTERM)
            server.wait()
        if os.path.isdir(pg_dir):
            subprocess.run(["bash", PG_FIXTURE, "stop", pg_dir], check=False, stdout=subprocess.DEVNULL)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
