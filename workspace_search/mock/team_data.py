"""The fixture team that the mock workspace service answers from.

One organisation of ours (group 10086) and one partner organisation (group
20017), with the people, group chats, tasks, calendar entries, notes, news
posts and files such a team has. Times are offsets from the moment the
service starts, so relative time texts ("刚刚", "5分钟前", "昨天 ...",
"2025-...") all occur whenever the service runs.

Each record keeps the fields the service sends plus a few the service only
searches in (the pinyin of a contact's name, "py"); the service strips those
before answering.
"""

MAIN_GID = 10086
PARTNER_GID = 20017
SELF_UID = 100001

MINUTE = 60
HOUR = 3600
DAY = 86400

GROUPS = [
    # gid, name, avatar picture kind, current
    {"gid": MAIN_GID, "gp_name": "臻启科技", "avatar_ext": "png", "is_current": 1},
    {"gid": PARTNER_GID, "gp_name": "Northwind Studio", "avatar_ext": "jpg", "is_current": 0},
]

# uid, gid, name, pinyin (searched, not sent), avatar kind ("" = no avatar,
# "missing" = an address the avatar server does not have), forbidden flag
CONTACTS = [
    (100001, MAIN_GID, "林晓", "linxiao", "jpg", 0),
    (100002, MAIN_GID, "张伟", "zhangwei", "jpg", 0),
    (100003, MAIN_GID, "王芳", "wangfang", "png", 0),
    (100004, MAIN_GID, "李娜", "lina", "jpg", 0),
    (100005, MAIN_GID, "刘洋", "liuyang", "jpg", 0),
    (100006, MAIN_GID, "陈静", "chenjing", "png", 0),
    (100007, MAIN_GID, "杨磊", "yanglei", "jpg", 0),
    (100008, MAIN_GID, "赵敏", "zhaomin", "jpg", 0),
    (100009, MAIN_GID, "黄晓明", "huangxiaoming", "jpg", 0),
    (100010, MAIN_GID, "Alice Chen", "alicechen", "png", 0),
    (100011, MAIN_GID, "Bob Martin", "bobmartin", "jpg", 0),
    (100012, MAIN_GID, "Carol Wang", "carolwang", "", 0),
    (100013, MAIN_GID, "David Müller", "davidmuller", "missing", 0),
    (100014, MAIN_GID, "Émilie Dubois", "emiliedubois", "jpg", 0),
    (100015, MAIN_GID, "周杰", "zhoujie", "jpg", 1),
    (100016, MAIN_GID, "王小明", "wangxiaoming", "png", 0),
    (200001, PARTNER_GID, "Erik Larsen", "eriklarsen", "jpg", 0),
    (200002, PARTNER_GID, "Sofia Rossi", "sofiarossi", "png", 0),
    (200003, PARTNER_GID, "孙丽", "sunli", "jpg", 0),
]

# tid, gid, name, name_py, cross-company
GROUP_CHATS = [
    ("T1001", MAIN_GID, "研发部大群", "yanfabudaqun,yfbdq", 0),
    ("T1002", MAIN_GID, "Dev Team", "devteam,dt", 0),
    ("T1003", MAIN_GID, "产品设计评审", "chanpinshejipingshen,cpsjps", 0),
    ("T1004", MAIN_GID, "Release 3.2 冲刺", "release3.2chongci,r32cc", 0),
    ("T1005", MAIN_GID, "周五午餐", "zhouwuwucan,zwwc", 0),
    ("T1006", MAIN_GID, "Zenqo Browser QA", "zenqobrowserqa,zbqa", 0),
    ("T2001", PARTNER_GID, "Northwind 合作项目", "northwindhezuoxiangmu,nwhzxm", 1),
    ("T2002", PARTNER_GID, "Design Sync 设计同步", "designsyncshejitongbu,dsstb", 1),
]

NAMES = {c[0]: c[2] for c in CONTACTS}
GID_OF = {c[0]: c[1] for c in CONTACTS}

# Task subjects: every one names the product "Zenqo", so the keyword "zenqo"
# finds all 45 and pages at 0, 20 and 40.
_TASK_TOPICS = [
    "Zenqo 3.2 修复登录页白屏",
    "Zenqo 3.2 Release notes draft",
    "Zenqo 下载管理器断点续传",
    "Zenqo Sync: 书签合并冲突",
    "Zenqo 安装包签名更新",
    "Zenqo crash report triage",
    "Zenqo 新标签页设计评审",
    "Zenqo 视频播放花屏排查",
    "Zenqo Windows XP 兼容测试",
    "Zenqo 字体缓存清理方案",
    "Zenqo 截图工具马赛克性能",
    "Zenqo 图片查看器 GIF 播放",
    "Zenqo 搜索框拼音匹配",
    "Zenqo 上传对话框多选文件夹",
    "Zenqo 月度数据周报",
]

