#!/usr/bin/env python3
"""The guides as plain text for reading in Notepad: the Markdown of docs/ without its syntax.

    guide-text.py GUIDE.md > guide.txt

Headings are underlined, paragraphs and list items wrapped to 78 columns (a full-width
character takes two), each table row becomes a block of "heading: value" lines under its
first cell, code blocks are indented by four spaces and kept as they are, pictures become a
line naming the PNG file beside the guide, and comments go.
"""
import re
import sys
import unicodedata

WIDTH = 78
# Characters that do not begin a line in Japanese text, and those that do not end one.
NOT_FIRST = set("、。，．・：；？！ー）」』】〕,.;:!?)]}%ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ")
NOT_LAST = set("（「『【〔([{")


def wide(ch):
    return unicodedata.east_asian_width(ch) in "WF"


def width(text):
    return sum(2 if wide(ch) else 1 for ch in text)


def inline(text):
    """Inline Markdown to plain text: pictures, links, code spans, emphasis."""
    def picture(m):
        alt, name = m.group(1), m.group(2).split("/")[-1]
        japanese = any(wide(ch) for ch in alt)
        return ("［図: %s（%s）］" if japanese else "[picture: %s, in the file %s]") % (alt, name)
    text = re.sub(r"!\[([^\]]*)\]\(([^)]*)\)", picture, text)
    text = re.sub(r"\[([^\]]*)\]\(([^)]*)\)",
                  lambda m: m.group(1) if m.group(2).endswith(".md") or m.group(2).startswith("#")
                  else "%s (%s)" % (m.group(1), m.group(2)), text)
    text = re.sub(r"`([^`]*)`", r"\1", text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    return text


def spaced(left, right):
    """Whether a line end between these two characters stood for a space: between words, and
    between a word and a Japanese letter (as the guides write 「WonderSwan と」)."""
    if not (wide(left) or wide(right)):
        return True
    if wide(left) and wide(right):
        return False
    letter = right if wide(right) else left
    return unicodedata.category(letter) in ("Lo", "Lm")


def join(lines):
    """Source lines of one paragraph joined into one."""
    out = ""
    for line in (l.strip() for l in lines):
        if not line:
            continue
        if out and spaced(out[-1], line[0]):
            out += " "
        out += line
    return out


def tokens(text):
    """Pieces that a line may not split: words with the spaces after them, or single
    full-width characters."""
    pieces = []
    for m in re.finditer(r"[^\s]+\s*|\s+", text):
        word = m.group(0)
        run = ""
        for ch in word:
            if wide(ch):
                if run:
                    pieces.append(run)
                    run = ""
                pieces.append(ch)
            else:
                run += ch
        if run:
            pieces.append(run)
    # Keep the characters that may not begin a line with the piece before them, and those that
    # may not end one with the piece after them.
    merged = []
    for piece in pieces:
        if merged and (piece[0] in NOT_FIRST or merged[-1].rstrip()[-1:] in NOT_LAST):
            merged[-1] += piece
        else:
            merged.append(piece)
    return merged


def wrap(text, first_indent="", indent=""):
    lines, line = [], first_indent
    for piece in tokens(text):
        if width((line + piece).rstrip()) > WIDTH and line.strip():
            lines.append(line.rstrip())
            line = indent + piece.lstrip()
        else:
            line += piece
    if line.strip():
        lines.append(line.rstrip())
    return lines


def cells(row):
    return [c.strip() for c in row.strip().strip("|").split("|")]


def convert(source):
    out = []
    lines = source.split("\n")
    i = 0

    def blank():
        if out and out[-1] != "":
            out.append("")

    while i < len(lines):
        line = lines[i]
        if line.startswith("<!--"):
            while "-->" not in lines[i]:
                i += 1
            i += 1
            continue
        if line.startswith("```"):
            blank()
            i += 1
            while not lines[i].startswith("```"):
                out.append(("    " + lines[i]).rstrip())
                i += 1
            i += 1
            blank()
            continue
        heading = re.match(r"(#+) (.*)", line)
        if heading:
            blank()
            title = inline(heading.group(2))
            out.append(title)
            out.append(("=" if len(heading.group(1)) == 1 else "-") * width(title))
            out.append("")
            i += 1
            continue
        if line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(cells(lines[i]))
                i += 1
            rows = [[inline(c) for c in r] for r in rows
                    if not all(re.fullmatch(r":?-+:?", c) for c in r)]
            head, body = rows[0], rows[1:]
            blank()
            columns = [max(width(r[k]) for r in rows) for k in range(len(head))]
            if sum(columns) + 2 * (len(columns) - 1) <= WIDTH:
                # A table that fits as it is: aligned columns under an underlined head.
                def line(row):
                    return "  ".join(c + " " * (columns[k] - width(c))
                                     for k, c in enumerate(row)).rstrip()
                out.append(line(head))
                out.append("  ".join("-" * n for n in columns))
                out.extend(line(row) for row in body)
                out.append("")
                continue
            # Else a block per row: its first cell (with the column's name when it is a
            # number), then each other cell under the name of its column.
            for row in body:
                title = row[0]
                if re.fullmatch(r"[0-9–-]+", title):
                    title = head[0] + " " + title
                out.extend(wrap(title))
                for name, value in zip(head[1:], row[1:]):
                    if value:
                        out.extend(wrap(value, "    %s: " % name, "        "))
                out.append("")
            continue
        item = re.match(r"(\s*)(- |\d+\. )(.*)", line)
        if item:
            text = [item.group(3)]
            i += 1
            while i < len(lines) and lines[i].startswith("  ") and lines[i].strip():
                text.append(lines[i])
                i += 1
            marker = "  " + item.group(2)
            out.extend(wrap(inline(join(text)), marker, " " * len(marker)))
            continue
        if not line.strip():
            blank()
            i += 1
            continue
        text = []
        while (i < len(lines) and lines[i].strip() and not re.match(r"#|```|\||<!--|- |\d+\. ",
                                                                      lines[i])):
            text.append(lines[i])
            i += 1
        out.extend(wrap(inline(join(text))))
    while out and out[-1] == "":
        out.pop()
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as guide:
        sys.stdout.write(convert(guide.read()))
