#!/usr/bin/env python3
"""Tests of the mock workspace service: each endpoint's answer shape, paging,
keyword filtering, the cookie check, avatars and sample pictures as real
picture bytes, the control API (log, reset, behaviours) and start/stop.

The service runs as it does for Findwell's tests: started with "start" on a
loopback port (MOCK_TEST_PORT, or a free one), stopped with "stop".
"""
import concurrent.futures
import http.client
import io
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE = os.path.join(HERE, "workspace_service.py")
COOKIE = "zq_session=abc123; uid=100001"

try:
    from PIL import Image
except ImportError:
    Image = None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_service(state_dir, port=None, samples=None):
    """Starts a service, trying a few free ports unless one is given."""
    ports = [port] if port else [free_port() for _ in range(5)]
    for p in ports:
        command = [sys.executable, SERVICE, "start", "--port", str(p), "--state-dir", state_dir]
        if samples:
            command += ["--samples", samples]
        if subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return p
    raise RuntimeError("the mock service did not start")


def stop_service(state_dir):
    subprocess.run([sys.executable, SERVICE, "stop", "--state-dir", state_dir], check=True)


def request(port, method, target, cookie=COOKIE, timeout=30):
    """(status, content type, body); target is sent byte for byte."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        headers = {"Cookie": cookie} if cookie else {}
        conn.putrequest(method, target, skip_accept_encoding=True)
        for k, v in headers.items():
            conn.putheader(k, v)
        conn.endheaders()
        response = conn.getresponse()
        return response.status, response.getheader("Content-Type", ""), response.read()
    finally:
        conn.close()


def api_path(kind, keyword="", **query):
    q = urllib.parse.quote(keyword, safe="")
    extra = "".join("&%s=%s" % kv for kv in query.items())
    return {
        "contacts": "/api/1.0/pc/8.5/10086/contact/get_all_list?keyword=%s" % q,
        "tasks": "/api/1.0/pc/8.5/10086/schedules/advance_search?keyword=%s" % q,
        "calendar": "/api/1.0/pc/8.5/10086/calendar/search?keyword=%s" % q,
        "news": "/api/1.0/pc/8.5/10086/news/search?keyword=%s" % q,
        "files": "/api/1.0/pc/8.5/10086/userfile/search?search_value=%s&show_dir=1&_=1765000000" % q,
        "notes": "/api/2.0/api.php?ac=search&q=%s&user_id=100001" % q,
        "login": "/api/1.0/pc/8.5/10086/login/login_info",
        "chats": "/api/1.0/br/8.5/10086/round_table/ls",
    }[kind] + extra


INT, TEXT = int, str
# The fields Findwell reads from each answer's data.list rows.
FIELDS = {
    "contacts": {"user_id": INT, "gid": INT, "is_forbid": INT, "user_name": TEXT, "face_l": TEXT},
    "tasks": {"gid": INT, "manage_uid": INT, "sch_id": INT, "status": INT, "level": INT, "scd_type": INT,
              "subject": TEXT, "manage_username": TEXT, "display_time": TEXT, "time_used": TEXT},
    "calendar": {"gid": INT, "user_id": INT, "cal_id": INT, "start_time": INT, "update_time": INT,
                 "multi": INT, "content": TEXT, "subject": TEXT},
    "notes": {"title": TEXT},
    "news": {"gid": INT, "user_id": INT, "news_id": INT, "post_time": INT, "reply_time": INT,
             "subject": TEXT, "user_name": TEXT},
    "files": {"gid": INT, "uid": INT, "grid": INT, "fc": INT, "ico": TEXT, "fid": TEXT, "pid": TEXT,
              "n": TEXT, "un": TEXT, "t": TEXT},
    "chats": {"gid": INT, "cross_company": INT, "tid": TEXT, "face_l": TEXT, "name": TEXT, "name_py": TEXT},
}
TITLE = {"contacts": "user_name", "tasks": "subject", "calendar": "content", "notes": "title",
         "news": "subject", "files": "n", "chats": "name"}


class ServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.state = os.path.join(cls.temp.name, "state")
        port = int(os.environ.get("MOCK_TEST_PORT", "0")) or None
        cls.port = start_service(cls.state, port)

    @classmethod
    def tearDownClass(cls):
        stop_service(cls.state)
        cls.temp.cleanup()

    def setUp(self):
        self.post("/__reset")

    def get(self, target, cookie=COOKIE):
        return request(self.port, "GET", target, cookie)

    def post(self, target):
        status, _, body = request(self.port, "POST", target, None)
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def get_json(self, target, cookie=COOKIE):
        status, content_type, body = self.get(target, cookie)
        self.assertEqual(status, 200, body[:200])
        self.assertIn("application/json", content_type)
        return json.loads(body.decode("utf-8"))

    def rows(self, kind, keyword="", **query):
        return self.get_json(api_path(kind, keyword, **query))["data"]["list"]

    def titles(self, kind, keyword="", **query):
        return sorted(r[TITLE[kind]] for r in self.rows(kind, keyword, **query))

    def log(self, prefix=""):
        status, _, body = self.get("/__requests?path=" + urllib.parse.quote(prefix), None)
        self.assertEqual(status, 200)
        return json.loads(body)

    def picture(self, target):
        status, content_type, body = self.get(target, None)
        self.assertEqual(status, 200, target)
        return content_type, body

    # ---- answers -------------------------------------------------------------

    def test_each_endpoint_answers_the_fields_findwell_reads(self):
        for kind, fields in FIELDS.items():
            with self.subTest(kind=kind):
                doc = self.get_json(api_path(kind))
                self.assertIs(doc["state"], True)
                rows = doc["data"]["list"]
                self.assertGreater(len(rows), 5)
                for row in rows:
                    for name, kind_of in fields.items():
                        self.assertIsInstance(row[name], kind_of, (name, row))
                    self.assertFalse([k for k in row if k.startswith("_")], row)
                if kind not in ("contacts", "chats"):
                    self.assertGreaterEqual(doc["data"]["count"], len(rows))

    def test_data_set_covers_what_the_rows_show(self):
        contacts = self.rows("contacts")
        names = [r["user_name"] for r in contacts]
        self.assertTrue(any(ord(n[0]) > 0x2E80 for n in names) and any(n.isascii() for n in names))
        self.assertEqual({r["gid"] for r in contacts}, {10086, 20017})
        calendar = self.rows("calendar")
        self.assertLessEqual({0, 1}, {r["multi"] for r in calendar})
        self.assertIn(0, [r["update_time"] for r in calendar])
        files = self.rows("files", limit=100)
        self.assertIn(0, [r["fc"] for r in files])  # folders
        self.assertGreaterEqual(len({r["ico"].lower() for r in files}), 15)
        self.assertIn("f101", [r["pid"] for r in files])  # a file inside a folder
        self.assertTrue(all(r["name_py"] for r in self.rows("chats")))

    def test_login_info_names_two_groups_one_current_with_fetchable_avatars(self):
        groups = self.get_json(api_path("login"))["data"]["groups"]
        self.assertEqual(len(groups), 2)
        self.assertEqual(sorted(g["is_current"] for g in groups), [0, 1])
        for g in groups:
            url = urllib.parse.urlsplit(g["avatar"].replace("_l.jpg", "_s.jpg").replace("_l.png", "_s.png"))
            self.assertEqual(url.netloc, "127.0.0.1:%d" % self.port)
            self.assertTrue(g["gp_name"])
            content_type, body = self.picture(url.path)
            self.assertIn(content_type, ("image/jpeg", "image/png"))

    def test_contact_and_chat_faces_are_real_jpeg_and_png(self):
        magic = {"image/jpeg": b"\xff\xd8\xff", "image/png": b"\x89PNG\r\n\x1a\n"}
        seen = set()
        faces = [r["face_l"] for r in self.rows("contacts") if r["face_l"]]
        faces += [urllib.parse.urlsplit(r["face_l"]).path for r in self.rows("chats")]
        for face in faces:
            if "100013" in face:
                continue  # the one contact whose picture the avatar server lacks
            for small in (False, True):
                path = face.replace("_l.jpg", "_s.jpg").replace("_l.png", "_s.png") if small else face
                content_type, body = self.picture(path)
                self.assertTrue(body.startswith(magic[content_type]), path)
                self.assertEqual(content_type, "image/png" if path.endswith(".png") else "image/jpeg")
                seen.add(content_type)
                if Image is not None:
                    self.assertEqual(Image.open(io.BytesIO(body)).size, (40, 40) if small else (100, 100))
        self.assertEqual(seen, {"image/jpeg", "image/png"})

    def test_missing_and_malformed_picture_addresses_answer_404(self):
        for target in ("/face/10086/100013_s.jpg", "/face/10086/999999_s.jpg", "/face/20017/100002_s.jpg",
                       "/gface/1_s.png", "/tface/T9999_s.jpg", "/face/10086/100002_s.gif", "/samples/missing",
                       "/samples/nothing.png", "/samples/..%2Fworkspace_service.py"):
            with self.subTest(target=target):
                self.assertEqual(self.get(target, None)[0], 404)

    def test_a_contact_without_a_picture_has_an_empty_face(self):
        carol = [r for r in self.rows("contacts", "Carol")]
        self.assertEqual([r["face_l"] for r in carol], [""])

    # ---- paging and filtering ------------------------------------------------

    def test_tasks_page_through_45_results(self):
        seen = []
        for start, expected in ((0, 20), (20, 20), (40, 5), (60, 0)):
            data = self.get_json(api_path("tasks", "zenqo", start=start, limit=20))["data"]
            self.assertEqual(data["count"], 45)
            self.assertEqual(len(data["list"]), expected, start)
            seen += [r["sch_id"] for r in data["list"]]
        self.assertEqual(len(set(seen)), 45)

    def test_paging_keys_per_endpoint(self):
        # calendar, news and notes page by start; files by offset
        for kind, key in (("calendar", "start"), ("news", "start"), ("notes", "start"), ("files", "offset")):
            with self.subTest(kind=kind):
                whole = self.rows(kind, limit=100)
                self.assertEqual(self.rows(kind, **{key: 2, "limit": 3}), whole[2:5])
                self.assertEqual(self.rows(kind, **{"limit": 3}), whole[:3])
        # a missing or absurd limit gives a page of 20; a negative start the first page
        self.assertEqual(len(self.rows("tasks", "zenqo")), 20)
        self.assertEqual(len(self.rows("tasks", "zenqo", limit=0)), 20)
        self.assertEqual(len(self.rows("tasks", "zenqo", limit="x")), 20)
        self.assertEqual(self.rows("tasks", "zenqo", start=-5), self.rows("tasks", "zenqo", start=0))

    def test_keywords_filter_like_the_real_service(self):
        cases = [
            ("contacts", "wang", ["Carol Wang", "王小明", "王芳"]),  # pinyin and Latin
            ("contacts", "ALICE", ["Alice Chen"]),
            ("contacts", "émilie", ["Émilie Dubois"]),
            ("contacts", "王", ["王小明", "王芳"]),
            ("contacts", "孙", ["孙丽"]),
            ("contacts", "nobody", []),
            ("tasks", "登录", ["Zenqo 3.2 修复登录页白屏", "Zenqo 3.2 修复登录页白屏 (第2轮)",
                             "Zenqo 3.2 修复登录页白屏 (第3轮)"]),
            ("tasks", "erik", ["Zenqo Windows XP 兼容测试", "Zenqo 下载管理器断点续传 (第2轮)",
                               "Zenqo 图片查看器 GIF 播放 (第2轮)", "Zenqo crash report triage (第3轮)",
                               "Zenqo 月度数据周报 (第3轮)"]),  # the manager's name
            ("calendar", "NORTHWIND", ["Northwind 联合评审会议"]),
            ("calendar", "bob", ["1:1 with Bob", "Release 3.2 go/no-go"]),  # organiser
            ("notes", "清单", ["Travel checklist 出差清单", "Zenqo 3.2 发布检查清单"]),
            ("news", "sofia", ["Welcome Sofia to the design team"]),
            ("files", ".PDF", ["Northwind 合作协议.pdf", "Zenqo 白皮书.pdf"]),
            ("files", "release", ["Release 3.2", "release-notes.txt"]),
            ("files", "a&start=0&limit=999", []),
        ]
        for kind, keyword, expected in cases:
            with self.subTest(kind=kind, keyword=keyword):
                self.assertEqual(self.titles(kind, keyword, limit=100), sorted(expected))

    def test_files_without_show_dir_leave_folders_out(self):
        path = "/api/1.0/pc/8.5/10086/userfile/search?search_value=release&offset=0&limit=20&_=1"
        self.assertEqual([r["n"] for r in self.get_json(path)["data"]["list"]], ["release-notes.txt"])

    def test_query_decoding(self):
        base = "/api/1.0/pc/8.5/10086/contact/get_all_list?keyword="
        cases = [
            (base + "%E5%BC%A0", ["张伟"]),                # percent-encoded UTF-8
            (base + "alice%20chen", ["Alice Chen"]),         # %20
            (base + "alice+chen", ["Alice Chen"]),           # + is a space
            (base + "%e5%bc%a0", ["张伟"]),                  # lower-case hex
            (base + "Bob&keyword=Alice", ["Bob Martin"]),  # the first of repeated keys
        ]
        for target, expected in cases:
            with self.subTest(target=target):
                status, _, body = request(self.port, "GET", target)
                self.assertEqual(status, 200)
                rows = json.loads(body)["data"]["list"]
                self.assertEqual(sorted(r["user_name"] for r in rows), expected)
        # a client that sends the keyword's UTF-8 bytes unencoded
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as s:
            s.sendall(b"GET " + base.encode() + "张".encode("utf-8") + b" HTTP/1.1\r\nHost: x\r\nCookie: a=b\r\n"
                      b"Connection: close\r\n\r\n")
            answer = b""
            while True:
                piece = s.recv(65536)
                if not piece:
                    break
                answer += piece
        head, _, body = answer.partition(b"\r\n\r\n")
        self.assertTrue(head.startswith(b"HTTP/1.1 200"), head)
        self.assertEqual([r["user_name"] for r in json.loads(body)["data"]["list"]], ["张伟"])

    def test_answers_do_not_depend_on_the_group_in_the_path(self):
        other = api_path("tasks", "zenqo").replace("/10086/", "/20017/")
        self.assertEqual(self.get_json(other), self.get_json(api_path("tasks", "zenqo")))

    # ---- errors --------------------------------------------------------------

    def test_api_needs_a_cookie_pictures_do_not(self):
        for kind in FIELDS:
            for cookie in ("", "   "):
                with self.subTest(kind=kind, cookie=cookie):
                    status, content_type, body = self.get(api_path(kind), cookie)
                    self.assertEqual(status, 401)
                    self.assertIs(json.loads(body)["state"], False)
        self.assertEqual(self.get(api_path("login"), None)[0], 401)
        self.assertEqual(self.get("/face/10086/100002_s.jpg", None)[0], 200)
        self.assertEqual(self.get("/samples/sample.png", None)[0], 200)

    def test_bad_requests(self):
        cases = [
            ("GET", "/api/1.0/pc/8.5/abc/contact/get_all_list?keyword=a", 404),
            ("GET", "/api/1.0/pc/8.5/10086/contact/get_all", 404),
            ("GET", "/nothing/here", 404),
            ("POST", api_path("tasks"), 405),
            ("GET", "/api/2.0/api.php?ac=list&q=a&user_id=1", 400),
            ("GET", "/api/2.0/api.php?ac=search&q=a", 400),
            ("GET", "/__nothing", 404),
            ("GET", "/__reset", 404),
        ]
        for method, target, expected in cases:
            with self.subTest(target=target):
                status, _, body = request(self.port, method, target)
                self.assertEqual(status, expected)
                json.loads(body)

    # ---- sample pictures -----------------------------------------------------

    def test_sample_pictures(self):
        index = {s["name"]: s for s in self.get_json("/samples/", None)}
        self.assertLessEqual({"sample.png", "photo.jpg", "orientation6.jpg", "animated.gif", "large.png",
                              "vector.svg"}, set(index))
        self.assertNotIn("missing", index)
        for name, entry in index.items():
            content_type, body = self.picture(urllib.parse.urlsplit(entry["url"]).path)
            self.assertEqual(content_type, entry["type"])
        ET.fromstring(self.picture("/samples/vector.svg")[1])
        if Image is None:
            self.skipTest("PIL is not available to decode the pictures")
        oriented = Image.open(io.BytesIO(self.picture("/samples/orientation6.jpg")[1]))
        self.assertEqual(oriented.format, "JPEG")
        self.assertEqual(oriented.getexif().get(0x0112), 6)
        gif = Image.open(io.BytesIO(self.picture("/samples/animated.gif")[1]))
        delays = []
        for i in range(gif.n_frames):
            gif.seek(i)
            delays.append(gif.info["duration"])
        self.assertGreaterEqual(len(delays), 3)
        self.assertGreater(len(set(delays)), 1)
        large = Image.open(io.BytesIO(self.picture("/samples/large.png")[1]))
        self.assertEqual(large.format, "PNG")
        self.assertGreater(min(large.size), 1600)

    def test_samples_folder_adds_pictures_but_nothing_outside_it(self):
        with tempfile.TemporaryDirectory() as temp:
            folder = os.path.join(temp, "pictures")
            os.makedirs(folder)
            with open(os.path.join(folder, "mine.png"), "wb") as f:
                f.write(b"\x89PNG\r\n\x1a\nmine")
            with open(os.path.join(folder, "missing"), "wb") as f:
                f.write(b"not served")
            with open(os.path.join(temp, "secret.txt"), "wb") as f:
                f.write(b"secret")
            os.symlink(os.path.join(temp, "secret.txt"), os.path.join(folder, "link.txt"))
            state = os.path.join(temp, "state")
            port = start_service(state, samples=folder)
            try:
                self.assertEqual(request(port, "GET", "/samples/mine.png")[1:], ("image/png", b"\x89PNG\r\n\x1a\nmine"))
                for target in ("/samples/missing", "/samples/../secret.txt", "/samples/..%2Fsecret.txt",
                               "/samples/link.txt", "/samples/%2E%2E/secret.txt"):
                    self.assertEqual(request(port, "GET", target)[0], 404, target)
                self.assertEqual(request(port, "GET", "/samples/sample.png")[0], 200)
            finally:
                stop_service(state)

    # ---- control: log and behaviours -----------------------------------------

    def test_log_records_what_the_service_saw(self):
        target = api_path("tasks", "发布 a&b", start=20, limit=20)
        self.get(target)
        self.get("/face/10086/100002_s.jpg", None)
        entries = self.log()
        self.assertEqual([e["path"] for e in entries],
                         ["/api/1.0/pc/8.5/10086/schedules/advance_search", "/face/10086/100002_s.jpg"])
        first = entries[0]
        self.assertEqual(first["method"], "GET")
        self.assertEqual(first["query"], target.partition("?")[2])  # as sent, still encoded
        self.assertEqual(first["params"], {"keyword": "发布 a&b", "start": "20", "limit": "20"})
        self.assertEqual(first["cookie"], COOKIE)
        self.assertEqual(first["headers"]["Host"], "127.0.0.1:%d" % self.port)
        self.assertIsInstance(first["time"], float)
        self.assertIsNone(first["behaviour"])
        self.assertLess(first["seq"], entries[1]["seq"])
        self.assertEqual(entries[1]["cookie"], "")
        self.assertEqual([e["path"] for e in self.log("/face/")], ["/face/10086/100002_s.jpg"])
        self.post("/__reset")
        self.assertEqual(self.log(), [])

    def test_behaviours(self):
        tasks = api_path("tasks", "zenqo")
        self.post("/__behave?path=/api/1.0/pc/8.5/10086/schedules&mode=status&status=503&count=2")
        self.assertEqual(self.get(tasks)[::2], (503, b""))
        self.assertEqual(self.get(api_path("news"))[0], 200)  # another path is untouched
        self.assertEqual(self.get(tasks)[::2], (503, b""))
        self.assertEqual(self.get(tasks)[0], 200)  # used up
        self.assertEqual([e["behaviour"] for e in self.log()], ["status", None, "status", None])

        self.post("/__behave?path=/face/&mode=garbage")
        for _ in range(3):  # count 0: until reset
            status, _, body = self.get("/face/10086/100002_s.jpg", None)
            self.assertEqual(status, 200)
            self.assertRaises(ValueError, lambda: json.loads(body))
            self.assertFalse(body.startswith(b"\xff\xd8"))
        self.post("/__reset")
        self.assertTrue(self.get("/face/10086/100002_s.jpg", None)[2].startswith(b"\xff\xd8"))

        self.post("/__behave?path=/api/&mode=fail&count=1")
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            self.get(tasks)
        self.assertEqual(self.get(tasks)[0], 200)

        self.post("/__behave?path=/api/&mode=delay&ms=50&count=1")
        status, _, body = self.get(tasks)
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body)["data"]["count"], 45)
        self.assertEqual(self.log()[-1]["behaviour"], "delay")

    def test_newest_matching_behaviour_wins_and_bad_ones_are_refused(self):
        self.post("/__behave?path=/&mode=status&status=500")
        self.post("/__behave?path=/samples/&mode=status&status=404&count=1")
        self.assertEqual(self.get("/samples/sample.png", None)[0], 404)
        self.assertEqual(self.get("/samples/sample.png", None)[0], 500)
        for query in ("path=/&mode=explode", "path=api&mode=fail", "mode=fail"):
            with self.subTest(query=query):
                status, _, _ = request(self.port, "POST", "/__behave?" + query, None)
                self.assertEqual(status, 400)

    def test_many_parallel_avatar_downloads(self):
        targets = ["/face/10086/%d_s.jpg" % uid for uid in range(100001, 100013) if uid != 100012] * 6
        with concurrent.futures.ThreadPoolExecutor(max_workers=32) as pool:
            answers = list(pool.map(lambda t: self.get(t, None), targets))
        self.assertEqual({a[0] for a in answers}, {200})
        self.assertEqual(len(self.log("/face/")), len(targets))


class LifecycleTest(unittest.TestCase):
    def test_start_refuses_a_port_someone_else_holds(self):
        with tempfile.TemporaryDirectory() as temp, socket.socket() as other:
            other.bind(("127.0.0.1", 0))
            other.listen()
            port = other.getsockname()[1]
            result = subprocess.run([sys.executable, SERVICE, "start", "--port", str(port), "--state-dir", temp],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertNotEqual(result.returncode, 0)
            self.assertFalse(os.path.exists(os.path.join(temp, "service.pid")))

    def test_service_quits_when_its_owner_is_gone_and_stop_is_quiet_after(self):
        with tempfile.TemporaryDirectory() as temp:
            port = free_port()
            # "start" run by a shell that ends at once: the shell is the owner
            subprocess.run(["sh", "-c", '"$0" "$1" start --port "$2" --state-dir "$3"',
                            sys.executable, SERVICE, str(port), temp], check=True, stdout=subprocess.DEVNULL)
            with open(os.path.join(temp, "service.pid")) as f:
                pid = int(f.read())
            deadline = time.time() + 60
            while os.path.exists("/proc/%d" % pid) and time.time() < deadline:
                with open("/proc/%d/stat" % pid) as f:
                    if f.read().split(") ")[1].startswith("Z"):
                        break
                time.sleep(0.2)
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    alive = b"workspace_service" in f.read()
            except OSError:
                alive = False
            self.assertFalse(alive, "the service outlived its owner")
            stop_service(temp)
            self.assertFalse(os.path.exists(os.path.join(temp, "service.pid")))


if __name__ == "__main__":
    unittest.main()
