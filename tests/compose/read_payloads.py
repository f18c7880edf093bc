"""Reads payloads of one content kind as an independent reader would, and
prints what it found in each, one line per payload.

Usage: read_payloads.py KIND < payloads separated by NUL bytes
vCards are read by vobject, IBANs, BICs, creditor references and GTINs are
checked by python-stdnum, URIs split by the standard library; Wi-Fi and
MECARD texts by their published grammar (fields "K:value;", with \\ escapes).
"""
import sys
from urllib.parse import parse_qs, unquote, urlsplit


def fields(body):
    """Splits K:value; fields at unescaped semicolons, unescaping values."""
    out, key, value, escaped, in_key = [], "", "", False, True
    for c in body:
        if escaped:
            value += c
            escaped = False
        elif c == "\\":
            escaped = True
        elif in_key and c == ":":
            in_key = False
        elif c == ";":
            if key:
                out.append((key, value))
            key, value, in_key = "", "", True
        elif in_key:
            key += c
        else:
            value += c
    return out


def read(kind, text):
    if kind == "wifi":
        assert text.startswith("WIFI:") and text.endswith(";;")
        return "|".join(f"{k}={v}" for k, v in fields(text[5:]))
    if kind == "mecard":
        assert text.startswith("MECARD:") and text.endswith(";;")
        return "|".join(f"{k}={v}" for k, v in fields(text[7:]))
    if kind == "vcard":
        import vobject
        card = vobject.readOne(text)
        assert card.version.value == "3.0"
        n = card.n.value
        tels = ",".join(t.value for t in card.contents.get("tel", []))
        note = card.note.value if hasattr(card, "note") else ""
        org = ";".join(card.org.value) if hasattr(card, "org") else ""
        return f"{card.fn.value}|{n.family}|{n.given}|{org}|{tels}|{note}"
    if kind in ("mailto", "sms", "tel", "geo"):
        parts = urlsplit(text)
        assert parts.scheme == kind
        query = parse_qs(parts.query, keep_blank_values=True)
        shown = ";".join(f"{k}={v[0]}" for k, v in sorted(query.items()))
        return f"{unquote(parts.path)}|{shown}"
    if kind == "epc":
        from stdnum import bic, iban, iso11649
        lines = text.split("\n") + [""] * 12
        assert lines[0:4] == ["BCD", "002", "1", "SCT"], lines[0:4]
        iban.validate(lines[6])
        if lines[4]:
            bic.validate(lines[4])
        if lines[9]:
            iso11649.validate(lines[9])
        assert len(text.encode("utf-8")) <= 331
        return "|".join(lines[4:11])
    if kind == "gs1-digital-link":
        from stdnum import ean
        parts = urlsplit(text)
        assert parts.scheme == "https"
        segments = parts.path.strip("/").split("/")
        ais = dict(zip(segments[0::2], (unquote(s) for s in segments[1::2])))
        ean.validate(ais["01"])
        query = parse_qs(parts.query)
        expiry = query.get("17", [""])[0]
        return f"{parts.netloc}|{ais['01']}|{ais.get('10', '')}|{ais.get('21', '')}|{expiry}"
    raise SystemExit(f"unknown kind {kind}")


def main():
    kind = sys.argv[1]
    data = sys.stdin.buffer.read().decode("utf-8")
    for text in data.split("\0"):
        if text:
            print(read(kind, text).replace("\n", "\\n").replace("\r", "\\r"))


main()
