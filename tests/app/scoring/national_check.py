#!/usr/bin/env python3
"""Independent check of the national scoring.

Runs the C++ sample writer, then recounts every sheet from the keys and the
answers, reads the coefficient files itself and computes the standard scores
and the composites in closed form, and from its own recounts the combined
two-stage scores of every score type with their ranks. Any difference above
1e-9 fails. Standard library only.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

TOLERANCE = 1e-9
NATIONAL_KINDS = {2, 3, 4, 5, 6, 7, 9, 10, 11}


def read_rows(path, layout):
    root = ET.parse(path).getroot()
    if root.tag != layout:
        return []
    rows = []
    for row in root.findall("row"):
        values = {}
        for child in row:
            if layout == "data":
                name = child.tag
            elif child.tag == "field" and "name" in child.attrib:
                name = child.attrib["name"]
            else:
                continue
            values[name] = (child.text or "").strip()
        rows.append(values)
    return rows


class Tables:
    def __init__(self, folder):
        def load(name, layout, key):
            rows = []
            for r in read_rows(os.path.join(folder, name), layout):
                row = {k: (float(v) if k.startswith("ACCEPTED") or k.endswith("_WGT") else int(v))
                       for k, v in r.items()}
                if row.get(key, 0) > 0:
                    rows.append(row)
            return rows

        self.sbs = load("mySbsCoeffs.xml", "data", "GRADE_ID")
        self.sbs700 = load("mySbs700Coeffs.xml", "ROOT", "GRADE_ID")
        self.ygs = load("myYgsCoeffs.xml", "ROOT", "YGS_ID")
        self.tyt = load("myTytCoeffs.xml", "ROOT", "TYT_ID")
        self.ayt = load("myAytCoeffs.xml", "ROOT", "AYT_ID")
        self.lys = load("myLysCoeffs.xml", "ROOT", "LYS_ID")

    @staticmethod
    def first(rows, **keys):
        for row in rows:
            if all(row.get(k, 0) == v for k, v in keys.items()):
                return row
        return None


SBS_FIGURES = {  # grade band -> (questions, floor nets) of courses 1..6
    "10": ([20, 10, 10, 10, 20, 20], [-6.67, -3.33, -3.33, -3.33, -6.67, -6.67]),
    "7": ([15, 10, 10, 10, 15, 15], [-5.0, -3.33, -3.33, -3.33, -5.0, -5.0]),
    "6": ([15, 10, 5, 5, 15, 15], [-5.0, -3.33, -1.67, -1.67, -5.0, -5.0]),
}


def sbs_figures(grade, course):
    band = "10" if grade >= 10 else "7" if grade >= 7 else "6"
    questions, floors = SBS_FIGURES[band]
    return questions[course - 1], floors[course - 1]


def detect_booklet(keys, answers):
    best, result = -1, 1
    for position, key in enumerate(keys[:6]):
        hits = sum(1 for i, c in enumerate(key["answers"]) if i < len(answers) and answers[i] == c)
        if hits > best:
            best, result = hits, position + 1
    return result


def national_row(tables, kind, score_type, section_id, questions):
    """(weight, mean, std, floor net, top net) of a section, or None."""
    four = 1 <= section_id <= 4
    if kind == 2 and four:
        row = tables.first(tables.ygs, YGS_ID=score_type, CRS_ID=section_id)
        national, floor = 40, [4.5, 3.5, 0.5, 0.5][section_id - 1]
    elif kind == 9 and four:
        row = tables.first(tables.tyt, TYT_ID=1, CRS_ID=section_id)
        national, floor = [40, 20, 40, 20][section_id - 1], [5, 2.5, 5, 2.5][section_id - 1]
    elif kind == 10 and four:
        row = tables.first(tables.ayt, AYT_ID=1, CRS_ID=section_id)
        national, floor = 40, 5.0
    elif kind == 11 and section_id == 1:
        row = tables.first(tables.ayt, AYT_ID=1, CRS_ID=5)
        national, floor = 80, 5.0
    elif 3 <= kind <= 7:
        row = tables.first(tables.lys, LYS_ID=kind - 2, CRS_ID=section_id)
        if row is None:
            return None
        share = questions / row["NR_QS"] if row["NR_QS"] else 0.0
        return (row["CRS_WEIGHT"], share * row["ACCEPTED_MEAN"], row["ACCEPTED_STD"], 0.2 * row["NR_QS"] * share,
                row["NR_QS"])
    else:
        return None
    if row is None:
        return None
    share = questions / national
    return (row["CRS_WEIGHT"] / 100.0, share * row["ACCEPTED_MEAN"], row["ACCEPTED_STD"], share * floor, questions)


def key_order(key):
    """Booklet A's question at each position of a key; a key without an
    order (every entry 0) is in booklet A's order."""
    order = key.get("order", [])
    if not any(order):
        return list(range(len(key["answers"])))
    return [j if 0 <= j < 200 else p for p, j in enumerate(order)]


