"""A small HTTPS site for the embedded browser's end-to-end test.

Serves the same pages on one address (127.0.0.1 as the course site, 127.0.0.2 as the
documents site) with the test's loopback certificate, and prints each request path.
Usage: portal_site.py HOST PORT CERT KEY
"""
import http.server
import ssl
import sys

HOST, PORT, CERT, KEY = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]

PAGES = {
    "/index.html": """<html><head><title>index</title></head><body style="font-size:24px">
<p><a id="plain" href="http://127.0.0.1:{port}/two.html">two over http</a></p>
<p><a id="foreign" href="https://localhost:{port}/elsewhere.html">elsewhere</a></p>
<p><a id="mail" href="mailto:someone@orvexdeck.example">mail</a></p>
<p><a id="file" href="file:///etc/hostname">file</a></p>
<p><a id="custom" href="orvexdeck-test://run">custom</a></p>
<p><a id="blank" target="_blank" href="/three.html">blank</a></p>
<iframe id="frame" src="https://localhost:{port}/framed.html" width="200" height="40"></iframe>
</body></html>""",
    "/two.html": "<html><head><title>two</title></head><body>two</body></html>",
    "/three.html": "<html><head><title>three</title></head><body>three</body></html>",
    "/course.html": "<html><head><title>course</title></head><body>course home</body></html>",
    "/login.html": "<html><head><title>login</title></head><body>login</body></html>",
    "/framed.html": "<html><head><title>framed</title></head><body>framed</body></html>",
}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print(self.path, flush=True)
        path = self.path.split("?", 1)[0]
        if path == "/access.php":
            # The documents site sends visitors who are not signed in to the course home.
            self.send_response(302)
            self.send_header("Location", "https://127.0.0.1:%d/course.html" % PORT)
            self.end_headers()
            return
        page = PAGES.get(path)
        if page is None:
            self.send_error(404)
            return
        body = page.replace("{port}", str(PORT)).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer((HOST, PORT), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server.socket = context.wrap_socket(server.socket, server_side=True)
print("ready", flush=True)
server.serve_forever()
