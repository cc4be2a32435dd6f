"""Topic tree, topic list and course list sheets written by independent
writers for the import tests.

Usage: write_topic_sheets.py <folder>. Titles are the test's markers "[n]",
type keywords "T3" to "T6".
"""
import os
import sys

import openpyxl
import xlwt


def T(n):
    return "[%d]" % n


def sheet(ws, rows, top=1):
    for r, row in enumerate(rows, start=top):
        for c, value in row.items():
            ws.cell(row=r, column=c, value=value)


def book(name, *sheets):
    wb = openpyxl.Workbook()
    first = True
    for rows, top in sheets:
        ws = wb.active if first else wb.create_sheet()
        first = False
        sheet(ws, rows, top)
    wb.save(os.path.join(folder, name))


folder = sys.argv[1]
TREE_HEADER = {1: T(23), 2: T(24), 3: T(11), 4: T(12), 5: T(13), 6: T(14), 7: T(15), 8: T(16), 9: T(17), 10: T(18)}

# A tree table whose header stands in row 3 under two lines of notes; the
# grade "5" gives code 7, a number 12.7 in the name column the name "12",
# the row with no grade is skipped and the blank row after it too.
book("tree.xlsx", ([{1: "Konu ağacı"}, {2: "not"},
                    TREE_HEADER,
                    {1: 40, 2: "5", 3: "Sınıf", 4: "Matematik", 5: 9, 6: "kısa", 7: "T3", 9: "Sayılar"},
                    {1: 41, 2: 5, 3: "Sınıf", 4: "Matematik", 7: "T4", 9: 12.7},
                    {1: 42, 2: "5", 3: "Sınıf", 4: " Matematik ", 7: "T5", 9: "  Kesir  "},
                    {1: 43, 2: "5", 3: "Sınıf", 4: "Fen", 7: "yok", 9: "Işık"},
                    {1: 44, 2: "5", 3: "Sınıf", 4: "", 7: "T3", 9: "Boş ders"},
                    {1: 45, 3: "Sınıf", 4: "Fen", 7: "T3", 9: "Okunmaz"},
                    {},
                    {1: 46, 2: "5", 3: "Sınıf", 4: "Fen", 7: "T3", 9: "Kuvvet"}], 1))

# A grade that begins with a digit but is not a whole number.
book("tree_bad_grade.xlsx", ([TREE_HEADER,
                              {1: 1, 2: "5", 3: "Sınıf", 4: "Mat", 7: "T3", 9: "Bir"},
                              {1: 2, 2: "5a", 3: "Sınıf", 4: "Mat", 7: "T3", 9: "İki"}], 1))

# The name title stands left of every first-group title: not found.
book("topics_name_left.xlsx", ([{1: T(17), 2: T(13), 3: T(14), 4: T(15)},
                                {1: "Konu", 2: 1, 4: "T3"}], 1))

# A topic list under a header in row 2; a later cell equal to [13] in row 5
# moves the header down, so rows 3 and 4 are not read. Row 9 names no type
# and adds nothing; row 10 is read.
LIST_HEADER = {2: T(13), 3: T(14), 4: "Tür " + T(15), 5: T(16), 6: "Adı " + T(17), 7: T(18)}
book("topics_moved.xlsx", ([{1: "liste"}, LIST_HEADER,
                            {2: 1, 4: "T3", 6: "Okunmaz"},
                            {2: 2, 4: "T3", 6: "Okunmaz"},
                            {2: T(13), 3: T(14), 4: T(15), 6: T(17)},
                            {2: 3, 3: "kısa", 4: "T3", 6: " Sayılar "},
                            {2: 4.9, 4: "T3 T4", 6: 12.7},
                            {2: "x", 4: "T5", 6: "Kesir"},
                            {2: 6, 6: "Sonra"},
                            {2: 7, 4: "T3", 6: "Son"}], 1))

# The course filter: with [23], [24], [11] and [12] all found only the rows
# of the import node's grade and course count.
book("topics_filtered.xlsx", ([TREE_HEADER,
                               {2: "5", 3: "Sınıf", 4: "Matematik", 7: "T3", 9: "Bizim"},
                               {2: "5", 3: "Sınıf", 4: "Fen", 7: "T3", 9: "Başka ders"},
                               {2: "5", 3: "Öteki", 4: "Matematik", 7: "T3", 9: "Başka sınıf"},
                               {2: "5", 3: "Sınıf", 4: "", 7: "T3", 9: "Dersi yok"}], 1))

# One sheet per course, and a workbook with too few sheets.
COURSE_HEADER = {1: T(13), 2: T(14), 3: T(15), 4: T(16), 5: T(17), 6: T(18)}
book("topics_all.xlsx",
     ([COURSE_HEADER, {1: 1, 3: "T3", 5: "Mat bir"}, {1: 2, 3: "T4", 5: "Mat iki"}], 1),
     ([{1: "Fen"}, COURSE_HEADER, {1: 1, 3: "T3", 5: "Fen bir"}], 1))
book("topics_all_few.xlsx", ([COURSE_HEADER, {1: 1, 3: "T3", 5: "Mat bir"}], 1))

# Course lists: 9, 9, 10, 9 make three grade nodes; a course repeated in
# consecutive rows of a grade makes one node; a row without a course adds
# nothing.
COURSES_HEADER = {1: "Sıra", 2: T(24), 3: "Ders " + T(12)}
book("courses.xlsx", ([{1: "not"}, COURSES_HEADER,
                       {2: 9, 3: "Matematik"}, {2: "9", 3: "Matematik"}, {2: "9", 3: " Fen "},
                       {2: 10, 3: "Tarih"}, {2: "9", 3: "Fen"}, {2: 0, 3: "Genel"},
                       {2: "Pre", 3: "Hazırlık"}, {2: "U3", 3: "Üniversite"}, {2: "Başka", 3: "Diğer"},
                       {2: 9}, {2: 9, 3: "Son"}], 1))
book("courses_blank_grade.xlsx", ([COURSES_HEADER, {2: 9, 3: "Mat"}, {2: "   ", 3: "Fen"}], 1))
book("courses_bad_grade.xlsx", ([COURSES_HEADER, {2: 9, 3: "Mat"}, {2: "9. sınıf", 3: "Fen"}], 1))

# Blank rows inside the data are skipped and the rows after them read; the
# blank rows after the last one are not named.
book("courses_blank_rows.xlsx", ([{1: "Sıra", 2: T(24), 3: T(12)},
                                  {1: 1, 2: 7, 3: "Matematik"}, {1: 2, 2: 7, 3: "Türkçe"}, {},
                                  {1: 3, 2: 8, 3: "İngilizce"}, {1: "", 2: "  ", 3: " "}, {},
                                  {1: 4, 2: 8, 3: "Fen"}, {}, {}], 1))
book("topics_blank_rows.xlsx", ([LIST_HEADER,
                                 {2: 1, 4: "T3", 6: "Sayılar"}, {},
                                 {2: 2, 4: "T4", 6: "Kesirler"}, {}, {2: " ", 6: "  "},
                                 {2: 3, 4: "T3", 6: "Geometri"}, {}], 1))

# The same course list as an old-format workbook.
wb = xlwt.Workbook()
ws = wb.add_sheet("Dersler")
for c, v in COURSES_HEADER.items():
    ws.write(0, c - 1, v)
for r, (g, course) in enumerate([(9, "Matematik"), ("9", "Fen"), (10, "Tarih")], start=1):
    ws.write(r, 1, g)
    ws.write(r, 2, course)
wb.save(os.path.join(folder, "courses.xls"))