def item_positions(exam, items):
    """Booklet A's running question of each item, keyed (section id, number
    within the section). The keying of earlier files, (previous section, its
    count + 1), names the next section's first question."""
    sections = exam["sections"]
    out = {}
    for item in items:
        first = 0
        for i, s in enumerate(sections):
            count = max(s["questions"], 0)
            if s["id"] == item["section"]:
                n = item["index"]
                later = i + 1 < len(sections) and sections[i + 1]["questions"] > 0
                if 1 <= n <= count or (n == count + 1 and later):
                    out.setdefault(first + n - 1, item)
                break
            first += count
    return out


def essay_credits(exam):
    """Credits of the open-ended item of each running question of booklet A."""
    return {p: [int(c) if c.strip() else 0 for c in e["credits"].split(",")]
            for p, e in item_positions(exam, exam.get("essays", [])).items()}


def fib_items(exam):
    return item_positions(exam, exam.get("fibs", []))


def fib_verdict(exam, sheet, question):
    """0 empty, 1 right, 2 wrong; the sheet's answer is found by the question
    it stands for, under either keying."""
    position = next(iter(item_positions(exam, [question])), None)
    answers = item_positions(exam, sheet.get("fibs", []))
    answer = answers.get(position) if position is not None else next(
        (a for a in sheet.get("fibs", []) if (a["section"], a["index"]) == (question["section"], question["index"])),
        None)
    if answer is None:
        return 0

    def trim(text):
        return text.strip("".join(chr(c) for c in range(33)))

    def leading(text):
        digits = ""
        for c in text:
            if not "0" <= c <= "9":
                break
            digits += c
        return int(digits) if digits else 0

    text = answer["answer"]
    if answer["type"] == 1:
        head = (text + "\0" * 3)[:3]
        if all(c == " " for c in head) or not any("0" <= c <= "9" for c in head):
            return 0
        return 1 if leading(trim(text)) == leading(trim(question["answer"])) else 2
    if all(c == " " for c in (text + "\0" * 10)[:10]):
        return 0
    a, b = trim(text), trim(question["answer"])
    same = len(a) == len(b) and all(x.upper() == y.upper() for x, y in zip(a, b))
    return 1 if same else 2


def judge(exam, sheet, key_record, p, essays, fibs):
    """What a question that is not cancelled comes to: a fill-in answer by its
    item, an open-ended mark by its credit, any other mark against the key."""
    order = key_order(key_record)
    q = order[p] if p < len(order) else p
    a, k = sheet["answers"][p], key_record["answers"][p]
    if q in fibs:
        return ("fibblank", "fibright", "fibwrong")[fib_verdict(exam, sheet, fibs[q])], 0.0
    if q in essays:
        return "open", credit(essays[q], a)
    if a == "_":
        return "blank", 0.0
    return ("right" if a != "?" and a == k else "wrong"), 0.0


def credit(credits, mark):
    i = "ABCDE".find(mark) if len(mark) == 1 else -1
    return credits[i] / 100.0 if 0 <= i < len(credits) else 0.0


def competition_ranks(keys, method, tolerance=0.001):
    """Ranks of students walked by a whole key (a list of values, compared
    each within the tolerance): equal keys share a rank; method 1 dense."""
    order = sorted(range(len(keys)), key=lambda i: [-v for v in keys[i]])
    classes = [0] * len(keys)

    def split(members, level, counter):
        b = 0
        while b < len(members):
            opener = keys[members[b]][level]
            e = b + 1
            while e < len(members) and abs(keys[members[e]][level] - opener) <= tolerance:
                e += 1
            run = members[b:e]
            if len(run) > 1 and level + 1 < len(keys[run[0]]):
                run.sort(key=lambda i: -keys[i][level + 1])
                members[b:e] = run
                counter = split(run, level + 1, counter)
                members[b:e] = run
            else:
                for i in run:
                    classes[i] = counter
                counter += 1
            b = e
        return counter

    split(order, 0, 0)
    ranks, count, distinct, last = [0] * len(keys), 0, 0, None
    rank = 0
    for i in order:
        count += 1
        if last is None or classes[i] != last:
            distinct += 1
            rank = distinct if method == 1 else count
            last = classes[i]
        ranks[i] = rank
    return ranks


def standard(x, mean, std):
    return 50.0 + 10.0 * (x - mean) / std if std > 0 else 50.0


