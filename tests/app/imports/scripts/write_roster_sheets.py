"""Roster tables written by an independent writer for the import tests.

Usage: write_roster_sheets.py <folder>. Titles are the test's markers
"[S0]" to "[S9]".
"""
import os
import sys

import openpyxl


def T(n):
    return "[S%d]" % n


def book(name, rows):
    wb = openpyxl.Workbook()
    ws = wb.active
    for r, row in rows.items():
        for c, value in row.items():
            ws.cell(row=r, column=c, value=value)
    wb.save(os.path.join(folder, name))


folder = sys.argv[1]

# The school name three columns right of its heading; the teacher header in
# row 4 with a column before it; a teacher with no class; "9a" and "9A" one
# class; the student table's duplicate number, "12a", 123.9 and a number
# text without digits; an empty class cell ends the students.
book("rules.xlsx", {
    1: {1: T(0), 4: "  Atatürk Lisesi"},
    4: {1: "x", 2: T(1), 3: T(2), 4: T(3), 5: T(4)},
    5: {2: 1, 3: "ayşe", 4: "YILMAZ", 5: "9a"},
    6: {2: 2, 3: "Ali", 4: "Kaya"},
    7: {2: 3, 3: "Can"},
    8: {2: 4, 3: "Okunmaz", 4: "Öğretmen", 5: "10B"},
    10: {1: T(5), 2: T(6), 3: T(7), 4: T(8), 5: T(9)},
    11: {1: 1, 2: 101, 3: "  elif  ", 4: "demir", 5: "9A"},
    12: {1: 2, 2: 101, 3: "İkinci", 4: "Aynı", 5: "10C"},
    13: {1: 3, 2: "12a", 3: "Zeynep", 4: "Ak", 5: "11c"},
    14: {1: 4, 2: 123.9, 3: "Mert", 4: "Öz", 5: "Hz A"},
    15: {1: 5, 2: "abc", 3: "Sıfır", 4: "Numara", 5: "9A"},
    16: {1: 6, 2: 106, 3: "Sınıfsız", 4: "Son"},
    17: {1: 7, 2: 107, 3: "Okunmaz", 4: "Öğrenci", 5: "9A"},
    18: {1: 8, 2: 108, 4: "Adsız", 5: "12D"},
})

# Teacher headings left of the title-1 cell are not found: no teacher table,
# and the student search starts below the school row. The school name stands
# 51 columns right of its heading: not found.
book("left_headings.xlsx", {
    1: {1: T(0), 52: "Uzak Okul"},
    3: {1: T(2), 2: T(3), 3: T(4), 4: T(1)},
    4: {1: "Ali", 2: "Kaya", 3: "9A"},
    6: {1: T(5), 2: T(6), 3: T(7), 4: T(8), 5: T(9)},
    7: {1: 1, 2: 5, 3: "Ece", 4: "Tan", 5: "5A"},
})

# A class name whose section holds a digit.
book("bad_class.xlsx", {
    1: {1: T(0), 2: "Okul"},
    3: {1: T(1), 2: T(2), 3: T(3), 4: T(4)},
    4: {1: 1, 2: "Ali", 3: "Kaya", 4: "9A"},
    5: {1: 2, 2: "Veli", 3: "Tan", 4: "9A1"},
})

# An exam table picked by mistake: no roster heading anywhere.
book("exam_table.xlsx", {
    1: {1: "Sınıfı", 2: "Sınav Adı", 3: "Açıklama", 4: "A Kitapçığı"},
    2: {1: "9", 2: "Deneme 1", 3: "Ekim", 4: "ABCDE"},
    3: {1: "10", 2: "Deneme 2", 3: "Kasım", 4: "EDCBA"},
})
