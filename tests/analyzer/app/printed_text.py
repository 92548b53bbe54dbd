"""The text of each page of a PDF that Chromium printed, run by run in the order it is drawn.

Enough of PDF to read back what Chromium itself writes: numbered objects, Flate streams, each
page's content and the forms it draws, and each font's ToUnicode map. Not a reader for PDF at
large, and it keeps no positions: a run is a piece of text, a page its runs in drawing order
(which is the document's order: a page that goes on with a table draws its header first).
"""
import re
import zlib

_OBJECT = re.compile(rb"(\d+) 0 obj\s*(.*?)endobj", re.S)
# A font selection, a hex string shown alone or in an array, or a form drawn.
_CONTENT = re.compile(rb"/([^\s/\[\]<>()]+)\s+[-\d.]+\s+Tf|<([0-9A-Fa-f\s]*)>\s*Tj|"
                      rb"\[([^\]]*)\]\s*TJ|/([^\s/\[\]<>()]+)\s+Do")


class _Document:
    def __init__(self, data):
        self.objects = {int(m.group(1)): m.group(2) for m in _OBJECT.finditer(data)}
        self.maps = {}

    def stream(self, number):
        body = self.objects[number]
        m = re.search(rb"stream\r?\n(.*)endstream", body, re.S)
        if not m:
            return b""
        if b"FlateDecode" in body[: m.start()]:
            return zlib.decompressobj().decompress(m.group(1))
        return m.group(1)

    def table(self, body, kind):
        """The name -> object number table of one kind of resource (Font, XObject)."""
        res = re.search(rb"/Resources\s+(\d+) 0 R", body)
        if res:
            body = self.objects[int(res.group(1))]
        m = re.search(rb"/" + kind + rb"\s*<<(.*?)>>", body, re.S)
        if not m:
            ref = re.search(rb"/" + kind + rb"\s+(\d+) 0 R", body)
            m = re.search(rb"<<(.*)>>", self.objects[int(ref.group(1))], re.S) if ref else None
        return {n: int(r) for n, r in re.findall(rb"/([^\s/]+)\s+(\d+) 0 R", m.group(1))} if m else {}

    def unicode(self, font):
        if font not in self.maps:
            table = {}
            ref = re.search(rb"/ToUnicode\s+(\d+) 0 R", self.objects[font])
            cmap = self.stream(int(ref.group(1))) if ref else b""
            for block in re.findall(rb"beginbfchar(.*?)endbfchar", cmap, re.S):
                for a, b in re.findall(rb"<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>", block):
                    table[int(a, 16)] = bytes.fromhex(b.decode()).decode("utf-16-be", "replace")
            for block in re.findall(rb"beginbfrange(.*?)endbfrange", cmap, re.S):
                for a, b, c in re.findall(
                        rb"<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>", block):
                    for code in range(int(a, 16), int(b, 16) + 1):
                        table[code] = chr(int(c, 16) + code - int(a, 16))
            self.maps[font] = table
        return self.maps[font]

    def runs(self, content, body, out):
        fonts, forms = self.table(body, b"Font"), self.table(body, b"XObject")
        font = {}
        for m in _CONTENT.finditer(content):
            if m.group(1) is not None:
                font = self.unicode(fonts[m.group(1)]) if m.group(1) in fonts else {}
            elif m.group(4) is not None:
                if m.group(4) in forms:
                    form = forms[m.group(4)]
                    self.runs(self.stream(form), self.objects[form], out)
            else:
                hexes = [m.group(2)] if m.group(2) is not None else re.findall(
                    rb"<([0-9A-Fa-f\s]*)>", m.group(3))
                codes = re.findall(rb"[0-9A-Fa-f]{4}", re.sub(rb"\s", b"", b"".join(hexes)))
                out.append("".join(font.get(int(c, 16), "?") for c in codes))
        return out


def page_runs(path):
    """Per page, its text runs in the order they are drawn."""
    with open(path, "rb") as f:
        doc = _Document(f.read())

    def leaves(number):
        body = doc.objects[number]
        if re.search(rb"/Type\s*/Pages", body):
            kids = re.search(rb"/Kids\s*\[(.*?)\]", body, re.S).group(1)
            return [p for k in re.findall(rb"(\d+) 0 R", kids) for p in leaves(int(k))]
        return [number]

    root = next(n for n, b in doc.objects.items()
                if re.search(rb"/Type\s*/Pages", b) and b"/Parent" not in b)
    pages = []
    for number in leaves(root):
        body = doc.objects[number]
        refs = re.search(rb"/Contents\s*(\[[^\]]*\]|\d+ 0 R)", body).group(1)
        content = b"".join(doc.stream(int(r)) for r in re.findall(rb"(\d+) 0 R", refs))
        pages.append([r for r in doc.runs(content, body, []) if r.strip()])
    return pages
