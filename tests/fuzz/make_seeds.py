# Writes the seed corpora of the fuzz targets (corpus/<target>/). Small on
# purpose: a seed per shape of input, not per case.
#   python3 tests/fuzz/make_seeds.py
import base64, hashlib, os, pathlib, re, struct, subprocess

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
CORPUS = HERE / "corpus"


def put(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    (folder / name).write_bytes(data)


# ---- database file --------------------------------------------------------
full = (ROOT / "tests/fixtures/model/full_database.xml").read_text(encoding="utf-8")
source = (ROOT / "tests/fixtures/model/make_full_database.py").read_text(encoding="utf-8")
# The same records with every value in the clear, for the reads that skip
# the cipher.
plain_source = source.replace("return base64.b64encode(bytes(out)).decode()", "return text")
plain = subprocess.run(["python3", "-c", plain_source], capture_output=True, text=True, check=True).stdout
head = '<?xml version="1.0" encoding="utf-8"?>\n<ZembrikDB>\n'
for target in ("database_load", "database_merge"):
    put(target, "full_enciphered.xml", full)
    put(target, "full_plain.xml", plain)
    # One seed per part of the file, so mutations stay near one reader.
    for m in re.finditer(r"\n\t<(\w+)>.*?\n\t</\1>", plain, re.S):
        put(target, "part_%s.xml" % m.group(1), head + m.group(0).lstrip("\n") + "\n</ZembrikDB>\n")
    put(target, "empty.xml", head + "</ZembrikDB>\n")

# ---- templeyt.tmt -------------------------------------------------------------
def tmt_layout(number, columns, rows, items):
    out = struct.pack("<10i", number, len(items), 0, 0, columns, rows, len(items), 0, 0, 0)
    out += bytes(68 - len(out))
    for item_number, mode, choices in items:
        out += struct.pack("<5i", item_number, mode, len(choices), 0, 0) + bytes(12)
        for x, y, choice_type, label in choices:
            c = struct.pack("<3i4B i4x4d", item_number, x, y, choice_type, mode & 0xFF, 0, 0, 0,
                            x / columns, y / rows, 0.02, 0.015)
            c += bytes([ord(label) - 64 if choice_type == 3 else 0, ord(label)])
            out += c + bytes(72 - len(c))
    return out

question = lambda n, y: (n, 1, [(x, y, 3, "ABCDE"[x - 3]) for x in range(3, 8)])
put("template_file", "one_layout.tmt", tmt_layout(70, 30, 60, [question(1, 40), question(2, 41)]))
put("template_file", "two_layouts.tmt",
    tmt_layout(68, 20, 40, [(1, 2, [(2, 5, 5, "0"), (2, 6, 5, "1")])]) + tmt_layout(66, 10, 10, []))
put("template_file", "cut_short.tmt", tmt_layout(60, 8, 8, [question(1, 2)])[:-40])

# ---- generic templates ----------------------------------------------------------
def generic(templates):
    return ('<?xml version="1.0" encoding="utf-8"?>\n<GenericTemplatesDB><GenericTemplates>%s'
            "</GenericTemplates></GenericTemplatesDB>\n" % templates)

def template(tid, template_id, instance, markup, extra=""):
    return ("<GenericTemplate><TID>%d</TID><INSTANCE_ID>%d</INSTANCE_ID><TEMPLATE_ID>%d</TEMPLATE_ID>%s"
            "<TEMPLATE_NAME>Deneme</TEMPLATE_NAME><TEMPLATE_FILE_NAME>t.png</TEMPLATE_FILE_NAME>"
            "<TEMPLATE_XML>%s</TEMPLATE_XML></GenericTemplate>" % (tid, instance, template_id, extra, markup))

questions = ('<MODE name="QUESTION" id="1">'
             '<ITEM id="1"><CHOICE x="3" y="40">A</CHOICE><CHOICE x="4" y="40">B</CHOICE></ITEM>'
             '<ITEM id="2"><CHOICE x="3" y="41">A</CHOICE><NOTE/><CHOICE x="4" y="41">B</CHOICE></ITEM></MODE>')
fields = ('<MODE id="8"><ITEM id="1"><CHOICE x="5" y="5">\u015e</CHOICE></ITEM></MODE>'
          '<MODE id="2"><ITEM id="1"><CHOICE x="6" y="6">0</CHOICE></ITEM></MODE>'
          '<MODE id="16" attached_mode="1" attached_item="4"><ITEM id="1"><CHOICE x="3" y="42">A</CHOICE></ITEM>'
          '<ITEM id="2"/></MODE>'
          '<LABEL id="7"><x>10</x><y>20</y><w>300</w><h>40</h><fs>12</fs><fc>255</fc></LABEL>'
          '<CROP qid="3"><x1>1.5</x1><y1>2</y1><x2>4.25</x2><y2>6</y2></CROP>')
put("generic_templates", "one.xml", generic(template(1, 50, 0, questions,
                                                     "<TEMPLATE_MAX_QUESTIONS>120</TEMPLATE_MAX_QUESTIONS>")))
put("generic_templates", "fields.xml", generic(template(2, 51, 0, fields) + template(3, 51, 900, questions)))
put("generic_templates", "bad_number.xml", generic(template(4, 52, 0, '<MODE id="x"><ITEM id="y"/></MODE>')))

# ---- masks and changes --------------------------------------------------------------
put("masks_changes", "masks.xml",
    '<?xml version="1.0" encoding="utf-8"?>\n<MasksDB><Masks>'
    "<Mask><TID>1</TID><MID>3</MID><QID>1</QID><MAXC>4</MAXC></Mask>"
    "<Mask><TID>1</TID><MID>3</MID><QID>2</QID><MAXC>x</MAXC></Mask></Masks></MasksDB>\n")
put("masks_changes", "changes.xml",
    '<?xml version="1.0" encoding="utf-8"?>\n<ChangesDB><Changes>'
    "<Change><TID>1</TID><CID>2</CID><XSTART>3</XSTART><XEND>5</XEND><YSTART>10</YSTART><YEND>12</YEND>"
    "<TYPE>1</TYPE><CTO>\u00c7</CTO></Change>"
    "<Change><TID>1</TID><CID>0</CID><CTO>uzun bir metin</CTO></Change></Changes></ChangesDB>\n")

# ---- engine settings ------------------------------------------------------------------
put("engine_settings", "adjustments.xml",
    '<?xml version="1.0" encoding="utf-8"?>\n<Ayarlar>\n\t<BrightRulerPos>-7</BrightRulerPos>\n'
    "\t<EmptyStdDevTh>+80</EmptyStdDevTh>\n\t<UseMySchoolInfo>1</UseMySchoolInfo>\n</Ayarlar>\n")
put("engine_settings", "scanner.xml",
    '<?xml version="1.0" encoding="utf-8"?>\n<Ayarlar>\n\t<ScannerKValue>34</ScannerKValue>\n'
    "\t<ScannerImagesDir>/home/okul/scanned</ScannerImagesDir>\n\t<scannerFileK>12abc</scannerFileK>\n</Ayarlar>\n")
put("engine_settings", "cipher.xml",
    "<ServiceCipher><Key>0123456789abcdef0123456789abcdef</Key><IV>0123456789abcdef</IV></ServiceCipher>\n")

# ---- service cipher (AES-256-CBC, zero padding, Base64 with "-" for "+") ----
KEY, IV = b"Qm4TxLr7Hc2WpVb9Ks1NdYe6Uf3Jg5A+", b"Tb5wHq2LmXc7RdKe"

def service_encrypt(text):
    data = text.encode("utf-8")
    data += bytes(-len(data) % 16)
    out = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-nopad", "-K", KEY.hex(), "-iv", IV.hex()],
                         input=data, capture_output=True, check=True).stdout
    return base64.b64encode(out).decode().replace("+", "-")

