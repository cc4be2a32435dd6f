"""Exam tables written by independent writers for the import tests.

Usage: write_exam_sheets.py <folder>. Titles are the test's markers "[n]";
the other language's header uses "<n>".
"""
import datetime
import os
import sys

import openpyxl
import xlwt

TITLES = ["[%d]" % n for n in range(56)]


def book(rows, name, a1=None):
    wb = openpyxl.Workbook()
    ws = wb.active
    for r, row in enumerate(rows, start=1):
        for c, value in row.items():
            ws.cell(row=r, column=c + 1, value=value)
    if a1 is not None:
        ws.cell(row=1, column=1, value=a1)
    wb.save(os.path.join(folder, name))


def header():
    return {n: t for n, t in enumerate(TITLES)}


folder = sys.argv[1]
many = ",".join(str(1000 + i) for i in range(200))
weights = ",".join("1.5" for _ in range(200))
order = ",".join(str(200 - i) for i in range(200))

# Cell kinds and reading rules; row 6 has no grade and is skipped, row 8 is
# blank and ends the table before row 9.
book([header(),
      {0: 2.9, 1: 9, 2: "Adlı", 3: "Açıklama", 4: "a b ABCDE", 5: 3.7, 6: "2", 7: 4,
       8: "Türkçe", 9: 3, 12: "Fen", 13: 2, 36: 0.333333, 38: "0.333333", 44: 2.9},
      {0: 0, 1: " Hz ", 4: "abc", 5: True},
      {0: datetime.datetime(2024, 5, 1), 1: 13, 4: "A-B-C*", 24: "3,1,2", 25: 12},
      {0: "letters", 1: "U2", 4: "ABCDE" * 40,
       24: order, 27: 7, 28: many, 32: many, 52: weights},
      {0: 1, 4: "ABC"},
      {0: 1, 1: 5, 4: "ABC"},
      {},
      {0: 1, 1: 6, 4: "ABC"}], "kinds.xlsx")

# Four exams, the booklet A key of row 2 and the grade of row 4 missing.
book([header(),
      {1: 5, 2: "Bir", 4: ""},
      {1: 6, 2: "İki", 4: "AB"},
      {1: "", 2: "Üç", 4: "ABC"},
      {1: 8, 2: "Dört", 4: "ABCD"}], "missing_cells.xlsx")

# A1 holds the grade title: column A gives every grade.
book([header(), {0: 10, 1: "ignored", 4: "AB"}, {0: "Pre", 4: "ABC"}], "grade_in_a.xlsx", a1=TITLES[1])

# No header: row 1 is an exam, and unnamed rows take their row numbers.
book([{1: 5, 4: "AB"}, {1: 6, 4: "CD"}, {1: 7, 4: "E"}], "no_header.xlsx")

# The titles of another language: a header all the same.
book([{n: "<%d>" % n for n in range(56)}, {1: 5, 4: "AB"}], "other_language.xlsx")

# A sheet that stops at row 2: nothing to add.
book([header(), {0: 1, 4: "AB"}], "no_rows.xlsx")

# Faults in the third row: the rows above never reach the list.
faults = {
    "bad_grade.xlsx": {1: "9. Sınıf", 4: "AB"},
    "long_key.xlsx": {1: 5, 4: "A" * 201},
    "long_list.xlsx": {1: 5, 4: "AB", 28: many + ",1"},
    "bad_order.xlsx": {1: 5, 4: "AB", 25: "1,3"},
    "big_course.xlsx": {1: 5, 4: "AB", 5: 300},
    "big_type.xlsx": {0: 1e12, 1: 5, 4: "AB"},
}
for name, row in faults.items():
    book([header(), {1: 5, 4: "ABC"}, row], name)

# The old binary form, through a second independent writer.
xls = xlwt.Workbook()
ws = xls.add_sheet("Sheet1")
for n, t in enumerate(TITLES):
    ws.write(0, n, t)
for c, v in {0: 3, 1: 10, 2: "Eski", 4: "ABCD", 8: "Tek", 9: 4, 24: "2,1,4,3"}.items():
    ws.write(1, c, v)
xls.save(os.path.join(folder, "old.xls"))

# Formulas in an .xls: the exam name of row 3 and the optional section
# question count of row 5; rows 2 and 4 are plain. A formula in the second
# sheet is no part of the first.
xls = xlwt.Workbook()
ws = xls.add_sheet("Sınavlar")
for n, t in enumerate(TITLES):
    ws.write(0, n, t)
for r, row in {1: {1: 5, 2: "Düz", 4: "AB"},
               2: {1: 6, 2: xlwt.Formula('"D"&"1"'), 4: "ABC"},
               3: {1: 7, 2: "Düz 2", 4: "ABCD"},
               4: {1: 8, 2: "Bölümlü", 4: "AB", 8: "Tek", 9: xlwt.Formula("1+1")}}.items():
    for c, v in row.items():
        ws.write(r, c, v)
other = xls.add_sheet("Notlar")
other.write(0, 0, xlwt.Formula("2+2"))
xls.save(os.path.join(folder, "formulas.xls"))