class Checker:
    def __init__(self, tables):
        self.tables = tables
        self.failures = []
        self.compared = 0
        # What the samples showed, for the check that they show enough.
        self.seen = set()

    def saw_items(self, exam):
        """Notes items on a later section's first question, by keying."""
        starts, first = set(), 0
        for s in exam["sections"]:
            if first > 0:
                starts.add(first)
            first += s["questions"]
        counts = {s["id"]: s["questions"] for s in exam["sections"]}
        for kind in ("fibs", "essays"):
            for p, item in item_positions(exam, exam.get(kind, [])).items():
                if p in starts:
                    earlier = item["index"] > counts.get(item["section"], 0)
                    self.seen.add(f"{kind} at a section start, keyed as {'earlier files' if earlier else 'today'}")

    def near(self, what, ours, theirs):
        self.compared += 1
        if abs(ours - theirs) > TOLERANCE:
            self.failures.append(f"{what}: ours {ours!r}, recounted {theirs!r}")

    def same(self, what, ours, theirs):
        self.compared += 1
        if ours != theirs:
            self.failures.append(f"{what}: ours {ours!r}, recounted {theirs!r}")

    def exam(self, exam, grades):
        if "results" not in exam:
            return
        kind, grade, d = exam["kind"], exam["grade"], exam["numwpt"]
        keys = exam["keys"]
        accepted, seen = [], set()
        for sheet in exam["sheets"]:
            where = f"kind {kind} sheet {sheet['sid']}"
            if sheet["set_before"] == 0:
                self.same(where + " booklet", sheet["set"], detect_booklet(keys, sheet["answers"]))
            # A pupil's first sheet in the sitting is his; a later one is replaced.
            first = sheet["sid"] not in seen
            seen.add(sheet["sid"])
            key = next((k["answers"] for k in keys if k["set"] == sheet["set"]), None)
            if not first or key is None or grades.get(sheet["sid"]) != grade:
                continue
            accepted.append((sheet, key))
        results = exam["results"]
        self.saw_items(exam)
        self.same(f"kind {kind} accepted students", [r["sid"] for r in results], [s["sid"] for s, _ in accepted])
        if kind == 12:
            self.grade_level(exam, accepted, results)
            return
        if kind == 0:
            self.generic_weighted_or_net(exam, accepted, results)
            return
        for (sheet, key), result in zip(accepted, results):
            if kind in (1, 8):
                self.generic(exam, sheet, key, result)
            else:
                self.national(exam, sheet, key, result)

    def grade_level(self, exam, accepted, results):
        """Norms from every sheet of the instance, judged as the nets are,
        then each student's composite between the sections' smallest and best
        possible nets."""
        d = exam["numwpt"]
        keys = exam["keys"]
        sections = exam["sections"]
        essays = essay_credits(exam)
        fibs = fib_items(exam)

        def section_nets(sheet, key_record):
            """Each section's net, its counted questions and its fill-in counts."""
            out, p = [], 0
            for s in sections:
                right = wrong = counted = 0
                fib = [0, 0, 0]
                points = 0.0
                for _ in range(s["questions"]):
                    if key_record["answers"][p] != "*":
                        counted += 1
                        kind, fraction = judge(exam, sheet, key_record, p, essays, fibs)
                        right += kind in ("right", "fibright")
                        wrong += kind == "wrong"
                        points += fraction
                        if kind.startswith("fib"):
                            fib[("fibright", "fibwrong", "fibblank").index(kind)] += 1
                            self.seen.add(f"grade-level {kind}")
                    p += 1
                out.append((right + points - (wrong / d if d > 0 else 0.0), counted, fib))
            return out

        # The norms read every sheet that has a key, judged as the nets are.
        nets = {s["id"]: [] for s in sections}
        seen = set()
        for sheet in exam["sheets"]:
            if sheet["sid"] in seen:
                continue
            seen.add(sheet["sid"])
            key_record = next((k for k in keys if k["set"] == sheet["set"]), None)
            if key_record is None:
                for s in sections:
                    nets[s["id"]].append(0.0)
                continue
            for s, (net, _, _) in zip(sections, section_nets(sheet, key_record)):
                nets[s["id"]].append(net)
        norms = {}
        for sid, values in nets.items():
            if values:
                mean = sum(values) / len(values)
                std = (sum((v - mean) ** 2 for v in values) / len(values)) ** 0.5
                norms[sid] = (mean, std, min(values))
            else:
                norms[sid] = (0.0, 0.0, 0.0)
        for (sheet, key), result in zip(accepted, results):
            upper = lower = total = 0.0
            whole_net = 0.0
            questions = 0
            key_record = next(k for k in keys if k["set"] == sheet["set"])
            for s, (net, counted, fib), ours in zip(sections, section_nets(sheet, key_record), result["sections"]):
                self.near(f"kind 12 student {sheet['sid']} net", ours["net"], net)
                self.same(f"kind 12 student {sheet['sid']} fill-in counts", ours["fib"], fib)
                whole_net += net
                questions += counted
                mean, std, smallest = norms[s["id"]]
                w = s["weight"]
                total += w * standard(net, mean, std)
                upper += w * standard(counted, mean, std)
                lower += w * standard(smallest, mean, std)
            # Without course weights there is no scale: the sheet's own net percentage.
            if upper - lower > 0:
                sbs = (total - lower) * 400.0 / (upper - lower) + 100.0
            else:
                sbs = whole_net * 100.0 / questions if questions > 0 else 0.0
            self.near(f"kind 12 student {sheet['sid']} SBS", result["scores"][0], sbs)
        # Equal composites are told apart by the later sections' scores, and
        # only students equal on all of them share a rank.
        whole_keys = [[r["scores"][0]] + [x["score"] for x in r["sections"]] for r in results]
        self.same("kind 12 ranks", [r["general"] for r in results], competition_ranks(whole_keys, 0))
        for position in range(len(sections)):
            keys_at = [[x["score"] for x in r["sections"][position:]] for r in results]
            self.same(f"kind 12 ranks of section {position + 1}", [r["sections"][position]["general"] for r in results],
                      competition_ranks(keys_at, 0))

    def generic_weighted_or_net(self, exam, accepted, results):
        """Kind 0: the weighted sum when the exam has weights, else the net
        share of the counted questions; fill-in and open-ended items by
        booklet A's numbering and counted once, in the net."""
        d = exam["numwpt"]
        sections = exam["sections"]
        keys = exam["keys"]
        first = keys[0]
        weighted = any(s["share"] > 0 for s in sections) or any(any(w > 0 for w in k["qweights"]) for k in keys)
        valid_of, p = [], 0
        for s in sections:
            valid_of.append(sum(1 for i in range(p, p + s["questions"]) if first["answers"][i] != "*"))
            p += s["questions"]
        essays = essay_credits(exam)
        fibs = fib_items(exam)
        for (sheet, key), result in zip(accepted, results):
            where = f"kind 0 exam {exam['eid']} student {sheet['sid']}"
            k_record = next(k for k in keys if k["set"] == sheet["set"])
            qweights = k_record["qweights"]
            rows, p, counted = [], 0, 0
            for index, s in enumerate(sections):
                right = wrong = empty = fib_right = 0
                fib = [0, 0, 0]
                points = score = 0.0
                w_section = s["share"] / 100.0 if s["share"] > 1 else s["share"]
                for _ in range(s["questions"]):
                    k = key[p]
                    v = qweights[p] if p < len(qweights) else 0.0
                    position = p
                    p += 1
                    if k == "*":
                        continue
                    counted += 1
                    w = w_section if w_section > 0 or v <= 0 else 1.0 / len(sections)
                    if w > 0 and v == 0:
                        v = 1.0 / valid_of[index] if valid_of[index] > 0 else 0.0
                    value = 100.0 * w * v if w > 0 and v > 0 else 0.0
                    kind, fraction = judge(exam, sheet, k_record, position, essays, fibs)
                    if kind == "open":
                        points += fraction
                        score += value * fraction
                    elif kind.startswith("fib"):
                        # A right fill-in answer earns the question's value; a
                        # wrong one costs nothing.
                        fib[("fibright", "fibwrong", "fibblank").index(kind)] += 1
                        self.seen.add(f"kind 0 {kind}")
                        if kind == "fibright":
                            fib_right += 1
                            score += value
                    elif kind == "blank":
                        empty += 1
                    elif kind == "right":
                        right += 1
                        score += value
                    else:
                        wrong += 1
                        score -= value / d if d >= 1 else 0.0
                net = right + fib_right + points - (wrong / d if d >= 1 else 0.0)
                rows.append((right, wrong, empty, points, net, score, fib))
            whole_net = sum(r[4] for r in rows)
            whole_score = sum(r[5] for r in rows)
            for (right, wrong, empty, points, net, score, fib), ours in zip(rows, result["sections"]):
                self.same(where + " counts", (ours["correct"], ours["wrong"], ours["empty"]), (right, wrong, empty))
                self.same(where + " fill-in counts", ours["fib"], fib)
                self.near(where + " open points", ours["open"], points)
                self.near(where + " net", ours["net"], net)
                expected = score if weighted else (net * 100.0 / counted if counted else 0.0)
                self.near(where + " section score", ours["score"], expected)
            self.near(where + " net", result["net"], whole_net)
            expected = whole_score if weighted else (whole_net * 100.0 / counted if counted else 0.0)
            self.near(where + " score", result["scores"][0], expected)

    def counts(self, exam, sheet, key, national):
        d = exam["numwpt"]
        out, p = [], 0
        for section in exam["sections"]:
            right = wrong = empty = valid = 0
            for _ in range(section["questions"]):
                a, k = sheet["answers"][p], key[p]
                p += 1
                if national:
                    if a == k or k == "*":
                        right += 1
                    elif a == "_":
                        empty += 1
                    else:
                        wrong += 1
                    continue
                if k == "*":
                    continue
                valid += 1
                if a == "_":
                    empty += 1
                elif a != "?" and a == k:
                    right += 1
                else:
                    wrong += 1
            net = right - wrong / d if d > 0 else float(right)
            out.append((section, right, wrong, empty, net, valid))
        return out

    def national(self, exam, sheet, key, result):
        kind = exam["kind"]
        where = f"kind {kind} student {sheet['sid']}"
        sections = self.counts(exam, sheet, key, True)
        types = 6 if kind == 2 else 1
        record = {"sections": [], "scores": []}
        exam.setdefault("recounted", {})[sheet["sid"]] = record
        for (section, right, wrong, empty, net, _) in sections:
            rows = [national_row(self.tables, kind, t, section["id"], section["questions"])
                    for t in range(1, types + 1)]
            rows = [row for row in rows if row is not None]
            record["sections"].append({
                "id": section["id"],
                "hp": net if rows else 0.0,
                "sp": standard(net, rows[-1][1], rows[-1][2]) if rows else 0.0,
                "cells": self.cells(exam, sheet, key, section),
            })
        nets_by_id = {section["id"]: net for (section, _, _, _, net, _) in sections}
        for t in range(1, types + 1):
            above = below = top = 0.0
            rows_found = 0
            qualifying = 0
            for (section, right, wrong, empty, net, _), ours in zip(sections, result["sections"]):
                if t == 1:
                    self.same(where + " counts", (ours["correct"], ours["wrong"], ours["empty"]), (right, wrong, empty))
                    self.near(where + " net", ours["net"], net)
                qualifying += net >= 0.5
                row = national_row(self.tables, kind, t, section["id"], section["questions"])
                if row is None:
                    continue
                rows_found += 1
                weight, mean, std, floor, top_net = row
                if t == types:
                    self.near(where + " SP", ours["sp"], standard(net, mean, std))
                    self.near(where + " HP", ours["hp"], net)
                # Standard scores are linear, so the scale reduces to nets.
                above += weight * (net - floor) / std
                top += weight * (top_net - floor) / std
            scale = {2: (360, 140), 9: (350, 150), 10: (350, 150), 11: (350, 150)}.get(kind, (320, 180))
            threshold = {2: 2, 10: 2, 11: 1}.get(kind, 0)
            scored = True
            if rows_found == 0 or top <= 0:
                expected = 0.0
            elif kind == 9 and not (nets_by_id.get(1, 0.0) >= 0.5 and nets_by_id.get(3, 0.0) >= 0.5):
                # TYT: tests 1 and 3 must both reach half a net.
                if qualifying >= 2:
                    self.seen.add("TYT sheet with two tests at half a net, not 1 and 3")
                expected, scored = -1.0, False
            elif kind != 9 and qualifying < threshold:
                expected, scored = -1.0, False
            else:
                expected = scale[1] + scale[0] * above / top
            self.near(f"{where} composite type {t}", result["scores"][t - 1], expected)
            record["scores"].append(expected)
            record.setdefault("scored", []).append(scored)

    def national_groups(self, exam, students, classes):
        """The whole-exam ranks of the students and the class, school and
        overall averages and ranks, from the recounted composites: a student
        who does not qualify has no score, takes no part in any average and
        ranks below every score; a group without a score ranks below every
        group with one."""
        kind = exam["kind"]
        recounted = exam.get("recounted", {})
        results = exam["results"]
        if not results or any(r["sid"] not in recounted for r in results):
            return
        where = f"kind {kind} exam {exam['eid']}"
        types = 6 if kind == 2 else 1
        last = -1e300
        sids = [r["sid"] for r in results]
        cid = {sid: students[sid]["cid"] for sid in sids}
        scid = {sid: students[sid]["scid"] for sid in sids}
        school_of_class = {c["cid"]: c["scid"] for c in classes}
        groups = exam["groups"]

        def figures(members, t):
            scored = [recounted[sid]["scores"][t] for sid in members if recounted[sid]["scored"][t]]
            average = sum(scored) / len(scored) if scored else -1.0
            return average, len(members), len(members) - len(scored), average if scored else last

        def ranked(keys):
            return competition_ranks([[k] for k in keys], 0)

        def members_by(group_of):
            out = {}
            for sid in sids:
                out.setdefault(group_of[sid], []).append(sid)
            return out

        for t in range(types):
            keys = {sid: recounted[sid]["scores"][t] if recounted[sid]["scored"][t] else last for sid in sids}
            expected = {}
            for field, group_of in (("general", None), ("school", scid), ("class", cid)):
                members_of = {None: sids} if group_of is None else members_by(group_of)
                for members in members_of.values():
                    for sid, rank in zip(members, ranked([keys[sid] for sid in members])):
                        expected[(field, sid)] = rank
            def rank_of(record, field):
                return record[field] if t == 0 else record[field + "_types"][t]

            for r in results:
                for field in ("general", "school", "class"):
                    self.same(f"{where} student {r['sid']} {field} rank, type {t + 1}", rank_of(r, field),
                              expected[(field, r["sid"])])

            def compare(what, record, found):
                """A group record's average of type t, and its counts once."""
                average, parts, unscored, _ = found
                self.near(f"{where} {what} average, type {t + 1}", record["score"] if t == 0 else record["types"][t],
                          average)
                if t == 0:
                    self.same(f"{where} {what} participants", (record["parts"], record["unscored"]), (parts, unscored))

            class_members = members_by(cid)
            class_ids = sorted(class_members)
            class_figures = {c: figures(class_members[c], t) for c in class_ids}
            in_all = dict(zip(class_ids, ranked([class_figures[c][3] for c in class_ids])))
            in_school = {}
            for school in set(school_of_class.get(c, 0) for c in class_ids):
                mates = [c for c in class_ids if school_of_class.get(c, 0) == school]
                in_school.update(zip(mates, ranked([class_figures[c][3] for c in mates])))
            ours = {c["cid"]: c for c in groups["classes"]}
            self.same(f"{where} classes", sorted(ours), class_ids)
            for c in (c for c in class_ids if c in ours):
                _, parts, unscored, _ = class_figures[c]
                if 0 < unscored < parts:
                    self.seen.add("a class with pupils with and without a score")
                compare(f"class {c}", ours[c], class_figures[c])
                self.same(f"{where} class {c} rank, type {t + 1}",
                          (rank_of(ours[c], "school"), rank_of(ours[c], "general")), (in_school[c], in_all[c]))

            school_members = members_by(scid)
            school_ids = sorted(s for s in school_members if s != 0)
            school_figures = {s: figures(school_members[s], t) for s in school_ids}
            school_ranks = dict(zip(school_ids, ranked([school_figures[s][3] for s in school_ids])))
            ours = {s["scid"]: s for s in groups["schools"]}
            self.same(f"{where} schools", sorted(ours), school_ids)
            for s in (s for s in school_ids if s in ours):
                compare(f"school {s}", ours[s], school_figures[s])
                self.same(f"{where} school {s} rank, type {t + 1}", rank_of(ours[s], "general"), school_ranks[s])

            self.same(f"{where} overall records", len(groups["general"]), 1)
            if groups["general"]:
                compare("overall", groups["general"][0], figures(sids, t))

    @staticmethod
    def cells(exam, sheet, key, section):
        """Sub-test nets of a section, in the order the questions meet them,
        when the sheet's booklet links its questions to sub-tests."""
        links = next((k["subsects"] for k in exam["keys"] if k["set"] == sheet["set"]), [])
        if not links:
            return []
        d = exam["numwpt"]
        start = 0
        for s in exam["sections"]:
            if s is section:
                break
            start += s["questions"]
        order, counts = [], {}
        for p in range(start, start + section["questions"]):
            sub = links[p] if p < len(links) else 0
            if sub <= 0:
                continue
            if sub not in counts:
                order.append(sub)
                counts[sub] = [0, 0]
            a, k = sheet["answers"][p], key[p]
            if a == k or k == "*":
                counts[sub][0] += 1
            elif a != "_":
                counts[sub][1] += 1
        return [(sub, counts[sub][0] - counts[sub][1] / d if d > 0 else float(counts[sub][0])) for sub in order]

    def generic(self, exam, sheet, key, result):
        kind, grade = exam["kind"], exam["grade"]
        where = f"kind {kind} student {sheet['sid']}"
        sections = self.counts(exam, sheet, key, False)
        above = top = 0.0
        weighted = 0.0
        for (section, right, wrong, empty, net, valid), ours in zip(sections, result["sections"]):
            self.same(where + " counts", (ours["correct"], ours["wrong"], ours["empty"]), (right, wrong, empty))
            self.near(where + " net", ours["net"], net)
            table = self.tables.sbs if kind == 1 else self.tables.sbs700
            row = self.tables.first(table, GRADE_ID=grade, CRS_ID=section["id"])
            if row is None or not 1 <= section["id"] <= 6:
                continue
            national, floor_net = sbs_figures(grade, section["id"])
            share = valid / national
            mean, std, weight = share * row["ACCEPTED_MEAN"], row["ACCEPTED_STD"], row["CRS_WEIGHT"]
            self.near(where + " SP", ours["sp"], standard(net, mean, std))
            above += weight * (net - share * floor_net) / std
            top += weight * (valid - share * floor_net) / std
            if valid > 0:
                weighted += weight * 100.0 * net / valid
        if kind == 1:
            expected = 100.0 + 400.0 * above / top if top > 0 else 0.0
        else:
            expected = weighted if top > 0 else 0.0
        self.near(where + " composite", result["scores"][0], expected)


