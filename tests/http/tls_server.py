"""HTTPS server for tests: serves BODY for every GET on 127.0.0.1 with the
given certificate, prints its port on the first line, and ends when its
standard input closes or after a minute."""
import http.server
import ssl
import sys
import threading

cert, key, body = sys.argv[1], sys.argv[2], sys.argv[3].encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)


def stop_when_parent_leaves():
    sys.stdin.read()
    server.shutdown()


threading.Thread(target=stop_when_parent_leaves, daemon=True).start()
threading.Timer(60, server.shutdown).start()
server.serve_forever()
