#!/usr/bin/env python3
"""HTTP(S) test server on 127.0.0.1: answers by path, logs every request."""
import argparse, gzip, json, os, socket, ssl, struct, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ENVELOPPE = ("<?xml version='1.0' encoding='utf-8'?><quelbarin><![CDATA[", "]]></quelbarin>")
compteurs = {}
verrou = threading.Lock()


class Gestion(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def repondre(self, code, corps=b"", entetes=()):
        self.send_response(code)
        for k, v in entetes:
            self.send_header(k, v)
        if code != 204:
            self.send_header("Content-Length", str(len(corps)))
        self.end_headers()
        if code != 204:
            self.wfile.write(corps)

    def reinitialiser(self):
        # SO_LINGER 0: the close sends a reset instead of an orderly end.
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.connection.close()
        self.close_connection = True

    def traiter(self):
        n = int(self.headers.get("Content-Length") or 0)
        corps = self.rfile.read(n) if n else b""
        chemin = self.path.split("?")[0]
        with verrou:
            compteurs[chemin] = compteurs.get(chemin, 0) + 1
            rang = compteurs[chemin]
            with open(ARGS.log, "a") as f:
                f.write("%s %s\n" % (self.command, self.path))
        if chemin == "/reset" or (chemin == "/reset-une-fois" and rang == 1):
            return self.reinitialiser()
        if chemin == "/lent":
            time.sleep(2)
        if chemin.startswith("/statut/"):
            code = int(chemin.split("/")[2])
            return self.repondre(code, ("corps %d" % code).encode(),
                                 [("ZYMError", "Table absente"), ("Content-Type", "text/plain; charset=utf-8")])
        if chemin == "/gzip":
            texte = "texte compressé ".encode() * 200
            if "gzip" in (self.headers.get("Accept-Encoding") or ""):
                return self.repondre(200, gzip.compress(texte), [("Content-Encoding", "gzip")])
            return self.repondre(200, texte)
        if chemin == "/xml":
            return self.repondre(200, (ENVELOPPE[0] + "réponse" + ENVELOPPE[1]).encode(),
                                 [("Content-Type", "text/xml")])
        if chemin == "/json-erreur":
            return self.repondre(500, json.dumps({"Message": "Ã©chec du tÃ©lÃ©chargement"}).encode(),
                                 [("Content-Type", "application/json")])
        if chemin == "/fichier":
            return self.repondre(200, bytes(range(256)) * 4, [("Content-Type", "application/octet-stream"),
                                                              ("Content-Disposition", "attachment; filename=a.bin")])
        echo = {"methode": self.command, "chemin": self.path,
                "entetes": [[k.lower(), v] for k, v in self.headers.items()],
                "corps": corps.decode("utf-8", "replace")}
        self.repondre(200, json.dumps(echo, ensure_ascii=False).encode(),
                      [("Content-Type", "application/json; charset=utf-8")])

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = traiter


p = argparse.ArgumentParser()
p.add_argument("--port-file", required=True)
p.add_argument("--log", required=True)
p.add_argument("--cert")
p.add_argument("--key")
ARGS = p.parse_args()
serveur = ThreadingHTTPServer(("127.0.0.1", 0), Gestion)
serveur.daemon_threads = True
if ARGS.cert:
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(ARGS.cert, ARGS.key)
    serveur.socket = ctx.wrap_socket(serveur.socket, server_side=True)
tmp = ARGS.port_file + ".tmp"
with open(tmp, "w") as f:
    f.write(str(serveur.server_address[1]))
os.rename(tmp, ARGS.port_file)
serveur.serve_forever()