# The combined scores: index -> coefficient weight field.
TWELVE = ["MF_1_WGT", "MF_2_WGT", "MF_3_WGT", "MF_4_WGT", "TM_1_WGT", "TM_2_WGT", "TM_3_WGT",
          "TS_1_WGT", "TS_2_WGT", "DIL_1_WGT", "DIL_2_WGT", "DIL_3_WGT"]
FOUR = {12: "SAY_WGT", 13: "SOZ_WGT", 14: "EA_WGT", 15: "DIL_WGT"}
LYS_FEEDS = {1: range(0, 7), 2: range(0, 4), 3: range(4, 9), 4: range(7, 9), 5: range(9, 12)}


class CombinedRole:
    """How one exam of a combined run is looked up: its row, its standard
    length and the indexes it feeds."""

    def __init__(self, tables, name):
        self.tables, self.name = tables, name

    def row(self, section_id, sub_test):
        t, name = self.tables, self.name
        if name == "YGS":
            return t.first(t.ygs, YGS_ID=1, CRS_ID=section_id)
        if name == "TYT":
            return t.first(t.tyt, TYT_ID=1, CRS_ID=section_id)
        if name == "AYT":
            keys = {"AYT_ID": 1, "CRS_ID": section_id}
            if sub_test:
                keys["SCRS_ID"] = sub_test
            return t.first(t.ayt, **keys)
        if name == "AYT language":
            return t.first(t.ayt, AYT_ID=1, CRS_ID=5)
        return t.first(t.lys, LYS_ID=int(name[-1]), CRS_ID=section_id)

    def length(self, section_id, row):
        if self.name == "YGS":
            return 40 if 1 <= section_id <= 4 else 0
        if self.name == "TYT":
            return [40, 20, 40, 20][section_id - 1] if 1 <= section_id <= 4 else 0
        if self.name == "AYT language":
            return 80 if section_id == 1 else 0
        return row["NR_QS"]

    def weights(self, row):
        if self.name in ("YGS", "TYT", "AYT", "AYT language"):
            feeds = range(0, 12) if self.name == "YGS" else range(12, 16)
        else:
            feeds = LYS_FEEDS[int(self.name[-1])]
        return {i: row[TWELVE[i]] if i < 12 else row[FOUR[i]] for i in feeds}


