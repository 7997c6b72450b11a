#!/usr/bin/python3
"""SMTP peer for the mail tests, on 127.0.0.1 and a free port.

Prints "PORT <n>" once listening. Writes one JSON line per received message to --out
(envelope sender, recipients, the exact data bytes in base64, the login name). Ends when
its standard input closes or after --life seconds.

Modes: aiosmtpd (plain, --tls starttls|smtps, --auth login|plain), "fail STAGE CODE" (a
scripted server that answers CODE at greeting|ehlo|mail|rcpt|data|eod), "silent" (accepts
and never answers), "close" (accepts and closes), "garbage" (a greeting that is no reply).
"""
import argparse
import asyncio
import base64
import json
import ssl
import sys

parser = argparse.ArgumentParser()
parser.add_argument("--mode", default="aiosmtpd")
parser.add_argument("--tls", default="none")
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--auth", default="none")
parser.add_argument("--user", default="seller")
parser.add_argument("--password", default="s3cret")
parser.add_argument("--stage", default="")
parser.add_argument("--code", default="550")
parser.add_argument("--out", default="")
parser.add_argument("--life", type=float, default=30.0)
args = parser.parse_args()


def record(entry):
    if args.out:
        with open(args.out, "a") as f:
            f.write(json.dumps(entry) + "\n")


class Handler:
    async def handle_DATA(self, server, session, envelope):
        login = session.auth_data
        if isinstance(login, bytes):
            login = login.decode()
        record({
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "data": base64.b64encode(envelope.original_content).decode(),
            "login": login or "",
            "tls": session.ssl is not None
            or server.transport.get_extra_info("ssl_object") is not None,
        })
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    from aiosmtpd.smtp import AuthResult
    ok = (auth_data.login.decode() == args.user and auth_data.password.decode() == args.password)
    return AuthResult(success=ok, handled=False, auth_data=auth_data.login if ok else None)


async def scripted(reader, writer):
    stage, code = args.stage, args.code

    def say(text):
        writer.write(text.encode() + b"\r\n")

    async def refuse(default):
        # "--code hang": the server stops answering at that stage.
        if code == "hang":
            await asyncio.sleep(3600)
        say(f"{code} refused")

    if args.mode == "silent":
        while await reader.read(4096):
            pass
        return
    if args.mode == "close":
        writer.close()
        return
    if args.mode == "garbage":
        say("hello, this is no reply")
        await writer.drain()
        while await reader.read(4096):
            pass
        return
    if stage == "greeting":
        say(f"{code} no service")
        await writer.drain()
        writer.close()
        return
    say("220 scripted ready")
    while True:
        line = await reader.readline()
        if not line:
            break
        cmd = line.decode(errors="replace").strip().upper()
        if cmd.startswith("EHLO") or cmd.startswith("HELO"):
            if stage == "ehlo":
                say(f"{code} not here")
            elif cmd.startswith("EHLO"):
                say("250-scripted")
                say("250 8BITMIME")
            else:
                say("250 scripted")
        elif cmd.startswith("MAIL"):
            await refuse(None) if stage == "mail" else say("250 OK")
        elif cmd.startswith("RCPT"):
            await refuse(None) if stage == "rcpt" else say("250 OK")
        elif cmd.startswith("DATA"):
            if stage == "data":
                say(f"{code} refused")
            else:
                say("354 go ahead")
                await writer.drain()
                while True:
                    body = await reader.readline()
                    if not body or body == b".\r\n":
                        break
                await refuse(None) if stage == "eod" else say("250 queued")
        elif cmd.startswith("NOOP"):
            say("250 OK")
        elif cmd.startswith("QUIT"):
            say("221 bye")
            await writer.drain()
            writer.close()
            return
        else:
            say("500 what")
        await writer.drain()


async def stdin_closed():
    loop = asyncio.get_running_loop()
    await loop.run_in_executor(None, sys.stdin.read)


async def main():
    loop = asyncio.get_running_loop()
    if args.mode == "aiosmtpd":
        from aiosmtpd.smtp import SMTP
        context = None
        if args.tls in ("starttls", "smtps"):
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(args.cert, args.key)
        kwargs = {}
        if args.auth != "none":
            kwargs["authenticator"] = authenticator
            kwargs["auth_require_tls"] = args.tls != "none"
            kwargs["auth_exclude_mechanism"] = ["PLAIN"] if args.auth == "login" else ["LOGIN"]
        if args.tls == "starttls":
            kwargs["tls_context"] = context
            kwargs["require_starttls"] = True
        server = await loop.create_server(
            lambda: SMTP(Handler(), **kwargs), "127.0.0.1", 0,
            ssl=context if args.tls == "smtps" else None)
    else:
        server = await loop.create_server(
            lambda: asyncio.StreamReaderProtocol(asyncio.StreamReader(), scripted), "127.0.0.1", 0)
    port = server.sockets[0].getsockname()[1]
    print(f"PORT {port}", flush=True)
    done, _ = await asyncio.wait(
        [asyncio.ensure_future(stdin_closed()), asyncio.ensure_future(asyncio.sleep(args.life))],
        return_when=asyncio.FIRST_COMPLETED)
    server.close()


asyncio.run(main())
