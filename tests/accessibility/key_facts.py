"""The key and the About text as the program holds them (from key_facts, a
helper built from the same sources), decoded to the text a screen reader
reads, and every walk from couplet 1 to each of the key's results."""

import subprocess


def _text(hexadecimal):
    return bytes.fromhex(hexadecimal).decode("cp1252")


class Key:
    def __init__(self, helper):
        self.couplets = {}  # n -> ((text1, outcome1), (text2, outcome2)); outcome: int or species
        self.about = None
        for line in subprocess.run([helper], capture_output=True, text=True, check=True).stdout.splitlines():
            fields = line.split()
            if fields[0] == "A":
                self.about = _text(fields[1])
                continue
            n, rest = int(fields[1]), fields[2:]
            alternatives = []
            for text, kind, value in (rest[0:3], rest[3:6]):
                alternatives.append((_text(text), int(value) if kind == "G" else _text(value)))
            self.couplets[n] = tuple(alternatives)

    def texts(self, n):
        return tuple(text for text, _ in self.couplets[n])

    def walks(self):
        """[(choices, species)]: each result of the key, the alternatives
        (1 or 2) chosen from couplet 1 to reach it."""
        found = []

        def walk(n, path):
            for alternative, (_, outcome) in enumerate(self.couplets[n], start=1):
                if isinstance(outcome, int):
                    walk(outcome, path + [alternative])
                else:
                    found.append((path + [alternative], outcome))
        walk(1, [])
        return found
