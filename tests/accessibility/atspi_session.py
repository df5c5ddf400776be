"""A private desktop with the accessibility bus up, for one test process.

Its own X server, that of every test desktop (cmake/test-desktop.sh: kept
with -noreset, so that the bus launcher's AT_SPI_BUS property on the root
window outlives the launcher's connection), a private session bus from
dbus-run-session, the bus launcher, and the registry, which the accessibility bus starts on demand. Everything
is stopped when the session ends, and dies with this process if it does not
end (PR_SET_PDEATHSIG; dbus-run-session ends when its stdin closes).

The session's sockets and settings live in a private temporary directory, so
that two sessions on one machine never share the launcher's socket path.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
CMAKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake")
TEST_DESKTOP = os.path.join(CMAKE, "test-desktop.sh")
TEST_WM = os.path.join(CMAKE, "test-wm.sh")
REGISTRY_NAME = "org.a11y.atspi.Registry"

# The machine is shared and busy: waits are for conditions, bounded by this.
PATIENCE = 30.0


def wait_for(condition, seconds=PATIENCE, interval=0.05):
    """Polls condition until it returns something true; returns that, or the
    last value once the bound has passed."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


def _die_with_parent():
    libc = ctypes.CDLL(None, use_errno=True)
    pr_set_pdeathsig = 1
    libc.prctl(pr_set_pdeathsig, signal.SIGKILL)


def _children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    if int(stat.read().rsplit(")", 1)[1].split()[1]) == pid:
                        found.append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    return found


def _exit_on_sigterm():
    """A test stopped from outside (ctest's timeout, ^C) still stops its session."""
    def handler(signum, frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, handler)


