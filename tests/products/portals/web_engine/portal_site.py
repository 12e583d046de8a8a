"""A small HTTPS site for the embedded browser's end-to-end test.

Serves the same pages on one address (127.0.0.1 as the course site, 127.0.0.2 as the
documents site) with the test's loopback certificate, and prints each request path.
Usage: portal_site.py HOST PORT CERT KEY
"""
import http.server
import ssl
import sys

HOST, PORT, CERT, KEY = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]

FORUM_PAGE = """<html><head><title>{title}</title><style>
body { margin: 0; font-family: sans-serif; background: #f4f5f7; }
.d-header { height: 56px; background: #fff; border-bottom: 1px solid #ddd; }
.sidebar-wrapper { position: fixed; left: 0; top: 56px; width: 240px; bottom: 0; background: #e8e8ee; }
.topic { background: #fff; margin: 12px 0; padding: 16px; border-radius: 8px; }
</style></head><body><div class="d-header"><div class="title">论坛</div></div>
<div class="sidebar-wrapper">论坛侧栏</div>
<div id="main-outlet-wrapper"><div id="main-outlet">
<div class="topic">欢迎来到社区</div><div class="topic">ROS 小车入门问答</div><div class="topic">舵机调试经验分享</div>
<p class="links"><a id="latest" href="/latest">最新</a> <a id="blank" target="_blank" href="/latest">新窗口</a>
<a id="foreign" href="https://localhost:{port}/elsewhere.html">别处</a>
<a id="login" href="https://127.0.0.2:{port}/login.html">登录</a></p>
</div></div></body></html>"""

COURSE_PAGE = """<html><head><title>course page</title><style>
body { font-family: sans-serif; padding-top: 80px; background: #fff; } #header { height: 80px; background: #c33; }
</style></head><body><div id="header">页眉</div><h1>ROS 小车入门</h1>
<p>第一章：认识小车。第二章：连接与登录。</p><div id="footer">页脚</div></body></html>"""

COURSE_TWO_PAGE = "<html><head><title>course two</title></head><body>第二门课</body></html>"

CARD = ('<a href="/course-detail/{n}.html" data-product-id=""><p>{title}</p></a>')
CATALOG_PAGE = ("<html><body><ul>"
                + "".join('<li class="product-center-navlist-item" data-index="%s">%s</li>' % tab
                          for tab in [("116", "全栈ROS专区"), ("186", "JETSON专区"), ("300", "新品专区")])
                + "</ul><div class=\"product-center-navlistData-wrap\">"
                + "<div class=\"product-center-sensor-rightTabList\"><h2>ROS 机器人</h2>"
                + "".join(CARD.replace("{n}", str(n)).replace("{title}", t)
                          for n, t in [(1, "ROS 小车入门"), (2, "激光雷达建图与导航"), (3, "机械臂抓取实践"),
                                       (4, "视觉识别与跟踪")])
                + "</div><div class=\"product-center-sensor-rightTabList\"><h2>进阶课程</h2>"
                + CARD.replace("{n}", "5").replace("{title}", "多机协同")
                + "</div></div><div class=\"product-center-navlistData-wrap\"></div>"
                + "<div class=\"product-center-navlistData-wrap\"></div></body></html>")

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
    "/login.html": "<html><head><title>login</title></head><body>login</body></html>",
    "/framed.html": "<html><head><title>framed</title></head><body>framed</body></html>",
    "/": FORUM_PAGE.replace("{title}", "forum"),
    "/latest": FORUM_PAGE.replace("{title}", "latest"),
    "/catalog.html": CATALOG_PAGE,
    "/course-detail/1.html": COURSE_PAGE,
    "/course-detail/2.html": COURSE_TWO_PAGE,
}

# The forum's sections (the phone's shortcut chips) show the forum page too.
FORUM_SECTIONS = ("/c/", "/categories")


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
        # The catalogue page is the course site's "/course.html".
        page = PAGES.get("/catalog.html" if path == "/course.html" else path)
        if page is None and path.startswith(FORUM_SECTIONS):
            page = FORUM_PAGE.replace("{title}", "section")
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