for i, text in enumerate(["12345", "Ay\u015fe Y\u0131lmaz;9-A;1204", "x" * 40]):
    put("service_cipher", "cipher_%d.txt" % i, service_encrypt(text))
put("service_cipher", "not_base64.txt", "abc$")

# ---- field cipher (RC4 keyed by the SHA-1 of the key text, standard Base64) ----
DB_KEY = "Blue kettles hum at 9 sharp, Vornik tallies on" + "|zmbk-db:4f7c21"

def field_encrypt(text):
    key = hashlib.sha1(DB_KEY.encode("utf-16-le")).digest()
    S = list(range(256)); j = 0
    for i in range(256):
        j = (j + S[i] + key[i % len(key)]) & 255
        S[i], S[j] = S[j], S[i]
    i = j = 0; out = bytearray()
    for x in text.encode("utf-16-le"):
        i = (i + 1) & 255; j = (j + S[i]) & 255
        S[i], S[j] = S[j], S[i]
        out.append(x ^ S[(S[i] + S[j]) & 255])
    return base64.b64encode(bytes(out)).decode()

for i, text in enumerate(["1204", "Zeynep Kaya", "\U0001F600"]):
    put("field_cipher", "value_%d.txt" % i, field_encrypt(text))
put("field_cipher", "service_text.txt", service_encrypt("12345"))

