#!/usr/bin/python3
"""Writes the reader's fixtures into a folder with independent writers
(openpyxl for .xlsx, xlwt for .xls), and hostile files made from them."""
import datetime
import os
import sys
import zipfile

import openpyxl
import xlwt


def write_openpyxl(path):
    wb = openpyxl.Workbook()
    first = wb.active
    first.title = "Birinci"
    first["A1"] = "metin"
    first["B1"] = 42
    first["C1"] = 3.25
    first["D1"] = True
    first["E1"] = datetime.datetime(2024, 5, 1, 8, 30)
    first["F1"] = datetime.time(9, 15)
    first["G1"] = "=B1*2"  # openpyxl stores no cached value
    first["A2"] = "RICHTEXT"
    first["B2"] = "_x0041_ ve _x005F_x0041_"
    first["C2"] = -7.5
    first["A3"] = "Şçöğüı İ"
    first["C3"] = 1e-300
    wb.create_chartsheet("Grafik")
    second = wb.create_sheet("İkinci")
    second["B5"] = "ikinci sayfa"
    second["D9"] = 9
    wb.active = 2  # the second worksheet, after a chart sheet
    wb.save(path)
    # openpyxl of this age writes inline strings only: move one text into a
    # shared strings part as rich runs, with a phonetic run that is not part
    # of the shown text.
    rich = ('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1">'
            '<si><r><rPr><b/></rPr><t>Kal</t></r><r><t xml:space="preserve">ın yazı _x0041_</t></r>'
            '<rPh sb="0" eb="1"><t>yok</t></rPh></si></sst>').encode()
    rewrite(path, "xl/worksheets/sheet1.xml", lambda x: x.replace(
        b'<c r="A2" t="inlineStr"><is><t>RICHTEXT</t></is></c>', b'<c r="A2" t="s"><v>0</v></c>'))
    rewrite(path, "xl/_rels/workbook.xml.rels", lambda x: x.replace(
        b"</Relationships>",
        b'<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"'
        b' Target="sharedStrings.xml" Id="rId99"/></Relationships>'))
    rewrite(path, "[Content_Types].xml", lambda x: x.replace(
        b"</Types>",
        b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
        b'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>'))
    with zipfile.ZipFile(path, "a", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/sharedStrings.xml", rich)


def rewrite(path, part, change, drop=()):
    with zipfile.ZipFile(path) as z:
        items = [(i, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in items:
            if info.filename in drop:
                continue
            if info.filename == part:
                data = change(data)
            z.writestr(info, data)


def write_xlwt(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sayfa")
    sheet.write(0, 0, "metin")
    sheet.write(0, 1, 42)
    sheet.write(0, 2, 3.25)
    sheet.write(0, 3, True)
    sheet.write(0, 4, datetime.date(2024, 5, 1), xlwt.easyxf(num_format_str="DD.MM.YYYY"))
    sheet.write(2, 0, "Şçöğüı İ")
    other = book.add_sheet("Öteki")
    other.write(3, 1, "öteki")
    book.save(path)


def copy_with(src, dst, part, change=None, drop=()):
    with open(src, "rb") as f:
        data = f.read()
    with open(dst, "wb") as f:
        f.write(data)
    rewrite(dst, part, change or (lambda x: x), drop)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    good = os.path.join(folder, "openpyxl.xlsx")
    write_openpyxl(good)
    write_xlwt(os.path.join(folder, "xlwt.xls"))

    sheet = "xl/worksheets/sheet1.xml"
    hostile = os.path.join(folder, "hostile")
    os.makedirs(hostile, exist_ok=True)
    out = lambda name: os.path.join(hostile, name)
    with open(good, "rb") as f:
        data = f.read()
    with open(out("truncated.xlsx"), "wb") as f:
        f.write(data[: len(data) // 2])
    with open(os.path.join(folder, "xlwt.xls"), "rb") as f:
        xls = f.read()
    with open(out("truncated.xls"), "wb") as f:
        f.write(xls[:600])
    with zipfile.ZipFile(out("no_workbook.xlsx"), "w") as z:
        z.writestr("[Content_Types].xml", "<Types/>")
    copy_with(good, out("bad_xml.xlsx"), sheet, lambda x: x.replace(b"</row>", b"", 1))
    copy_with(good, out("string_index.xlsx"), sheet,
              lambda x: x.replace(b"<sheetData>", b'<sheetData><row r="20"><c r="A20" t="s"><v>999</v></c></row>', 1))
    copy_with(good, out("beyond_columns.xlsx"), sheet, lambda x: x.replace(b'r="A1"', b'r="XFE1"', 1))
    copy_with(good, out("beyond_rows.xlsx"), sheet, lambda x: x.replace(b'r="A3"', b'r="A1048577"', 1))
    copy_with(good, out("outside_package.xlsx"), "xl/_rels/workbook.xml.rels",
              lambda x: x.replace(b'Target="/xl/worksheets/', b'Target="../../../etc/').replace(
                  b'Target="worksheets/', b'Target="../../../etc/'))
    copy_with(good, out("doctype.xlsx"), sheet,
              lambda x: b'<!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>' + x)
    # A sheet that inflates past the per-part cap from a few hundred kilobytes.
    with zipfile.ZipFile(out("zip_bomb.xlsx"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        with zipfile.ZipFile(good) as src:
            for info in src.infolist():
                if info.filename != sheet:
                    z.writestr(info.filename, src.read(info.filename))
        with z.open(sheet, "w") as part:
            part.write(b"<worksheet><sheetData>")
            block = b" " * (1 << 20)
            for _ in range(300):
                part.write(block)
            part.write(b"</sheetData></worksheet>")
    # Shared strings, read whole into a tree, have a lower cap.
    with zipfile.ZipFile(out("strings_bomb.xlsx"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        with zipfile.ZipFile(good) as src:
            for info in src.infolist():
                if info.filename != "xl/sharedStrings.xml":
                    z.writestr(info.filename, src.read(info.filename))
        with z.open("xl/sharedStrings.xml", "w") as part:
            part.write(b"<sst><si><t>")
            block = b"a" * (1 << 20)
            for _ in range(70):
                part.write(block)
            part.write(b"</t></si></sst>")
    # What a spreadsheet program writes for a password: an OLE file with the
    # encryption streams instead of a zip package.
    with open(out("encrypted.xlsx"), "wb") as f:
        f.write(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\0" * 504 + "EncryptionInfo".encode("utf-16-le") + b"\0" * 1024)
    with open(out("not_a_workbook.xlsx"), "wb") as f:
        f.write(b"name;score\nAli;90\n")


if __name__ == "__main__":
    main(sys.argv[1])
