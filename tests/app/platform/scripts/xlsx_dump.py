#!/usr/bin/python3
"""Prints, as JSON, what independent readers see in an .xlsx file: openpyxl
for cells, looks, merges, widths, heights, margins and names; zipfile and
the drawing XML for picture anchors; PIL's DejaVu Sans for text widths."""
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET
import io

import openpyxl
from openpyxl.utils import get_column_letter
from PIL import Image, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
NS = {
    "xdr": "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
}


def rgb(color):
    if color is None or color.type != "rgb" or color.rgb is None:
        return None
    return color.rgb[-6:].upper()


def pil_width(text, cell):
    font = cell.font
    if (font.name or "") not in ("Verdana", "DejaVu Sans"):
        return None
    name = "DejaVuSans"
    if font.b and font.i:
        name += "-BoldOblique"
    elif font.b:
        name += "-Bold"
    elif font.i:
        name += "-Oblique"
    px = round((font.sz or 11) * 96 / 72)
    face = ImageFont.truetype(FONT_DIR + name + ".ttf", px)
    return max(face.getlength(line) for line in str(text).split("\n"))


def cell_dump(c):
    f, a, b = c.font, c.alignment, c.border
    fill = c.fill.fgColor if c.fill is not None and c.fill.fill_type == "solid" else None
    edges = [b.left.style, b.right.style, b.top.style, b.bottom.style]
    value = c.value
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        kind = "number"
    elif isinstance(value, str):
        kind = "text"
    elif value is None:
        kind = "none"
    else:
        kind = "other"
        value = str(value)
    return {
        "row": c.row, "col": c.column, "value": value, "kind": kind, "type": c.data_type,
        "font": f.name, "size": f.sz, "bold": bool(f.b), "italic": bool(f.i), "color": rgb(f.color),
        "fill": rgb(fill), "border": edges,
        "horizontal": a.horizontal, "vertical": a.vertical,
        "wrap": bool(a.wrap_text), "shrink": bool(a.shrink_to_fit),
        "pil": pil_width(value, c) if kind in ("text", "number") else None,
    }


def pictures(path):
    out = []
    with zipfile.ZipFile(path) as z:
        for name in sorted(n for n in z.namelist() if re.match(r"xl/drawings/drawing\d+\.xml$", n)):
            rels = {}
            relname = name.replace("drawings/", "drawings/_rels/") + ".rels"
            if relname in z.namelist():
                for rel in ET.fromstring(z.read(relname)):
                    rels[rel.get("Id")] = rel.get("Target")
            root = ET.fromstring(z.read(name))
            for anchor in root:
                frm = anchor.find("xdr:from", NS)
                ext = anchor.find("xdr:ext", NS)
                if ext is None:
                    ext = anchor.find(".//a:ext", NS)
                blip = anchor.find(".//a:blip", NS)
                target = rels.get(blip.get("{%s}embed" % NS["r"])) if blip is not None else None
                alpha = None
                if target:
                    image = Image.open(io.BytesIO(z.read("xl/" + target.replace("../", ""))))
                    alpha = image.convert("RGBA").getpixel((0, 0))[3]
                out.append({
                    "drawing": name,
                    "col": int(frm.find("xdr:col", NS).text) + 1,
                    "row": int(frm.find("xdr:row", NS).text) + 1,
                    "cx": int(ext.get("cx")), "cy": int(ext.get("cy")),
                    "cornerAlpha": alpha,
                })
    return out


def shown(image):
    """A picture's shown size in pixels at 96 dpi: its anchor's extent where
    the file gives one (a picture may hold finer pixels), else its pixels."""
    pic = getattr(image.anchor, "pic", None)
    try:
        ext = pic.spPr.xfrm.ext
        return ext.cx / 9525, ext.cy / 9525
    except AttributeError:
        return image.width, image.height


def value_dump(c):
    return {"row": c.row, "col": c.column, "value": c.value if isinstance(c.value, (int, float, str)) else str(c.value)}


def dump(path, values_only=False):
    """values_only: cell values, names, merges and sizes alone, for large files."""
    wb = openpyxl.load_workbook(path)
    result = {"active": wb.index(wb.active), "sheets": [], "pictures": [] if values_only else pictures(path)}
    for ws in wb.worksheets:
        if values_only:
            cells = [value_dump(c) for row in ws.iter_rows() for c in row if c.value is not None]
        else:
            cells = [cell_dump(c) for row in ws.iter_rows() for c in row if c.value is not None or c.has_style]
        widths = [{"min": d.min, "max": d.max, "width": d.width}
                  for d in ws.column_dimensions.values() if d.customWidth]
        heights = {str(r): d.ht for r, d in ws.row_dimensions.items() if d.ht is not None}
        m = ws.page_margins
        selection = ws.sheet_view.selection[0].activeCell if ws.sheet_view.selection else None
        result["sheets"].append({
            "name": ws.title, "cells": cells,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "widths": widths, "heights": heights,
            "defaultHeight": ws.sheet_format.defaultRowHeight if ws.sheet_format.customHeight else None,
            "margins": [m.left, m.top, m.right, m.bottom],
            "selection": selection,
            "printArea": ws.print_area,
            "printTitleRows": ws.print_title_rows, "printTitleCols": ws.print_title_cols,
            "fitToPage": bool(ws.sheet_properties.pageSetUpPr.fitToPage) if ws.sheet_properties.pageSetUpPr else False,
            "fitToWidth": ws.page_setup.fitToWidth, "fitToHeight": ws.page_setup.fitToHeight,
            "orientation": ws.page_setup.orientation, "paper": ws.page_setup.paperSize,
            "images": [] if values_only else [
                {"col": i.anchor._from.col + 1, "row": i.anchor._from.row + 1,
                 "width": shown(i)[0], "height": shown(i)[1]}
                for i in ws._images],
        })
    return result


if __name__ == "__main__":
    # --many: a list, one dump per path, for one interpreter start.
    flags = [a for a in sys.argv[1:] if a.startswith("--")]
    paths = [a for a in sys.argv[1:] if not a.startswith("--")]
    dumps = [dump(p, "--values" in flags) for p in paths]
    json.dump(dumps if "--many" in flags else dumps[0], sys.stdout, ensure_ascii=False)
