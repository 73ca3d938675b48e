#!/usr/bin/env python3
"""Mock workspace service on loopback: the workspace API, the notes API, the
messaging API, the avatar server and a set of sample pictures, all on one port,
answering from a fixture team (team_data.py). For Findwell's tests, the host
program's tour and the demo.

  workspace_service.py start --port P --state-dir D [--samples DIR]
        start in the background and return once it listens
  workspace_service.py stop --state-dir D
        stop the service started with that state dir
  workspace_service.py serve --port P --state-dir D [--samples DIR]
        run in the foreground

Start, stop and the owner watch are common/testing/fixture_server.py's: a
service started with "start" belongs to the process that ran "start" (ctest,
a test, the demo script) and quits by itself within a second or two once that
process is gone, so an interrupted run leaves nothing behind. "start" fails
unless its own service bound the port: another program listening there is
reported, never used.

Findwell points every service address at this one ("http://127.0.0.1:P");
the paths and query keys are the ones the real services use. See README.md
for the data set, the endpoints and the control API (/__requests, /__reset,
/__behave).
"""
import argparse
import io
import json
import mimetypes
import os
import re
import socket
import struct
import sys
import threading
import time
import urllib.parse
import zlib
import http.server

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "common", "testing"))
import fixture_server  # noqa: E402
import team_data  # noqa: E402

try:
    from PIL import Image, ImageDraw, ImageFont
    HAVE_PIL = True
except ImportError:  # the pure-python fallbacks below take over
    HAVE_PIL = False

API_PREFIX = r"^/api/1\.0/pc/8\.5/(-?\d+)/"
LOG_LIMIT = 20000  # oldest entries go first once a long run reaches this
DEFAULT_LIMIT = 20
MAX_LIMIT = 100


# ---- pictures ---------------------------------------------------------------

FONT_CANDIDATES = [
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
]


def font(size):
    for path in FONT_CANDIDATES:
        if os.path.exists(path):
            try:
                return ImageFont.truetype(path, size)
            except OSError:
                continue
    return ImageFont.load_default()


def colour_of(seed):
    """A stable, pleasant background colour per person, group or chat."""
    h = zlib.crc32(seed.encode("utf-8"))
    hue = (h % 360) / 360.0
    # HSV with fixed saturation and value, by hand to avoid colorsys rounding surprises
    i = int(hue * 6)
    f = hue * 6 - i
    v, s = 0.78, 0.55
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i % 6]
    return int(r * 255), int(g * 255), int(b * 255)


def initials(name):
    """First character of a Chinese name, the initials of a Latin one."""
    if not name:
        return "?"
    if ord(name[0]) > 0x2E80:
        return name[0]
    parts = [p for p in re.split(r"[\s\-_.]+", name) if p]
    return "".join(p[0] for p in parts[:2]).upper() or "?"


def png_bytes(width, height, pixel):
    """A plain RGB PNG written by hand: the fallback when PIL is missing."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def fallback_file(name):
    with open(os.path.join(HERE, "data", name), "rb") as f:
        return f.read()


def encode(image, fmt, **options):
    out = io.BytesIO()
    image.save(out, "JPEG" if fmt == "jpg" else fmt.upper(), **options)
    return out.getvalue()


def avatar(seed, label, size, fmt):
    """A square avatar: a coloured field with the person's initials."""
    colour = colour_of(seed)
    if not HAVE_PIL:
        if fmt == "png":
            return png_bytes(size, size, lambda x, y: colour)
        return fallback_file("avatar.jpg")
    image = Image.new("RGB", (size, size), colour)
    draw = ImageDraw.Draw(image)
    face = font(max(8, int(size * (0.5 if len(label) == 1 else 0.4))))
    box = draw.textbbox((0, 0), label, font=face)
    draw.text(((size - (box[2] - box[0])) / 2 - box[0], (size - (box[3] - box[1])) / 2 - box[1]),
              label, fill=(255, 255, 255), font=face)
    return encode(image, fmt, quality=88) if fmt == "jpg" else encode(image, fmt)