# ---- numbers and texts ----------------------------------------------------------------
for i, text in enumerate(["12,-3,0", "  +42abc", "1.5e3;2,5;-0.0;;", "99999999999999999999,-2147483648",
                          "0x1F,1e400,nan", ""]):
    put("number_text", "numbers_%d.txt" % i, text)
put("number_text", "crash_two_signs.txt", " +-214")
for i, data in enumerate(["[12] Merkez Okulu", "\u015eEYMA nur.\u00f6z ali", "a,b,,c\r\nd",
                          b"\xc3\x28\xe2\x82\xf0\x9f\x98\x80\xed\xa0\x80",
                          "\ud800\udc00".encode("utf-16-le", "surrogatepass") + b"\x00\xd8ab"]):
    put("text", "text_%d.txt" % i, data)

# ---- inputs that once failed (kept so every run checks them again) -------------------
put("template_file", "crash_unknown_mode.tmt",
    tmt_layout(70, 30, 60, [(1, -1, [(3, 40, 3, "A")]), question(2, 41), (3, 0x7FFFFFFF, [])]))
put("generic_templates", "leak_item_id.xml", generic(template(5, 53, 0, questions.replace('<ITEM id="2">', '<ITEM id="x">'))))
put("generic_templates", "crash_label_kind.xml",
    generic(template(7, 55, 0, fields.replace('<LABEL id="7">', '<LABEL id="-7">'))))
put("generic_templates", "unknown_mode.xml",
    generic(template(6, 54, 0, questions.replace('id="1">', 'id="-1">', 1) + questions)))

# ---- Users.xml, the settings files, coefficient and pairing files -----------
exec(compile((ROOT / "tests/fixtures/model/make_full_database.py").read_text(encoding="utf-8").split("C = RC4(KEY)")[0],
             "make_full_database.py", "exec"))
users_cipher = RC4(KEY.split("|")[0])
user_fields = [("UserID", "7"), ("UserType", "8"), ("ScID", "11"), ("IsMasterUser", "0"),
               ("ScannerAuthorized", "1"), ("LoginTime", "1700000000"), ("LoginDuration", "30")]
lines = ['<?xml version="1.0" encoding="utf-8"?>', "<UsersDB>", "\t<Users>", "\t\t<User>",
         "\t\t\t<UserName>demo</UserName>", "\t\t\t<Password></Password>"]
lines += ["\t\t\t<%s>%s</%s>" % (n, users_cipher.enc(v), n) for n, v in user_fields]
lines += ["\t\t\t<Seal>%s</Seal>" % ("0" * 64), "\t\t</User>", "\t</Users>", "</UsersDB>", ""]
put("users_xml", "one_user.xml", "\n".join(lines))
put("users_xml", "empty.xml", '<?xml version="1.0"?>\n<UsersDB><Users></Users></UsersDB>\n')

put("settings_files", "adjustments.xml", b"\x00<?xml version=\"1.0\"?>\n<Ayarlar>\n\t<BrightRulerPos>40</BrightRulerPos>\n"
    b"\t<DebugMode>0</DebugMode>\n</Ayarlar>\n")
put("settings_files", "scanner_adjustments.xml", b"\x01<?xml version=\"1.0\"?>\n<Ayarlar>\n\t<ScannerKValue>60</ScannerKValue>\n"
    b"\t<ScannerImagesDir>/home/okul/taramalar</ScannerImagesDir>\n\t<scannerFileK>110</scannerFileK>\n</Ayarlar>\n")
put("settings_files", "user_settings.xml", b"\x02<?xml version=\"1.0\"?>\n<UserSettings>\n\t<RememberSettings>1</RememberSettings>\n"
    b"\t<username>demo</username>\n\t<DefaultLanguage>tr</DefaultLanguage>\n</UserSettings>\n")

put("coefficient_files", "sbs_data.xml", b"\x00<?xml version=\"1.0\"?>\n<data><row><INSTANCE_ID>1</INSTANCE_ID>"
    b"<GRADE_ID>8</GRADE_ID><CRS_ID>3</CRS_ID><CRS_WEIGHT>4.5</CRS_WEIGHT></row></data>\n")
put("coefficient_files", "maxima_root.xml", b"\x01<?xml version=\"1.0\"?>\n<ROOT><row><field name=\"INSTANCE_ID\">1</field>"
    b"<field name=\"GRADE_ID\">8</field><field name=\"MAX_ASP\">500.25</field></row></ROOT>\n")

