#!/usr/bin/env python3
"""A small SMTP server for the mail tests, on 127.0.0.1 only.

STARTTLS is offered (and required before AUTH and MAIL) unless --sans-tls;
AUTH PLAIN and LOGIN check one account. Each accepted message is appended to
the output file as: "AUTH user", "FROM addr", one "RCPT addr" per recipient,
"DATA", the message, ".FIN". The chosen port is written to --port-file once
the server listens.
"""
import argparse
import base64
import os
import socket
import ssl
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user", default="")
    ap.add_argument("--password", default="")
    ap.add_argument("--out", required=True)
    ap.add_argument("--sans-tls", action="store_true")
    a = ap.parse_args()

    ctx = None
    if not a.sans_tls:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.minimum_version = ssl.TLSVersion.TLSv1_2
        ctx.load_cert_chain(a.cert, a.key)

    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(5)
    tmp = a.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(srv.getsockname()[1]))
    os.rename(tmp, a.port_file)

    while True:
        conn, _ = srv.accept()
        conn.settimeout(30)
        try:
            Session(conn, ctx, a).run()
        except (OSError, ssl.SSLError, ValueError):
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass


class Session:
    def __init__(self, conn, ctx, a):
        self.conn, self.ctx, self.a = conn, ctx, a
        self.f = conn.makefile("rb")
        self.tls = False
        self.user = None

    def send(self, line):
        self.conn.sendall((line + "\r\n").encode())

    def line(self):
        l = self.f.readline(65536)
        if not l:
            raise ValueError("closed")
        return l.rstrip(b"\r\n").decode("utf-8", "replace")

    def check_auth(self, user, pwd):
        if user == self.a.user and pwd == self.a.password:
            self.user = user
            self.send("235 2.7.0 Authentication successful")
        else:
            self.send("535 5.7.8 Authentication credentials invalid")

    def run(self):
        self.send("220 localhost ESMTP test")
        mail_from, rcpts = None, []
        while True:
            l = self.line()
            verb = l.split(" ", 1)[0].upper()
            arg = l[len(verb):].strip()
            if verb in ("EHLO", "HELO"):
                caps = ["250-localhost"]
                if self.ctx and not self.tls:
                    caps.append("250-STARTTLS")
                if self.tls or not self.ctx:
                    caps.append("250-AUTH PLAIN LOGIN")
                caps.append("250 8BITMIME")
                for c in caps:
                    self.send(c)
            elif verb == "STARTTLS" and self.ctx and not self.tls:
                self.send("220 2.0.0 Ready to start TLS")
                self.conn = self.ctx.wrap_socket(self.conn, server_side=True)
                self.f = self.conn.makefile("rb")
                self.tls = True
            elif verb == "AUTH":
                if self.ctx and not self.tls:
                    self.send("530 5.7.0 Must issue a STARTTLS command first")
                    continue
                parts = arg.split(" ")
                mech = parts[0].upper()
                if mech == "PLAIN":
                    if len(parts) > 1:
                        resp = parts[1]
                    else:
                        self.send("334 ")
                        resp = self.line()
                    fields = base64.b64decode(resp).split(b"\0")
                    self.check_auth(fields[1].decode(), fields[2].decode())
                elif mech == "LOGIN":
                    if len(parts) > 1:
                        user = base64.b64decode(parts[1]).decode()
                    else:
                        self.send("334 VXNlcm5hbWU6")
                        user = base64.b64decode(self.line()).decode()
                    self.send("334 UGFzc3dvcmQ6")
                    pwd = base64.b64decode(self.line()).decode()
                    self.check_auth(user, pwd)
                else:
                    self.send("504 5.5.4 Unrecognized authentication type")
            elif verb == "MAIL":
                if self.user is None:
                    self.send("530 5.7.0 Authentication required")
                    continue
                mail_from, rcpts = arg.split(":", 1)[1].strip(), []
                self.send("250 2.1.0 Ok")
            elif verb == "RCPT":
                rcpts.append(arg.split(":", 1)[1].strip())
                self.send("250 2.1.5 Ok")
            elif verb == "DATA":
                self.send("354 End data with <CR><LF>.<CR><LF>")
                data = []
                while True:
                    d = self.line()
                    if d == ".":
                        break
                    data.append(d[1:] if d.startswith(".") else d)
                with open(self.a.out, "a", encoding="utf-8") as o:
                    o.write("AUTH %s\n" % self.user)
                    o.write("FROM %s\n" % mail_from)
                    for r in rcpts:
                        o.write("RCPT %s\n" % r)
                    o.write("DATA\n" + "\n".join(data) + "\n.FIN\n")
                self.send("250 2.0.0 Ok: queued")
            elif verb == "RSET":
                mail_from, rcpts = None, []
                self.send("250 2.0.0 Ok")
            elif verb == "NOOP":
                self.send("250 2.0.0 Ok")
            elif verb == "QUIT":
                self.send("221 2.0.0 Bye")
                return
            else:
                self.send("502 5.5.2 Command not recognized")


if __name__ == "__main__":
    sys.exit(main())