def sample_png():
    if not HAVE_PIL:
        return png_bytes(320, 200, lambda x, y: (x * 255 // 320, y * 255 // 200, 160))
    image = Image.new("RGB", (640, 400), (240, 244, 248))
    draw = ImageDraw.Draw(image)
    for i in range(8):
        draw.rectangle([40 + i * 70, 60, 90 + i * 70, 340], fill=colour_of("bar%d" % i))
    draw.ellipse([420, 40, 600, 220], outline=(200, 40, 40), width=8)
    draw.text((40, 350), "Zenqo sample PNG 640×400 示例图片", fill=(20, 20, 20), font=font(24))
    return encode(image, "png")


def sample_plain_jpeg():
    if not HAVE_PIL:
        return fallback_file("avatar.jpg")
    image = Image.new("RGB", (800, 600), (30, 90, 140))
    draw = ImageDraw.Draw(image)
    for i in range(0, 800, 40):
        draw.line([(i, 0), (800 - i, 600)], fill=colour_of("line%d" % i), width=3)
    draw.text((30, 530), "Zenqo sample JPEG 800×600", fill=(255, 255, 255), font=font(32))
    return encode(image, "jpg", quality=85)


def sample_oriented_jpeg():
    """Stored 480 wide and 320 high, with "TOP" and an arrow along the stored
    picture's left edge and EXIF orientation 6: shown upright, the picture is
    320 wide and 480 high with the arrow pointing up."""
    if not HAVE_PIL:
        return fallback_file("orientation6.jpg")
    upright = Image.new("RGB", (320, 480), (250, 250, 235))
    draw = ImageDraw.Draw(upright)
    draw.polygon([(160, 20), (260, 140), (200, 140), (200, 300), (120, 300), (120, 140), (60, 140)],
                 fill=(200, 30, 30))
    draw.text((110, 330), "TOP ↑", fill=(20, 20, 20), font=font(40))
    draw.text((60, 420), "EXIF orientation 6", fill=(60, 60, 60), font=font(22))
    stored = upright.transpose(Image.Transpose.ROTATE_90)  # 90° anticlockwise: the camera's view
    exif = Image.Exif()
    exif[0x0112] = 6
    return encode(stored, "jpg", quality=88, exif=exif.tobytes())


GIF_DELAYS_MS = [100, 400, 200, 800]


def sample_gif():
    """Four frames with four different delays, looping forever."""
    if not HAVE_PIL:
        return fallback_file("animated.gif")
    frames = []
    for i, delay in enumerate(GIF_DELAYS_MS):
        image = Image.new("RGB", (200, 150), colour_of("frame%d" % i))
        draw = ImageDraw.Draw(image)
        draw.ellipse([20 + i * 40, 50, 70 + i * 40, 100], fill=(255, 255, 255))
        draw.text((10, 10), "frame %d · %d ms" % (i + 1, delay), fill=(0, 0, 0), font=font(16))
        frames.append(image.convert("P", palette=Image.Palette.ADAPTIVE))
    out = io.BytesIO()
    frames[0].save(out, "GIF", save_all=True, append_images=frames[1:], duration=GIF_DELAYS_MS, loop=0,
                   disposal=1, optimize=False)
    return out.getvalue()


LARGE_SIZE = (3200, 2400)


def sample_large_png():
    """A picture larger than any screen here, for "full size" views."""
    w, h = LARGE_SIZE
    if not HAVE_PIL:
        return png_bytes(w // 4, h // 4, lambda x, y: ((x * 4) & 0xFF, (y * 4) & 0xFF, 128))
    red = Image.linear_gradient("L").rotate(90).resize((w, h))
    green = Image.linear_gradient("L").resize((w, h))
    blue = Image.radial_gradient("L").resize((w, h))
    image = Image.merge("RGB", (red, green, blue))
    draw = ImageDraw.Draw(image)
    for x in range(0, w, 200):
        draw.line([(x, 0), (x, h)], fill=(255, 255, 255), width=2)
    for y in range(0, h, 200):
        draw.line([(0, y), (w, y)], fill=(255, 255, 255), width=2)
    draw.text((60, 60), "large.png %d×%d" % (w, h), fill=(0, 0, 0), font=font(96))
    return encode(image, "png", compress_level=1)


SAMPLE_SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="240" height="160" viewBox="0 0 240 160">
  <rect width="240" height="160" fill="#f6f6f6"/>
  <circle cx="70" cy="80" r="50" fill="#ff8c00"/>
  <rect x="130" y="30" width="90" height="100" rx="12" fill="#2b6cb0"/>
  <text x="120" y="152" font-size="14" text-anchor="middle" fill="#151515">Zenqo SVG</text>
</svg>
""".encode("utf-8")

BUILTIN_SAMPLES = [
    # name, content type, maker
    ("sample.png", "image/png", sample_png),
    ("photo.jpg", "image/jpeg", sample_plain_jpeg),
    ("orientation6.jpg", "image/jpeg", sample_oriented_jpeg),
    ("animated.gif", "image/gif", sample_gif),
    ("large.png", "image/png", sample_large_png),
    ("vector.svg", "image/svg+xml", lambda: SAMPLE_SVG),
]
# A picture that is never there, whatever --samples holds.
MISSING_SAMPLE = "missing"


# ---- state: request log, behaviours, pictures -------------------------------

class Behaviour:
    MODES = ("delay", "fail", "garbage", "status")

    def __init__(self, prefix, mode, ms, status, count):
        self.prefix, self.mode, self.ms, self.status, self.count = prefix, mode, ms, status, count

    def describe(self):
        return {"path": self.prefix, "mode": self.mode, "ms": self.ms, "status": self.status,
                "count": self.count}


class State:
    def __init__(self, samples_dir):
        self.lock = threading.Lock()
        self.log = []
        self.sequence = 0
        self.behaviours = []
        self.samples_dir = samples_dir
        self.started = int(time.time())
        self.data = team_data.build(self.started)
        self.pictures = {}
        self.picture_lock = threading.Lock()

    def record(self, entry):
        with self.lock:
            self.sequence += 1
            entry["seq"] = self.sequence
            self.log.append(entry)
            if len(self.log) > LOG_LIMIT:
                del self.log[:len(self.log) - LOG_LIMIT]

    def requests(self, prefix):
        with self.lock:
            return [e for e in self.log if e["path"].startswith(prefix)]

    def reset(self):
        with self.lock:
            self.log = []
            self.behaviours = []

    def add_behaviour(self, behaviour):
        with self.lock:
            self.behaviours.append(behaviour)

    def take_behaviour(self, path):
        """The newest behaviour whose prefix matches, used up by one request
        when it was given a count."""
        with self.lock:
            for behaviour in reversed(self.behaviours):
                if path.startswith(behaviour.prefix):
                    if behaviour.count > 0:
                        behaviour.count -= 1
                        if behaviour.count == 0:
                            self.behaviours.remove(behaviour)
                    return behaviour
        return None

    def picture(self, key, maker):
        """Pictures are made once, on first use, and kept. Each has a lock of
        its own, so drawing the large sample holds up no avatar."""
        with self.picture_lock:
            entry = self.pictures.setdefault(key, {"lock": threading.Lock(), "bytes": None})
        with entry["lock"]:
            if entry["bytes"] is None:
                entry["bytes"] = maker()
            return entry["bytes"]


# ---- request helpers --------------------------------------------------------

def decode_query(raw):
    """The query's keys and values, percent-decoded as UTF-8 ("+" is a space,
    as a form-reading web service takes it). The first of repeated keys wins."""
    params = {}
    for pair in raw.split(b"&"):
        if not pair:
            continue
        key, _, value = pair.partition(b"=")
        key = urllib.parse.unquote_to_bytes(key.replace(b"+", b" ")).decode("utf-8", "replace")
        value = urllib.parse.unquote_to_bytes(value.replace(b"+", b" ")).decode("utf-8", "replace")
        params.setdefault(key, value)
    return params


def int_param(params, name, default, low, high):
    text = params.get(name, "")
    if not re.fullmatch(r"-?\d{1,18}", text):
        return default
    return max(low, min(high, int(text)))


def matches(keyword, *fields):
    k = keyword.casefold()
    return any(k in f.casefold() for f in fields)


def public(record):
    """A fixture record without the fields the service keeps to itself."""
    return {k: v for k, v in record.items() if not k.startswith("_")}


def ok(data):
    return {"state": True, "code": 0, "message": "ok", "data": data}


def error(code, message):
    return {"state": False, "code": code, "message": message, "data": None}


class Answer:
    def __init__(self, status, body, content_type="application/json; charset=utf-8"):
        self.status, self.body, self.content_type = status, body, content_type


def json_answer(doc, status=200):
    return Answer(status, json.dumps(doc, ensure_ascii=False).encode("utf-8"))


# ---- the service ------------------------------------------------------------

class Service:
    def __init__(self, state):
        self.state = state
        d = state.data
        self.routes = [
            (re.compile(API_PREFIX + r"contact/get_all_list$"), True, self.contacts),
            (re.compile(API_PREFIX + r"schedules/advance_search$"), True,
             self.searcher(d["tasks"], ("subject", "manage_username"), "start")),
            (re.compile(API_PREFIX + r"calendar/search$"), True,
             self.searcher(d["calendar"], ("content", "subject"), "start")),
            (re.compile(API_PREFIX + r"news/search$"), True,
             self.searcher(sorted(d["news"], key=lambda r: -r["_time"]), ("subject", "user_name"), "start")),
            (re.compile(API_PREFIX + r"userfile/search$"), True, self.files),
            (re.compile(API_PREFIX + r"login/login_info$"), True, self.login_info),
            (re.compile(r"^/api/1\.0/br/8\.5/(-?\d+)/round_table/ls$"), True, self.round_tables),
            (re.compile(r"^/api/2\.0/api\.php$"), True, self.notes),
            (re.compile(r"^/face/(-?\d+)/(\d+)_([ls])\.(jpg|png)$"), False, self.member_face),
            (re.compile(r"^/gface/(-?\d+)_([ls])\.(jpg|png)$"), False, self.group_avatar),
            (re.compile(r"^/tface/([A-Za-z0-9_-]+)_([ls])\.(jpg|png)$"), False, self.chat_face),
            (re.compile(r"^/samples/?$"), False, self.sample_index),
            (re.compile(r"^/samples/(.+)$"), False, self.sample),
        ]

    def handle(self, method, path, params, cookie, base):
        for pattern, needs_cookie, handler in self.routes:
            m = pattern.match(path)
            if not m:
                continue
            if method != "GET":
                return json_answer(error(405, "only GET is served here"), 405)
            if needs_cookie and not cookie.strip():
                return json_answer(error(401, "not signed in: the request carries no cookie"), 401)
            return handler(m, params, base)
        return json_answer(error(404, "no such endpoint"), 404)

    # -- the workspace API

    def contacts(self, m, params, base):
        keyword = params.get("keyword", "")
        rows = []
        for uid, gid, name, py, kind, forbid in team_data.CONTACTS:
            if not matches(keyword, name, py):
                continue
            ext = "png" if kind == "png" else "jpg"
            rows.append({"user_id": uid, "gid": gid, "is_forbid": forbid, "user_name": name,
                         "face_l": "/face/%d/%d_l.%s" % (gid, uid, ext) if kind else ""})
        return json_answer(ok({"count": len(rows), "list": rows}))

    def searcher(self, records, fields, offset_key):
        def search(m, params, base):
            keyword = params.get("keyword", "")
            found = [r for r in records if matches(keyword, *(r[f] for f in fields))]
            return json_answer(ok(self.page(found, params, offset_key)))
        return search

    def page(self, found, params, offset_key):
        start = int_param(params, offset_key, 0, 0, 1 << 31)
        limit = int_param(params, "limit", DEFAULT_LIMIT, 1, MAX_LIMIT)
        if params.get("limit", "") in ("0",):
            limit = DEFAULT_LIMIT
        return {"count": len(found), "list": [public(r) for r in found[start:start + limit]]}

    def files(self, m, params, base):
        keyword = params.get("search_value", "")
        with_folders = params.get("show_dir", "0") == "1"
        found = [r for r in self.state.data["files"]
                 if matches(keyword, r["n"]) and (with_folders or r["fc"] != 0)]
        found.sort(key=lambda r: (r["fc"] != 0, -r["_time"]))  # folders first, newest first
        return json_answer(ok(self.page(found, params, "offset")))

    def notes(self, m, params, base):
        if params.get("ac") != "search":
            return json_answer(error(400, "unknown action"), 400)
        if not re.fullmatch(r"-?\d{1,19}", params.get("user_id", "")):
            return json_answer(error(400, "user_id missing"), 400)
        keyword = params.get("q", "")
        found = [r for r in self.state.data["notes"] if matches(keyword, r["title"])]
        data = self.page(found, params, "start")
        for row, record in zip(data["list"], found[int_param(params, "start", 0, 0, 1 << 31):]):
            row["update_time"] = record["_time"]
        return json_answer(ok(data))

    def login_info(self, m, params, base):
        groups = [{"gid": g["gid"], "gp_name": g["gp_name"], "is_current": g["is_current"],
                   "avatar": "%s/gface/%d_l.%s" % (base, g["gid"], g["avatar_ext"])}
                  for g in team_data.GROUPS]
        return json_answer(ok({"user_id": team_data.SELF_UID, "user_name": team_data.NAMES[team_data.SELF_UID],
                               "groups": groups}))

    def round_tables(self, m, params, base):
        rows = [{"tid": tid, "gid": gid, "name": name, "name_py": py, "cross_company": cross,
                 "face_l": "%s/tface/%s_l.jpg" % (base, tid)}
                for tid, gid, name, py, cross in team_data.GROUP_CHATS]
        return json_answer(ok({"count": len(rows), "list": rows}))

    # -- avatars

    def face_answer(self, key, seed, label, size_letter, fmt):
        size = 100 if size_letter == "l" else 40
        body = self.state.picture((key, size, fmt), lambda: avatar(seed, label, size, fmt))
        return Answer(200, body, "image/png" if fmt == "png" else "image/jpeg")

    def member_face(self, m, params, base):
        gid, uid = int(m.group(1)), int(m.group(2))
        for c_uid, c_gid, name, py, kind, forbid in team_data.CONTACTS:
            if c_uid == uid and c_gid == gid and kind in ("jpg", "png"):
                return self.face_answer(("member", uid), name, initials(name), m.group(3), m.group(4))
        return Answer(404, b"no such picture", "text/plain")

    def group_avatar(self, m, params, base):
        gid = int(m.group(1))
        for g in team_data.GROUPS:
            if g["gid"] == gid:
                return self.face_answer(("group", gid), g["gp_name"], initials(g["gp_name"]),
                                        m.group(2), m.group(3))
        return Answer(404, b"no such picture", "text/plain")

    def chat_face(self, m, params, base):
        for tid, gid, name, py, cross in team_data.GROUP_CHATS:
            if tid == m.group(1):
                return self.face_answer(("chat", tid), name, initials(name), m.group(2), m.group(3))
        return Answer(404, b"no such picture", "text/plain")

    # -- sample pictures

    def own_sample(self, name):
        """The path of a file of --samples DIR called name, or None. Only plain
        file names of files directly in DIR: nothing outside it is served."""
        folder = self.state.samples_dir
        if not folder or "/" in name or "\\" in name or name.startswith(".") or "\0" in name:
            return None
        path = os.path.join(folder, name)
        return path if os.path.isfile(path) and not os.path.islink(path) else None

    def sample_names(self):
        names = {n: t for n, t, _ in BUILTIN_SAMPLES}
        folder = self.state.samples_dir
        if folder and os.path.isdir(folder):
            for name in sorted(os.listdir(folder)):
                if self.own_sample(name) and name != MISSING_SAMPLE:
                    names[name] = mimetypes.guess_type(name)[0] or "application/octet-stream"
        return names

    def sample_index(self, m, params, base):
        return json_answer([{"name": n, "type": t, "url": "%s/samples/%s" % (base, urllib.parse.quote(n))}
                            for n, t in sorted(self.sample_names().items())])

    def sample(self, m, params, base):
        name = urllib.parse.unquote(m.group(1))
        if name == MISSING_SAMPLE:
            return Answer(404, b"no such picture", "text/plain")
        path = self.own_sample(name)
        if path:
            with open(path, "rb") as f:
                return Answer(200, f.read(), mimetypes.guess_type(name)[0] or "application/octet-stream")
        for builtin, content_type, maker in BUILTIN_SAMPLES:
            if builtin == name:
                return Answer(200, self.state.picture(("sample", name), maker), content_type)
        return Answer(404, b"no such picture", "text/plain")


GARBAGE = b"\x00\xff<html><body>502 upstream garbage \xfe\xfd{\"state\":tr"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, as the real services

    def setup(self):
        super().setup()
        try:
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        except OSError:
            pass

    def log_message(self, fmt, *args):
        pass

    def send(self, answer):
        reason = self.responses.get(answer.status, ("",))[0]
        head = "HTTP/1.1 %d %s\r\nContent-Length: %d\r\nContent-Type: %s\r\n\r\n" % (
            answer.status, reason, len(answer.body), answer.content_type)
        self.wfile.write(head.encode("latin-1") + answer.body)  # one write: no small-packet delays

    def do_GET(self):
        self.route()

    def do_POST(self):
        self.route()

    def do_PUT(self):
        self.route()

    def do_DELETE(self):
        self.route()

    def raw_target(self):
        """The request target's bytes as sent. The standard parser splits the
        request line at any white space of Latin-1 (byte 0xA0 included), which
        cuts unencoded UTF-8 text short; only a space ends the target here."""
        words = self.raw_requestline.rstrip(b"\r\n").split(b" ")
        if len(words) >= 3:
            return b" ".join(words[1:-1])
        return self.path.encode("latin-1", "replace")

    def route(self):
        try:
            length = int(self.headers.get("Content-Length") or 0)
            if 0 < length <= (1 << 20):
                self.rfile.read(length)
            elif length:
                self.close_connection = True
            raw = self.raw_target()
            raw_path, _, raw_query = raw.partition(b"?")
            path = urllib.parse.unquote_to_bytes(raw_path).decode("utf-8", "replace")
            params = decode_query(raw_query)
            if path.startswith("/__"):
                self.send(self.control(path, params))
                return
            self.serve_request(path, raw_path, raw_query, params)
        except (BrokenPipeError, ConnectionResetError, OSError):
            self.close_connection = True

    def serve_request(self, path, raw_path, raw_query, params):
        state = self.server.state
        cookie = self.headers.get("Cookie") or ""
        sent_path = raw_path.decode("utf-8", "replace")
        behaviour = state.take_behaviour(sent_path)
        headers = {}
        for name, value in self.headers.items():
            headers[name] = headers[name] + ", " + value if name in headers else value
        state.record({
            "method": self.command,
            "path": sent_path,
            "query": raw_query.decode("utf-8", "replace"),
            "params": params,
            "cookie": cookie,
            "headers": headers,
            "time": time.time(),
            "behaviour": behaviour.mode if behaviour else None,
        })
        if behaviour is not None:
            if behaviour.mode == "delay":
                time.sleep(behaviour.ms / 1000.0)
            elif behaviour.mode == "fail":
                self.close_connection = True
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                return
            elif behaviour.mode == "garbage":
                self.send(Answer(200, GARBAGE, "application/json; charset=utf-8"))
                return
            elif behaviour.mode == "status":
                self.send(Answer(behaviour.status, b"", "text/plain"))
                return
        host = self.headers.get("Host") or "127.0.0.1:%d" % self.server.server_address[1]
        self.send(self.server.service.handle(self.command, path, params, cookie, "http://" + host))

    def control(self, path, params):
        state = self.server.state
        if path == "/__requests" and self.command == "GET":
            return json_answer(state.requests(params.get("path", "")))
        if path == "/__reset" and self.command == "POST":
            state.reset()
            return json_answer({"ok": True})
        if path == "/__behave" and self.command == "POST":
            prefix = params.get("path", "")
            mode = params.get("mode", "")
            if not prefix.startswith("/") or mode not in Behaviour.MODES:
                return json_answer({"ok": False, "error": "path must start with / and mode be one of "
                                    + ", ".join(Behaviour.MODES)}, 400)
            ms = int_param(params, "ms", 0, 0, 600000)
            status = int_param(params, "status", 500, 100, 599)
            count = int_param(params, "count", 0, 0, 1 << 30)
            behaviour = Behaviour(prefix, mode, ms, status, count)
            state.add_behaviour(behaviour)
            return json_answer({"ok": True, "behaviour": behaviour.describe()})
        if path == "/__behaviours" and self.command == "GET":
            with state.lock:
                return json_answer([b.describe() for b in state.behaviours])
        return json_answer({"ok": False, "error": "unknown control request"}, 404)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 512  # a list of rows downloads its avatars all at once


# ---- start, stop, serve ------------------------------------------------------

def state_files(state_dir):
    return fixture_server.StateFiles(state_dir, "service")


def serve(port, state_dir, samples_dir, owner_pid=0):
    os.makedirs(state_dir, exist_ok=True)
    server = Server(("127.0.0.1", port), Handler)  # binds and listens, or raises
    server.state = State(samples_dir)
    server.service = Service(server.state)
    if not HAVE_PIL:
        print("PIL missing: pictures are plain fallbacks", file=sys.stderr, flush=True)
    # The built-in samples are made in the background right away, so the first
    # viewer that asks does not wait for the large picture to be drawn.
    threading.Thread(target=lambda: [server.state.picture(("sample", n), maker) for n, _, maker in BUILTIN_SAMPLES],
                     daemon=True).start()

    def announce():
        print("mock workspace service listening on http://127.0.0.1:%d" % port, flush=True)
        if not owner_pid:
            address = "http://127.0.0.1:%d" % port
            print("point Findwell at it with:\n  " + " ".join(
                "%s=%s" % (name, address) for name in
                ("ZENQO_WORKSPACE_API", "ZENQO_NOTES_API", "ZENQO_MESSAGING_API", "ZENQO_AVATAR_HOST")), flush=True)

    fixture_server.serve(server, state_files(state_dir), owner_pid, on_ready=announce)


def stop(state_dir):
    return fixture_server.stop(state_files(state_dir), os.path.abspath(__file__))


def interpreter():
    """This python when it has PIL, else the system's (where setup installs
    PIL), else this one with the plain fallbacks."""
    if HAVE_PIL or not os.path.exists("/usr/bin/python3"):
        return sys.executable
    return "/usr/bin/python3"


def start(port, state_dir, samples_dir):
    command = [interpreter(), os.path.abspath(__file__), "serve", "--port", str(port), "--state-dir", state_dir]
    if samples_dir:
        command += ["--samples", samples_dir]
    return fixture_server.start(command, port, state_files(state_dir), "mock workspace service", timeout=30)


def main():
    parser = argparse.ArgumentParser(description="Mock workspace service on loopback")
    parser.add_argument("command", choices=["start", "stop", "serve"])
    parser.add_argument("--port", type=int, default=18630)
    parser.add_argument("--state-dir", required=True)
    parser.add_argument("--samples", default="", help="a folder of extra sample pictures served under /samples/")
    parser.add_argument("--owner-pid", type=int, default=0, help="serve: quit once this process has ended")
    args = parser.parse_args()
    state_dir = os.path.abspath(args.state_dir)
    samples_dir = os.path.abspath(args.samples) if args.samples else ""
    if args.command == "start":
        return start(args.port, state_dir, samples_dir)
    if args.command == "stop":
        return stop(state_dir)
    serve(args.port, state_dir, samples_dir, args.owner_pid)
    return 0


if __name__ == "__main__":
    sys.exit(main())