class Session:
    """Use as a context manager; `env` is what every program of the session
    is started with, and this process's own environment is set to it too, so
    that pyatspi and python3-dbus, imported afterwards, find this session."""

    def __init__(self, dpi=96, width=1024, height=768):
        self.dpi, self.width, self.height = dpi, width, height
        self.processes = []
        self.directory = None
        self.display = None
        self.launcher = None
        self.registry_pid = None
        self.env = None

    # -- start ---------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def _spawn(self, argv, **kwargs):
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        kwargs.setdefault("env", self.env)
        process = subprocess.Popen(argv, preexec_fn=_die_with_parent, **kwargs)
        self.processes.append(process)
        return process

    def _start(self):
        _exit_on_sigterm()
        self.directory = tempfile.mkdtemp(prefix="quirandel-a11y-")
        runtime = os.path.join(self.directory, "run")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ)
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE",
                     "WAYLAND_DISPLAY", "GTK_MODULES"):
            self.env.pop(name, None)
        self.env.update(XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(self.directory, "config"),
                        XDG_DATA_HOME=os.path.join(self.directory, "data"),
                        XDG_CACHE_HOME=os.path.join(self.directory, "cache"))
        self._start_x()
        self._start_session_bus()
        self._start_launcher()
        self._start_recording()
        self._start_registry()
        os.environ.clear()
        os.environ.update(self.env)

    def _start_x(self):
        """The X server of every test desktop (cmake/test-desktop.sh), at the
        session's DPI, on a screen as large as that DPI needs. The desktop
        lasts as long as its command reads the pipe this process holds: it
        ends with the session, or when this process dies, however it dies."""
        env = dict(self.env, QUIRANDEL_SCREEN=f"{self.width}x{self.height}")
        self.desktop = subprocess.Popen(
            [TEST_DESKTOP, "none", str(self.dpi), "sh", "-c", 'echo "$DISPLAY"; exec cat >/dev/null'],
            env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        number = self.desktop.stdout.readline().strip()
        if not number:
            raise RuntimeError("the X server did not start")
        self.display = number
        self.env["DISPLAY"] = self.display

    def _start_session_bus(self):
        # The session lasts as long as `cat` reads its stdin: ours.
        self.session_bus = self._spawn(
            ["dbus-run-session", "--", "sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS"; exec cat >/dev/null'],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = self.session_bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("dbus-run-session did not start a bus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_launcher(self):
        self.launcher = self._spawn([LAUNCHER, "--launch-immediately"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.a11y_address = wait_for(self.root_bus_property)
        if not self.a11y_address:
            raise RuntimeError("the bus launcher set no AT_SPI_BUS on the root window")
        # The launcher's bus outlives a launcher that is killed: stopped apart.
        self.a11y_bus_pids = _children_of(self.launcher.pid)

    def _start_recording(self):
        """With QUIRANDEL_RECORD_BUS=DIR, everything said on the accessibility
        bus is written to DIR as pcap, for the fuzzer's corpus
        (tests/fuzz/record-corpus); unbuffered, as the monitor is stopped
        with the session."""
        directory = os.environ.get("QUIRANDEL_RECORD_BUS")
        if not directory:
            return
        os.makedirs(directory, exist_ok=True)
        recording = open(os.path.join(directory, f"{os.getpid()}-{len(self.processes)}.pcap"), "wb")
        self._spawn(["stdbuf", "-o0", "dbus-monitor", "--address", self.a11y_address, "--pcap"],
                    stdout=recording, stderr=subprocess.DEVNULL)
        recording.close()

    def root_bus_property(self):
        """AT_SPI_BUS on the root window, as a program finds the bus."""
        out = subprocess.run(["xprop", "-root", "AT_SPI_BUS"], env=self.env,
                             capture_output=True, text=True).stdout
        return out.split('"')[1] if out.count('"') >= 2 else None

    def _start_registry(self):
        """The accessibility bus starts the registry when it is first asked for."""
        out = subprocess.run(
            ["gdbus", "call", "--address", self.a11y_address, "--dest", "org.freedesktop.DBus",
             "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.StartServiceByName",
             REGISTRY_NAME, "0"], env=self.env, capture_output=True, text=True, timeout=PATIENCE)
        if out.returncode != 0:
            raise RuntimeError("the registry did not start: " + out.stderr)
        self.registry_pid = self.bus_pid(REGISTRY_NAME)
        with open(f"/proc/{self.registry_pid}/comm") as comm:
            if comm.read().strip() != "at-spi2-registr":
                raise RuntimeError(f"{REGISTRY_NAME} is not at-spi2-registryd")

    def bus_pid(self, name):
        out = subprocess.run(
            ["gdbus", "call", "--address", self.a11y_address, "--dest", "org.freedesktop.DBus",
             "--object-path", "/org/freedesktop/DBus", "--method",
             "org.freedesktop.DBus.GetConnectionUnixProcessID", name],
            env=self.env, capture_output=True, text=True, timeout=PATIENCE)
        if out.returncode != 0:
            raise RuntimeError(out.stderr)
        return int(out.stdout.strip("(),\n ").split()[-1])

    # -- programs ------------------------------------------------------------

    def start(self, argv, **kwargs):
        """A program of the session; stopped with it if still running."""
        kwargs.setdefault("stdout", subprocess.PIPE)
        kwargs.setdefault("stderr", subprocess.PIPE)
        kwargs.setdefault("text", True)
        return self._spawn(list(argv), **kwargs)

    def start_window_manager(self):
        """openbox on the session's display, set up as every test desktop's
        manager is (cmake/test-wm.sh: animations off), once it manages
        windows, as test-wm.sh tells."""
        self.start([TEST_WM, "openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        def managing():
            return subprocess.run([TEST_WM, "--ready", "openbox"], env=self.env).returncode == 0
        if not wait_for(managing):
            raise RuntimeError("openbox did not start")

    # -- stop ----------------------------------------------------------------

    def stop(self):
        # A stopped process would ignore SIGTERM until continued.
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.kill(process.pid, signal.SIGCONT)
                except ProcessLookupError:
                    pass
        if self.registry_pid:
            try:
                os.kill(self.registry_pid, signal.SIGCONT)
            except ProcessLookupError:
                pass
        for pid in getattr(self, "a11y_bus_pids", []):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for process in reversed(self.processes):
            if process is getattr(self, "session_bus", None):
                process.stdin.close()
            elif process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            for stream in (process.stdout, process.stderr):
                if stream:
                    stream.close()
        self.processes = []
        # The X server last, once every client of it has gone.
        desktop = getattr(self, "desktop", None)
        if desktop:
            desktop.stdin.close()
            desktop.wait()
            desktop.stdout.close()
            self.desktop = None
        if self.directory:
            shutil.rmtree(self.directory, ignore_errors=True)
            self.directory = None
