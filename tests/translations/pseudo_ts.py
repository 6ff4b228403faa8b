#!/usr/bin/env python3
"""Writes a pseudo-translation of a .ts file: every text becomes itself between the marks ⟦ and ⟧.

A window shown under it shows the marks around every text that came through the translation system; a text
without them was never translated. Access-key marks and %1 placeholders stay inside, so they keep working.
"""
import sys
import xml.etree.ElementTree as ET

OPEN, CLOSE = "\u27e6", "\u27e7"


def pseudo(source_ts: str, target_ts: str) -> None:
    tree = ET.parse(source_ts)
    root = tree.getroot()
    root.set("language", "en_ZZ")
    for message in root.iter("message"):
        source = message.findtext("source") or ""
        marked = OPEN + source + CLOSE
        translation = message.find("translation")
        if translation is None:
            translation = ET.SubElement(message, "translation")
        translation.attrib.pop("type", None)
        for child in list(translation):
            translation.remove(child)
        if message.get("numerus") == "yes":
            translation.text = None
            for _ in range(2):
                ET.SubElement(translation, "numerusform").text = marked
        else:
            translation.text = marked
    tree.write(target_ts, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: pseudo_ts.py SOURCE.ts TARGET.ts")
    pseudo(sys.argv[1], sys.argv[2])
