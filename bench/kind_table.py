"""The kinds of picture file as piclib/picture_kinds.h lists them, for the report's scripts:
each kind's extension, header and frames, read from the table itself, and a frame's bytes in
each mode from piclib/frames.h, so that the scripts keep no copy of either."""
import re
from pathlib import Path
from typing import NamedTuple

PICLIB = Path(__file__).resolve().parent.parent / "piclib"
ROW = re.compile(r'\{PictureKind::(\w+),\s*"([^"]+)",\s*(\d+),\s*(?:\w+|\{\}),\s*(\d+)\}')
ENUM = re.compile(r"enum class PictureKind \{([^}]*)\}")
FRAME_SIZE = re.compile(r"return halfFrame \? (\d+) : (\d+);")


class Kind(NamedTuple):
    extension: str  # as the programs write it, with its dot
    header_bytes: int
    frames: int


def _read(name, pattern):
    text = (PICLIB / name).read_text()
    found = pattern.findall(text)
    if not found:
        raise SystemExit(f"piclib/{name} no longer reads as the report's scripts expect")
    return found


KINDS = {name: Kind(extension, int(header), int(frames))
         for name, extension, header, frames in _read("picture_kinds.h", ROW)}
if set(KINDS) != set(re.findall(r"\w+", _read("picture_kinds.h", ENUM)[0])):
    raise SystemExit("piclib/picture_kinds.h: the rows read are not the kinds of its enum")
_half, _full = _read("frames.h", FRAME_SIZE)[0]
FRAME_BYTES = {"full": int(_full), "half": int(_half)}


def file_bytes(kind, mode):
    """The size of a file of the kind in the mode ("full" or "half")."""
    return kind.header_bytes + kind.frames * FRAME_BYTES[mode]


if __name__ == "__main__":
    for name, kind in KINDS.items():
        print(f"{name}: {kind.extension}, {file_bytes(kind, 'half')} or {file_bytes(kind, 'full')}"
              " bytes")