put("pairing_file", "pairs.txt", "Soru\tKonu\r\n1\t14\r\n2\t21\r\n40\t7\r\n")
put("pairing_file", "utf16.txt", b"\xff\xfe" + "Soru\tKonu\r\n3\t28\r\n".encode("utf-16-le"))

# ---- optical-reader lines (first byte: the layout) ---------------------------
def catalogue_line(number, booklet, answers):
    return "%06d%06d00%04d %s%s%s\r\n" % (77, 4321, number, booklet, answers, "Ali           Kaya          ")
put("optical_lines", "catalogue.txt", b"\x00" + (catalogue_line(12, "B", "A" * 20 + "B" * 20 + "C" * 20) +
                                                  catalogue_line(345, "A", "D" * 40) + "x" * 30 + "\r\n").encode())
put("optical_lines", "catalogue_selected.txt", b"\x01" + catalogue_line(345, "A", "E" * 40).encode())
put("optical_lines", "own_exam.txt", b"\x02" + ("%011d%s%04d%s%s\r\n" % (0, "00077", 12, "B", "E" * 60) +
                                               "%011d%s%04d%s%s" % (0, "00077", 345, "A", " " * 59 + "D")).encode("cp1254"))
line2 = list(" " * 49)
line2[7:11] = "0012"
line2[39] = "D"
line2[41:49] = "20261213"
line2 = "".join(line2) + ("A" * 20).ljust(25) + ("B" * 20).ljust(25)
put("optical_lines", "second_layout.txt", b"\x03\xff\xfe" + (line2.ljust(178) + "0007704321\r\n").encode("utf-16-le"))

# ---- roster, topic and course texts -------------------------------------------
put("roster_text", "roster_utf8.txt", (ROOT / "tests/fixtures/imports/roster_utf8.txt").read_bytes())
put("roster_text", "roster_utf16le.txt", (ROOT / "tests/fixtures/imports/roster_utf16le_nomark.txt").read_bytes())

def utf16(lines):
    return b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le")
tree_header = "[23]\t[24]\t[11]\t[12]\t[13]\t[14]\t[15]\t[16]\t[17]\t[18]"
put("topic_texts", "tree.txt", b"\x00" + utf16([tree_header, "5\t5\tS\tM\t\t\tT3\t\tA", "6\t5\tS\tM\t\t\tT4\t\tB",
                                                "\t9\tS\tF\t\t\tT3\t\tC"]))
put("topic_texts", "tree_replace.txt", b"\x01" + utf16([tree_header, "5\t5\tS\tM\t\t\tT3\t\tA"]))
put("topic_texts", "topic_list.txt", b"\x02" + utf16(["Konu listesi", "Sıra\t[13]\t[14]\t[15]\tx\t[16]\t[17]\t[18]",
                                                     "a\t12\tkısa\tT3\t\t\tBir\t", "b\t13\t\tT4\t\t\tİki\t"]))
put("topic_texts", "course_list.txt", b"\x03" + utf16(["Liste", "Sıra\t[24]\t[12]\tnot", "x\t9\tMatematik",
                                                      "x\tHz\tHazırlık", "x\tU4\tDördüncü"]))

# ---- scan folder settling (steps: scan name, step, then its choices) ---------
def text(t):
    t = t.encode() if isinstance(t, str) else t
    return bytes([len(t)]) + t
A, SECRET, LONG = 0, 2, 3
SUCCESS, KEPT, WEB = 0, 1, 3
link_side = lambda scan, side, target=0: bytes([scan, 0, target, side])
claim = lambda scan, content: bytes([scan, 2]) + text(content)
# A journal of a claim: result file, offset, line, copy to file, filed
# names, count, the scan's name, no cut, the line appended.
def journal(scan, result=0, copy=0, plain="x.jpg"):
    return (bytes([scan, 4, result, 1, 0]) + text("000001000001000001 A BCDE") + bytes([copy]) + text(plain) +
            text("y.jpg") + bytes([0, 1, 200, 1]) + text(""))
put("scan_folder_settle", "kept_copies_linked.bin", link_side(SECRET, KEPT) + claim(SECRET, ""))
put("scan_folder_settle", "success_linked.bin", link_side(A, SUCCESS) + claim(A, "scan") + journal(A, plain="evil.desktop"))
put("scan_folder_settle", "sound_claims.bin", claim(A, "scan") + journal(A) + claim(LONG, "long") + journal(LONG, copy=1) +
    bytes([LONG, 5]) + text("kept"))
put("scan_folder_settle", "temporaries_linked.bin", link_side(A, WEB) + claim(A, "scan") + journal(A, result=1))