# (schedule type, status, level): every picture of the task status table
_TASK_STATES = [
    (1, 0, 0), (1, 0, -4), (1, 0, -8), (1, 1, 0), (1, 1, -4), (1, 1, -8), (1, 2, 0), (1, 3, 0),
    (2, 0, 0), (2, 1, 0), (2, 2, 0), (3, 0, 0), (3, 1, 0), (3, 2, 0), (3, 4, 0),
    (4, 0, 0), (5, 0, 0), (5, 1, 0), (6, 0, 0), (6, 3, 0), (1, -1, 0), (7, 0, 0),
]

_MANAGERS = [100001, 100002, 100003, 100004, 100005, 100010, 100011, 100007, 200001]


def _tasks(now):
    tasks = []
    for i in range(45):
        topic = _TASK_TOPICS[i % len(_TASK_TOPICS)]
        round_no = i // len(_TASK_TOPICS) + 1
        subject = topic if round_no == 1 else "%s (第%d轮)" % (topic, round_no)
        scd_type, status, level = _TASK_STATES[i % len(_TASK_STATES)]
        manager = _MANAGERS[i % len(_MANAGERS)]
        due = now + (i - 10) * DAY // 2
        used_days = (i * 7) % 23
        tasks.append({
            "gid": GID_OF[manager],
            "manage_uid": manager,
            "sch_id": 5000 + i,
            "status": status,
            "level": level,
            "scd_type": scd_type,
            "subject": subject,
            "manage_username": NAMES[manager],
            "display_time": "截止 %s" % _month_day(due),
            "time_used": "已用时 %d天" % used_days if used_days else "今天开始",
            "_time": due,
        })
    return tasks


def _month_day(t):
    import time
    tm = time.localtime(t)
    return "%02d-%02d %02d:%02d" % (tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min)


# content, organiser uid, start offset, update offset (None = 0), multi
_CALENDAR = [
    ("周会：Zenqo 3.2 进度同步", 100002, 2 * HOUR, -30, 0),
    ("Northwind 联合评审会议", 200001, DAY, -5 * MINUTE, 1),
    ("Design review: new tab page", 100010, 3 * DAY, -2 * HOUR, 0),
    ("季度 OKR 复盘", 100001, -DAY, None, 0),
    ("Release 3.2 go/no-go", 100011, 5 * DAY, -26 * HOUR, 1),
    ("客户拜访：华东区", 100005, 7 * DAY, -3 * DAY, 0),
    ("Sprint planning 冲刺计划", 100003, -2 * HOUR, None, 2),
    ("面试：前端工程师", 100004, 4 * HOUR, -50, 0),
    ("Team lunch 团队午餐", 100006, -40 * DAY, None, 0),
    ("年度总结大会", 100001, -400 * DAY, -399 * DAY, 0),
    ("Sofia 设计同步", 200002, 2 * DAY, -10 * MINUTE, 1),
    ("安全培训 Security training", 100007, 10 * DAY, -20 * DAY, 0),
    ("1:1 with Bob", 100011, -3 * HOUR, -3 * HOUR, 0),
    ("产品路线图讨论", 100009, 14 * DAY, None, 0),
]


def _calendar(now):
    out = []
    for i, (content, uid, start, update, multi) in enumerate(_CALENDAR):
        out.append({
            "gid": GID_OF[uid],
            "user_id": uid,
            "cal_id": 7000 + i,
            "start_time": now + start,
            "update_time": 0 if update is None else now + update,
            "multi": multi,
            "content": content,
            "subject": NAMES[uid],
            "_time": now + start,
        })
    return out


_NOTES = [
    "Zenqo 3.2 发布检查清单",
    "会议记录：周会 12 月第二周",
    "Ideas for the new tab page",
    "常用命令 cheat sheet",
    "面试问题整理",
    "读书笔记：《人月神话》",
    "Travel checklist 出差清单",
    "Northwind 合作要点",
    "Weekly report template 周报模板",
    "登录白屏问题排查记录",
    "Reading list 2026",
    "快捷键备忘",
]


def _notes(now):
    return [{"title": t, "note_id": 9000 + i, "_time": now - i * 5 * HOUR} for i, t in enumerate(_NOTES)]


# subject, author uid, post offset, reply offset (None = 0)
_NEWS = [
    ("Zenqo 3.2 正式发布！", 100001, -2 * HOUR, -1),
    ("Welcome Sofia to the design team", 200002, -26 * HOUR, None),
    ("公司年会通知", 100006, -3 * DAY, -20 * MINUTE),
    ("Engineering blog: how fetchwell batches requests", 100011, -5 * DAY, -2 * DAY),
    ("十二月技术分享会报名", 100003, -40, None),
    ("Office move: 5th floor closed on Friday", 100010, -10 * DAY, None),
    ("Northwind 合作伙伴大会回顾", 200001, -45 * DAY, -44 * DAY),
    ("新员工入职指南", 100004, -380 * DAY, None),
    ("Q4 OKR 发布", 100001, -7 * DAY, -6 * DAY),
    ("Holiday schedule 假期安排", 100006, -12 * DAY, -30 * MINUTE),
    ("Zenqo 浏览器用户突破千万", 100009, -90 * DAY, None),
    ("Security notice: rotate your passwords", 100007, -15 * MINUTE, None),
]