def ranks(values, groups=None):
    """Ranks from the highest value: within 0.001 of the last distinct value
    share its rank, the next distinct one takes its position, and a leading
    run at 0 ranks 0; per group when groups are given."""
    order = sorted(range(len(values)), key=lambda k: -values[k])
    state, out = {}, [0] * len(values)
    for k in order:
        g = groups[k] if groups else None
        count, rank, last = state.get(g, (0, 0, 0.0))
        count += 1
        if abs(values[k] - last) > 0.001:
            rank, last = count, values[k]
        state[g] = (count, rank, last)
        out[k] = rank
    return out


class CombinedChecker:
    def __init__(self, checker, data):
        self.checker = checker
        self.tables = checker.tables
        self.exams = {e["eid"]: e for e in data["exams"]}
        self.students = {s["sid"]: s for s in data["students"]}

    def bounds(self, roles):
        upper, lower = [0.0] * 16, [0.0] * 16
        for role, exam in roles:
            if exam is None:
                continue
            for section in exam["sections"]:
                parts = [(section["id"], sub["id"], sub["questions"]) for sub in section["subsections"]] \
                    if role.name == "AYT" and section["subsections"] else [(section["id"], 0, section["questions"])]
                for section_id, sub_test, n in parts:
                    row = role.row(section_id, sub_test)
                    if row is None:
                        return None
                    length = role.length(section_id, row)
                    f = n / length if length > 0 else 0.0
                    top = standard(n, f * row["ACCEPTED_MEAN"], row["ACCEPTED_STD"])
                    bottom = standard(0.2 * n * f, f * row["ACCEPTED_MEAN"], row["ACCEPTED_STD"])
                    for i, w in role.weights(row).items():
                        upper[i] += top * w / 100.0
                        lower[i] += bottom * w / 100.0
        return upper, lower

    @staticmethod
    def qualifying(record):
        return sum(1 for s in record["sections"] if s["hp"] >= 0.5) if record else 0

    @staticmethod
    def at(record, position):
        if record is None or position > len(record["sections"]):
            return False
        return record["sections"][position - 1]["hp"] >= 0.5

    def run(self, run):
        ygs_lys = run["name"].startswith("ygs")
        names = ["YGS", "LYS-1", "LYS-2", "LYS-3", "LYS-4", "LYS-5"] if ygs_lys else ["TYT", "AYT", "AYT language"]
        roles = [(CombinedRole(self.tables, n), self.exams.get(eid)) for n, eid in zip(names, run["exams"])]
        first = roles[0][1]
        where = run["name"]
        found = self.bounds(roles)
        self.checker.same(where + " result", run["result"], 1 if first and first["instance"] and found else 0)
        if found is None or not first or not first["instance"]:
            return
        upper, lower = found

        def record(k, sid):
            exam = roles[k][1]
            return exam.get("recounted", {}).get(sid) if exam and exam["instance"] else None

        counted, seen = [], set()
        for sheet in first["sheets"]:
            student = self.students.get(sheet["sid"])
            if student is None or student["grade"] != first["grade"] or sheet["sid"] in seen:
                continue
            seen.add(sheet["sid"])
            counted.append(sheet["sid"])
        self.checker.same(where + " counted students", [r["sid"] for r in run["results"]], counted)

        scores, stopped = [], 0
        for sid, ours in zip(counted, run["results"]):
            sums, score = [0.0] * 16, [0.0] * 16
            stage1 = record(0, sid)
            eligible = []
            if ygs_lys:
                passed = stage1 is not None and any(v >= 180.0 for v in stage1["scores"])
                lys = [record(k, sid) for k in range(1, 6)]

                def pair(a, b):
                    return lys[a] is not None and lys[b] is not None and \
                        self.qualifying(lys[a]) + self.qualifying(lys[b]) >= 2
                eligible += range(0, 4) if pair(0, 1) else []
                eligible += range(4, 7) if pair(0, 2) else []
                eligible += range(7, 9) if pair(2, 3) else []
                eligible += range(9, 12) if lys[4] is not None and self.qualifying(lys[4]) >= 1 else []
            else:
                passed = stage1 is not None and stage1["scores"][0] >= 150.0
                base = self.at(stage1, 1) and self.at(stage1, 3)
                ayt, language = record(1, sid), record(2, sid)
                eligible += [12] if base and self.at(ayt, 3) and self.at(ayt, 4) else []
                eligible += [13] if base and self.at(ayt, 1) and self.at(ayt, 2) else []
                eligible += [14] if base and self.at(ayt, 1) and self.at(ayt, 3) else []
                eligible += [15] if base and self.at(language, 1) else []
            stopped += not passed
            if passed:
                for k, (role, exam) in enumerate(roles):
                    r = record(k, sid)
                    for section in r["sections"] if r else []:
                        if role.name == "AYT" and section["cells"]:
                            values = [(role.row(section["id"], sub), net) for sub, net in section["cells"]]
                            values = [(row, standard(net, row["ACCEPTED_MEAN"], row["ACCEPTED_STD"]))
                                      for row, net in values if row is not None]
                        else:
                            row = role.row(section["id"], 0)
                            values = [(row, section["sp"])] if row is not None else []
                        for row, v in values:
                            for i, w in role.weights(row).items():
                                sums[i] += w * v / 100.0
                for i in eligible:
                    if upper[i] - lower[i] > 0:
                        score[i] = (sums[i] - lower[i]) * 320.0 / (upper[i] - lower[i]) + 180.0
            for i in (range(0, 12) if ygs_lys else range(12, 16)):
                self.checker.near(f"{where} student {sid} sum {i}", ours["sum"][i], sums[i])
                self.checker.near(f"{where} student {sid} score {i}", ours["score"][i], score[i])
            scores.append(score)

        schools = [self.students[sid]["scid"] for sid in counted]
        classes = [self.students[sid]["cid"] for sid in counted]
        for i in (range(0, 12) if ygs_lys else range(12, 16)):
            values = [score[i] for score in scores]
            for field, groups in (("general", None), ("school", schools), ("class", classes)):
                expected = ranks(values, groups)
                ours = [r[field][i] for r in run["results"]]
                self.checker.same(f"{where} {field} ranks of score {i}", ours, expected)
        return scores, stopped


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--samples-tool", required=True)
    parser.add_argument("--db", required=True)
    parser.add_argument("--seed", default="2024")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        samples = os.path.join(folder, "samples.json")
        subprocess.run([args.samples_tool, args.db, samples, args.seed], check=True)
        with open(samples, encoding="utf-8") as f:
            data = json.load(f)

    checker = Checker(Tables(args.db))
    grades = {s["sid"]: s["grade"] for s in data["students"]}
    students = {s["sid"]: s for s in data["students"]}
    kinds = set()
    for exam in data["exams"]:
        kinds.add(exam["kind"])
        checker.exam(exam, grades)
        if exam["kind"] in NATIONAL_KINDS and "results" in exam:
            checker.national_groups(exam, students, data["classes"])
    weighted_seen = open_seen = False
    for group in data["generic"]:
        group_grades = {s["sid"]: s["grade"] for s in group["students"]}
        for exam in group["exams"]:
            if "results" not in exam:
                continue
            kinds.add(exam["kind"])
            weighted_seen |= any(s["share"] > 0 for s in exam["sections"])
            open_seen |= bool(exam["essays"]) and any(any(k["order"]) for k in exam["keys"][1:])
            checker.exam(exam, group_grades)
    wanted = {"kind 0 fibright", "kind 0 fibwrong", "grade-level fibright", "grade-level fibwrong",
              "fibs at a section start, keyed as today", "fibs at a section start, keyed as earlier files",
              "essays at a section start, keyed as today", "essays at a section start, keyed as earlier files",
              "TYT sheet with two tests at half a net, not 1 and 3", "a class with pupils with and without a score"}
    for missing_case in sorted(wanted - checker.seen):
        checker.failures.append(f"the samples lack: {missing_case}")
    if not weighted_seen or not open_seen:
        checker.failures.append("the kind-0 samples lack a weighted exam or open-ended items under booklet orders")
    missing = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} - kinds
    if missing:
        checker.failures.append(f"no samples of kinds {sorted(missing)}")
    combined = CombinedChecker(checker, data)
    computed = [0] * 16
    for run in data["combined"]:
        scores, stopped = combined.run(run) or ([], 0)
        # The sample must hold students stopped at each first-stage gate.
        if stopped == 0:
            checker.failures.append(f"{run['name']}: no student is stopped at the first-stage gate")
        for score in scores:
            for i, v in enumerate(score):
                computed[i] += v != 0.0
    for i, n in enumerate(computed):
        if n == 0:
            checker.failures.append(f"no student has combined score {i}")
    for failure in checker.failures[:50]:
        print(failure)
    print(f"{checker.compared} values compared, {len(checker.failures)} differences")
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
