"""Orca, the screen reader, running in a Session: its debug log records every
line it shows on a braille display ("BRAILLE LINE:") and every utterance
("SPEECH OUTPUT:"); the utterances reach a speech-dispatcher of the session,
whose one output module writes what it is given to a file instead of a
sound card (there is none under Xvfb: ALSA's null device stands in).

Orca writes its debug file through a block buffer, so that its last lines
would wait for more; given a terminal it writes line by line. Its debug
file is therefore a pseudo-terminal, copied to a file by this process."""

import json
import os
import re
import subprocess
import sys
import threading
import tty

from atspi_session import PATIENCE, wait_for

_SPEECHD_CONF = """AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
DefaultLanguage "en"
AudioOutputMethod "alsa"
AudioALSADevice "null"
"""
_RECORDER_CONF = """GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >> $QUIRANDEL_SPOKEN"
AddVoice "en" "MALE1" "en"
GenericLanguage "en" "en" "utf-8"
"""
# An entry: its time, its kind, and the text in quotes; SPEECH OUTPUT entries
# end with the voice's settings, as a dict (right after the quote in Orca 43,
# after a space in Orca 48). A text of several lines goes on in lines
# indented under the entry's first.
_ENTRY = re.compile(r"^\S+ - (SPEECH OUTPUT|BRAILLE LINE): +'(.*)'( ?\{[^']*('[^']*'[^']*)*\})?$", re.DOTALL)
_START = re.compile(r"^\S+ - (SPEECH OUTPUT|BRAILLE LINE): ")
_CONTINUATION = " " * 18
# Orca is up once it has said so and has activated its default script, which
# registers its event listeners: Orca 43 does the second first, Orca 48 the
# first; both write both lines.
_SCRIPT_ACTIVATED = re.compile(r"^\S+ - SCRIPT MANAGER: Activated$", re.MULTILINE)


class Orca:
    def __init__(self, session, settings=None):
        """settings: Orca's general settings to start with, as its
        preferences dialog stores them (user-settings.conf), e.g.
        {"enableMouseReview": True}."""
        self.session = session
        self.log = os.path.join(session.directory, "orca-debug.txt")
        self.spoken = os.path.join(session.directory, "spoken.txt")
        config = os.path.join(session.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"))
        with open(os.path.join(config, "speechd.conf"), "w") as conf:
            conf.write(_SPEECHD_CONF)
        with open(os.path.join(config, "modules", "recorder.conf"), "w") as conf:
            conf.write(_RECORDER_CONF)
        env = dict(session.env, QUIRANDEL_SPOKEN=self.spoken)
        self.speechd = session.start(["speech-dispatcher", "--run-single", "--timeout", "0"], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: os.path.exists(os.path.join(session.env["XDG_RUNTIME_DIR"],
                                                            "speech-dispatcher", "speechd.sock"))):
            raise RuntimeError("speech-dispatcher did not start")
        # Its output module starts with the first message, which on a busy
        # machine can take long: it is made to speak once before Orca does.
        subprocess.run(["spd-say", "--wait", "speech-dispatcher pronto"], env=env, timeout=PATIENCE * 3,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        if not wait_for(lambda: "speech-dispatcher pronto" in self.utterances(), seconds=PATIENCE * 3):
            raise RuntimeError("speech-dispatcher's output module says nothing")
        if settings:
            self._write_settings(settings)
        self._copy_terminal_to_log()
        env["PATH"] = self._session_pgrep() + ":" + env["PATH"]
        # As python3, not "orca", so that this Orca keeps no other session's
        # Orca from starting (see _session_pgrep).
        self.process = session.start([sys.executable, "/usr/bin/orca", "--debug-file=" + self.terminal], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.mark = 0
        if not wait_for(self.started, seconds=90):
            raise RuntimeError("Orca did not start:\n" + self.text()[-3000:])
        # What Orca says reaches the speech server's output module: its first
        # words, which nothing cuts short. Later words can be: Orca cancels
        # what it has not yet said as it presents the next thing, and on a
        # busy machine the module (a shell for each utterance) falls behind,
        # so that a box's words were cancelled before they reached it (2 runs
        # in 12 beside 15 busy cores), though Orca presented them.
        if not wait_for(lambda: "Screen reader on." in self.utterances(), seconds=PATIENCE * 3):
            raise RuntimeError(f"Orca's speech did not reach the output module: {self.utterances()}")

    def started(self):
        return ("SPEECH OUTPUT", "Screen reader on.") in self.lines() and _SCRIPT_ACTIVATED.search(self.text())

    def _write_settings(self, settings):
        directory = os.path.join(self.session.env["XDG_DATA_HOME"], "orca")
        os.makedirs(directory, exist_ok=True)
        with open(os.path.join(directory, "user-settings.conf"), "w") as conf:
            json.dump({"general": settings, "keybindings": {}, "pronunciations": {},
                       "profiles": {"default": dict(settings, profile=["Default", "default"])}}, conf)

    def _session_pgrep(self):
        """Orca will not start while another Orca runs for the same user
        (`pgrep -u UID -x orca`): on a machine where other sessions run their
        own, it asks this pgrep, which counts only this session's processes."""
        directory = os.path.join(self.session.directory, "bin")
        os.mkdir(directory)
        path = os.path.join(directory, "pgrep")
        with open(path, "w") as script:
            script.write('#!/bin/sh\n'
                         'for pid in $(/usr/bin/pgrep "$@"); do\n'
                         '  tr "\\0" "\\n" < /proc/$pid/environ 2>/dev/null |\n'
                         '    grep -qxF "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" && echo $pid\n'
                         'done\n'
                         'exit 0\n')
        os.chmod(path, 0o755)
        return directory

    def _copy_terminal_to_log(self):
        master, slave = os.openpty()
        tty.setraw(slave)
        self.terminal = os.ttyname(slave)
        self._keep = slave  # so that Orca's close leaves the terminal there

        def copy():
            with open(self.log, "ab", buffering=0) as log:
                while True:
                    try:
                        data = os.read(master, 65536)
                    except OSError:
                        return
                    if not data:
                        return
                    log.write(data)
        threading.Thread(target=copy, daemon=True).start()

    def text(self):
        try:
            with open(self.log, errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def lines(self, since=0):
        """(kind, text) of every speech and braille line Orca presented."""
        entries = []
        for line in self.text().splitlines():
            if _START.match(line):
                entries.append(line)
            elif entries and entries[-1] is not None and line.startswith(_CONTINUATION):
                entries[-1] += "\n" + line[len(_CONTINUATION):]
            else:
                entries.append(None)
        found = []
        for entry in filter(None, entries):
            match = _ENTRY.match(entry)
            if match:
                found.append((match.group(1), match.group(2)))
        return found[since:]

    def set_mark(self):
        """Lines presented from now on are what `since_mark` returns."""
        self.mark = len(self.lines())

    def since_mark(self):
        return self.lines(self.mark)

    def wait_for_presented(self, *texts, kind=None, seconds=30, where=lambda line: True):
        """Waits until every text appears in one line presented since the mark
        (of that kind, if given, and for which where holds); returns that line."""
        def found():
            for line_kind, line in self.since_mark():
                if (kind is None or kind == line_kind) and all(t in line for t in texts) and where(line):
                    return line
            return None
        return wait_for(found, seconds=seconds)

    def utterances(self):
        """What reached the speech server's output module."""
        try:
            with open(self.spoken, errors="replace") as spoken:
                return spoken.read().splitlines()
        except FileNotFoundError:
            return []
