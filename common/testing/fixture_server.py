"""Start, stop and owner watch of the loopback servers that tests, benchmarks
and the demo run beside our programs (fetchwell's test server, the mock
workspace service). Each server script offers the same three commands and
hands the common part to this module:

  <script> start --port P --state-dir D ...   start(): runs "<script> serve ..." in the
                                              background and returns once it listens
  <script> stop --state-dir D                 stop(): ends the server of that state dir
  <script> serve --port P --state-dir D ...   the script binds its server, then serve()

A server started with start() belongs to the process that ran "start" (ctest,
a test, a script): it quits by itself within a second or two once that
process is gone, so an interrupted run leaves nothing behind. start() fails
unless its own server bound the port: another program listening there is
reported, never used.

The state dir holds <stem>.pid (written by start), <stem>.ready (written by
the server once it listens: its pid) and <stem>.log (the server's output).
"""
import os
import signal
import socket
import subprocess
import sys
import threading
import time


class StateFiles:
    """The files of one server in its state dir."""

    def __init__(self, state_dir, stem):
        self.state_dir = state_dir
        self.pid = os.path.join(state_dir, stem + ".pid")
        self.ready = os.path.join(state_dir, stem + ".ready")
        self.log = os.path.join(state_dir, stem + ".log")

    def remove_ready(self):
        try:
            os.remove(self.ready)
        except OSError:
            pass

    def ready_pid(self):
        try:
            with open(self.ready) as f:
                return f.read().strip()
        except OSError:
            return None


def start_time(pid):
    """The kernel's start time of pid (clock ticks since boot), or None when no
    such process exists; with the pid it names one process even if pids are reused."""
    try:
        with open("/proc/%d/stat" % pid, "rb") as f:
            stat = f.read()
    except OSError:
        return None
    fields = stat[stat.rfind(b")") + 2:].split()
    return fields[19] if len(fields) > 19 else None


def _watch_owner(server, owner_pid):
    """Stops the server once the process that started it has ended."""
    started = start_time(owner_pid)
    while started is not None and start_time(owner_pid) == started:
        time.sleep(1)
    server.shutdown()


def serve(server, files, owner_pid=0, on_ready=None):
    """Runs a bound, listening socketserver until SIGTERM, until its owner
    (owner_pid, 0: none) has ended, or until shutdown. on_ready runs once the
    ready file is written (to print where the server listens)."""
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    if owner_pid:
        threading.Thread(target=_watch_owner, args=(server, owner_pid), daemon=True).start()
    # Tells start() that this process, not some other program, holds the port.
    temp = files.ready + ".tmp"
    with open(temp, "w") as f:
        f.write(str(os.getpid()))
    os.replace(temp, files.ready)
    if on_ready:
        on_ready()
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()


def _runs_script(pid, script):
    """True while pid is a process running the server script (by file name)."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return os.path.basename(script).encode() in f.read()
    except OSError:
        return False


def stop(files, script):
    """Ends the server that start() recorded in files, if it still runs script;
    quiet when there is none. Returns 0."""
    try:
        with open(files.pid) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    if _runs_script(pid, script):
        os.kill(pid, signal.SIGTERM)
        for _ in range(50):
            if not _runs_script(pid, script):
                break
            time.sleep(0.1)
        else:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    try:
        os.remove(files.pid)
    except OSError:
        pass
    files.remove_ready()
    return 0


def start(serve_command, port, files, label, timeout=30):
    """Runs serve_command (the script's "serve" command line; --owner-pid is
    added) in the background and waits until that process is ready and the
    port accepts connections. Returns 0, or 1 with the server's log on stderr.
    label names the server in messages."""
    os.makedirs(files.state_dir, exist_ok=True)
    script = serve_command[1]
    stop(files, script)  # a server left over from an interrupted run
    files.remove_ready()
    command = list(serve_command) + ["--owner-pid", str(os.getppid())]
    with open(files.log, "w") as log:
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                 start_new_session=True)
    with open(files.pid, "w") as f:
        f.write(str(child.pid))
    deadline = time.time() + timeout
    while time.time() < deadline:
        if child.poll() is not None:
            break  # it could not bind the port, most likely
        if files.ready_pid() == str(child.pid):
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=1):
                    print("%s %d listening on 127.0.0.1:%d" % (label, child.pid, port), flush=True)
                    return 0
            except OSError:
                pass
        time.sleep(0.05)
    with open(files.log) as f:
        sys.stderr.write(f.read())
    stop(files, script)
    print("%s did not start on port %d" % (label, port), file=sys.stderr)
    return 1