def _news(now):
    out = []
    for i, (subject, uid, post, reply) in enumerate(_NEWS):
        out.append({
            "gid": GID_OF[uid],
            "user_id": uid,
            "news_id": 8000 + i,
            "post_time": now + post,
            "reply_time": 0 if reply is None else now + reply,
            "subject": subject,
            "user_name": NAMES[uid],
            "_time": now + post,
        })
    return out


# fid, parent fid ("0" = top level), name, ico, size, owner uid, age; folders
# have ico "folder" and size 0
_FILES = [
    ("f100", "0", "设计稿 Design", "folder", 0, 100010, 30 * DAY),
    ("f101", "0", "Release 3.2", "folder", 0, 100011, 12 * DAY),
    ("f102", "0", "合同 Contracts", "folder", 0, 100006, 90 * DAY),
    ("f103", "f101", "安装包 Installers", "folder", 0, 100011, 2 * DAY),
    ("f200", "0", "Zenqo 3.2 需求文档.docx", "docx", 482304, 100001, 3 * HOUR),
    ("f201", "0", "季度预算.xlsx", "xlsx", 73216, 100006, 2 * DAY),
    ("f202", "0", "Zenqo roadmap 2027.pptx", "pptx", 5347737, 100009, 5 * DAY),
    ("f203", "f102", "Northwind 合作协议.pdf", "pdf", 1048576, 100006, 20 * DAY),
    ("f204", "f100", "new-tab-mockup.png", "png", 834112, 100010, 90 * MINUTE),
    ("f205", "f100", "团队合影.JPG", "JPG", 3145728, 100003, 40 * DAY),
    ("f206", "f100", "logo-source.psd", "psd", 27262976, 100010, 60 * DAY),
    ("f207", "f103", "ZenqoSetup-3.2.0.exe", "exe", 73400320, 100011, 2 * DAY),
    ("f208", "f103", "zenqo-3.2.0.dmg", "dmg", 95420416, 100011, 2 * DAY),
    ("f209", "f103", "zenqo-3.2.0.apk", "apk", 41943040, 100005, 2 * DAY),
    ("f210", "f101", "release-notes.txt", "txt", 1023, 100011, 1 * DAY),
    ("f211", "f101", "symbols-3.2.0.zip", "zip", 1073741823, 100007, 1 * DAY),
    ("f212", "0", "产品演示.mp4", "mp4", 1073741824, 100002, 8 * DAY),
    ("f213", "0", "会议录音 2026-12-08.mp3", "mp3", 15728640, 100004, 5 * DAY),
    ("f214", "0", "demo-recording.mov", "mov", 268435456, 100010, 9 * DAY),
    ("f215", "0", "字幕 subtitles.ass", "ass", 20480, 100003, 70 * DAY),
    ("f216", "0", "backup-2025.7z", "7z", 1099511627776, 100007, 400 * DAY),
    ("f217", "0", "旧资料.rar", "rar", 5242880, 100008, 500 * DAY),
    ("f218", "0", "index.html", "html", 4096, 100005, 6 * HOUR),
    ("f219", "0", "theme.css", "css", 2048, 100005, 6 * HOUR),
    ("f220", "0", "windows-xp.iso", "iso", 601882624, 100007, 200 * DAY),
    ("f221", "0", "用户反馈汇总.xls", "xls", 1024, 100004, 30 * MINUTE),
    ("f222", "0", "Zenqo 白皮书.pdf", "pdf", 2621440, 100001, 15 * DAY),
    ("f223", "0", "vector-icons.ai", "ai", 3355443, 100010, 25 * DAY),
    ("f224", "0", "readme", "", 512, 100002, 3 * DAY),
    ("f225", "0", "Northwind brand kit.zip", "zip", 52428800, 200002, 4 * DAY),
]


def _files(now):
    import time
    out = []
    for i, (fid, pid, name, ico, size, uid, age) in enumerate(_FILES):
        folder = ico == "folder"
        t = now - age
        tm = time.localtime(t)
        out.append({
            "fid": fid,
            "pid": pid,
            "n": name,
            "ico": ico,
            # one size as text, as some of the service's older records carry it
            "s": str(size) if fid == "f201" else size,
            "fc": 0 if folder else 1,
            "grid": 30000 + i,
            "gid": GID_OF[uid],
            "uid": uid,
            "un": NAMES[uid],
            "t": "%04d-%02d-%02d %02d:%02d" % (tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min),
            "_time": t,
        })
    return out


def build(now):
    """The whole data set, with times relative to now (Unix seconds)."""
    return {
        "tasks": _tasks(now),
        "calendar": _calendar(now),
        "notes": _notes(now),
        "news": _news(now),
        "files": _files(now),
    }
