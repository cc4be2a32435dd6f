/*
 * Checks the PDF writer by building small documents, writing them and reading the files back with
 * outside tools: qpdf for validity and links, pdfinfo, pdffonts, pdfimages and pdftotext for
 * content, and pdftoppm for pixels. The tests write relative names inside a temporary working
 * directory, so the order is to create that directory first, fill a PdfDocument, write it, then
 * inspect the file by name. A document is written whole through WritePdf or section by section
 * through a stream it is attached to before filling; the streaming tests fill both kinds with the
 * same function and compare the results. Pixel checks render at 72 dpi, so one pixel is one point,
 * and take positions from kMargin or from a second layout of the same document.
 */
#include "platform/pdf_writer.h"

#include "support/temp_dir.h"
#include "support/turkish_locale.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace zembrik::pdf;
namespace fs = std::filesystem;

// Five millimetres in points: 5 x 72 / 25.4 is about 14.17. Content of a default page starts this
// far from its left and top edges, so expected positions are counted from here.
const double kMargin = 5 * 72 / 25.4;

// What a command left behind: the raw pclose status, where 0 means it exited normally with code 0,
// and its standard output and error mixed together. The status stays -1 when no pipe could be
// opened.
struct Output {
    int status = -1;
    std::string text;
};

// Runs one of the fixed checking commands below on a path the test made,
// under C.UTF-8: the tools write their numbers in the locale's way.
Output Shell(const std::string& command)
{
    Output out;
    FILE* pipe = ::popen(("LC_ALL=C.UTF-8 " + command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
    out.status = ::pclose(pipe);
    return out;
}

// Single quotes keep spaces and most special characters from the shell, so the path itself must
// not contain a single quote.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Font TextFont(double size = 10)
{
    Font f;
    f.size = size;
    return f;
}

// Writes the document whole and has qpdf check the file's structure. ASSERT_TRUE returns from this
// helper only, not from the calling test, which goes on to read a file that may not be there; the
// failure is still recorded.
void Write(const PdfDocument& doc, const fs::path& path)
{
    const PdfResult r = WritePdf(doc, path);
    ASSERT_TRUE(r) << r.error;
    const Output check = Shell("qpdf --check " + Quote(path));
    EXPECT_EQ(check.status, 0) << check.text;
}

// Returns the value pdfinfo prints after "key:", without the padding, or an empty string when no
// line starts that way. The colon is part of the match and the key must stand at the start of the
// line, so "Pages" does not pick up "Page size".
std::string PdfInfo(const fs::path& path, const std::string& key)
{
    const Output out = Shell("pdfinfo " + Quote(path));
    std::istringstream lines(out.text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + ":", 0) == 0) {
            std::string value = line.substr(key.size() + 1);
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
    return {};
}

TEST(PdfWriter, TurkishTextComesBackFromTheFile)
{
    zembrik::test::TempWorkDir dir;
    PdfDocument doc;
    doc.Header().AddText("Sınav Sonuçları", TextFont(12), Align::Center);
    RenderCell& s0 = *doc.Section(0).cell;
    s0.AddText("Öğrenci Şükrü Çağlar, IĞDIR", TextFont(10));
    s0.AddParagraph().AddText("Pijamalı hasta yağız şoföre çabucak güvendi. İĞNE ÇÖĞÜŞ ✓", TextFont(6));
    s0.AddParagraph().AddText("küçük", TextFont(2));
    Font bold = TextFont(8);
    bold.bold = true;
    bold.color = {0, 0, 128};
    s0.AddParagraph().AddText("Kalın lacivert", bold);
    RenderCell& words = s0.AddParagraph();
    words.AddText("tek", TextFont(8));
    words.AddText("cümle", TextFont(8)); // continues the paragraph as a further word
    Write(doc, "tr.pdf");
    // pdftotext turns glyphs back into characters, so finding the strings shows that the file maps
    // its glyphs to the right Unicode letters, not just that the letters look right.
    const Output text = Shell("pdftotext -layout tr.pdf -");
    EXPECT_NE(text.text.find("Sınav Sonuçları"), std::string::npos) << text.text;
    EXPECT_NE(text.text.find("Öğrenci Şükrü Çağlar, IĞDIR"), std::string::npos) << text.text;
    EXPECT_NE(text.text.find("Pijamalı hasta yağız şoföre çabucak güvendi. İĞNE ÇÖĞÜŞ ✓"), std::string::npos)
        << text.text;
    EXPECT_NE(text.text.find("Kalın lacivert"), std::string::npos);
    EXPECT_NE(text.text.find("tek cümle"), std::string::npos);
    const Output fonts = Shell("pdffonts tr.pdf");
    EXPECT_NE(fonts.text.find("DejaVuSans"), std::string::npos) << fonts.text;
    EXPECT_NE(fonts.text.find("DejaVuSans-Bold"), std::string::npos) << fonts.text;
}

// Sizes are given in millimetres and reported in points: 210 x 72 / 25.4 = 595.276 and 297 x 72 /
// 25.4 = 841.89.
TEST(PdfWriter, PageCountsAndSizes)
{
    zembrik::test::TempWorkDir dir;
    const struct {
        PageSetup page;
        int sections;
        const char* size;
    } cases[] = {
        {PageSetup{}, 3, "595.276 x 841.89 pts (A4)"},
        {PageSetup{297, 210}, 2, "841.89 x 595.276 pts"},
        {PageSetup{210, 297}, 0, "595.276 x 841.89 pts (A4)"},
    };
    for (const auto& c : cases) {
        PdfDocument doc(c.page);
        for (int i = 0; i < c.sections; ++i) doc.Section(i).cell->AddText("Bölüm " + std::to_string(i), TextFont());
        Write(doc, "pages.pdf");
        // A document without sections still comes out as one blank page, hence the lower limit of
        // 1 for the case with 0 sections.
        EXPECT_EQ(PdfInfo("pages.pdf", "Pages"), std::to_string(std::max(c.sections, 1)));
        // Only the start of the value is compared, as pdfinfo may add a paper name or other words
        // after the numbers.
        EXPECT_EQ(PdfInfo("pages.pdf", "Page size").substr(0, std::string(c.size).size()), c.size);
    }
}

// The link annotations of every page and the named destinations of a file,
// as qpdf reads them.
struct FileLinks {
    struct Link {
        int page;
        double x, y; // rectangle's lower-left corner, PDF space
        // Index of the page the link leads to, counted from 0 like page, or -1 when its name is
        // not among the file's destinations.
        int targetPage;
        double targetX, targetY;
    };
    std::vector<Link> links;
    std::map<std::string, std::pair<int, std::pair<double, double>>> destinations;
};

// Reads the file through qpdf's JSON form. Destinations are collected first, because a link
// annotation holds only a name and is resolved against that map in the last loop. Links come out
// page by page, in the order of each page's annotation array, and the tests compare them by index.
FileLinks ReadLinks(const fs::path& path)
{
    FileLinks out;
    const Output json = Shell("qpdf --json " + Quote(path));
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json.text)).object();
    // In qpdf's JSON the "qpdf" entry is a pair: a header at 0 and the map of objects at 1.
    const QJsonObject objects = root["qpdf"].toArray()[1].toObject();
    // Follows an indirect reference: "7 0 R" is looked up under the key "obj:7 0 R". Anything that
    // is not such a string finds no object and gives an undefined value, which the later
    // conversions turn into empty objects or arrays.
    auto object = [&](const QJsonValue& ref) { return objects["obj:" + ref.toString()].toObject()["value"]; };
    std::map<QString, int> pageOf;
    const QJsonArray pages = root["pages"].toArray();
    for (int i = 0; i < pages.size(); ++i) pageOf[pages[i].toObject()["object"].toString()] = i;

    // Named destinations: catalogue -> /Names -> /Dests, flat or with kids.
    QJsonObject catalogue;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject value = it.value().toObject()["value"].toObject();
        if (value["/Type"].toString() == "/Catalog") catalogue = value;
    }
    // The name tree is walked with an explicit stack: a node is popped, its kids are pushed, and
    // its own names are read. A flat tree is just a root without kids. The order of visits does
    // not matter, since the results go into a map.
    std::vector<QJsonObject> nodes{object(object(catalogue["/Names"]).toObject()["/Dests"]).toObject()};
    while (!nodes.empty()) {
        const QJsonObject node = nodes.back();
        nodes.pop_back();
        for (const auto& kid : node["/Kids"].toArray()) nodes.push_back(object(kid).toObject());
        const QJsonArray names = node["/Names"].toArray();
        // A /Names array alternates name and destination, so the loop steps by two and the bound i
        // + 1 ignores a last name without a partner.
        for (int i = 0; i + 1 < names.size(); i += 2) {
            QJsonArray dest = names[i + 1].isArray() ? names[i + 1].toArray() : object(names[i + 1]).toArray();
            // qpdf writes text strings with a two-character prefix such as "u:", which mid(2)
            // removes. A destination array is page, kind, x, y, so entry 0 gives the page and
            // entries 2 and 3 the point.
            out.destinations[names[i].toString().mid(2).toStdString()] = {pageOf[dest[0].toString()],
                                                                          {dest[2].toDouble(), dest[3].toDouble()}};
        }
    }
    for (int i = 0; i < pages.size(); ++i) {
        const QJsonObject page = object(pages[i].toObject()["object"]).toObject();
        for (const auto& ref : page["/Annots"].toArray()) {
            const QJsonObject annot = object(ref).toObject();
            if (annot["/Subtype"].toString() != "/Link") continue;
            const QJsonArray rect = annot["/Rect"].toArray();
            // Starts as a link that leads nowhere, with target page -1; the target is filled in
            // only if the name is found below. The first two numbers of /Rect are taken as the
            // lower-left corner.
            FileLinks::Link link{i, rect[0].toDouble(), rect[1].toDouble(), -1, 0, 0};
            const std::string name = annot["/Dest"].toString().mid(2).toStdString();
            const auto found = out.destinations.find(name);
            if (found != out.destinations.end()) {
                link.targetPage = found->second.first;
                link.targetX = found->second.second.first;
                link.targetY = found->second.second.second;
            }
            out.links.push_back(link);
        }
    }
    return out;
}

// The shared body of the plain and the Turkish-locale test. It covers a forward link, a link back,
// a name declared twice, where the first one wins, and a name never declared, for which a document
// written whole gets no link at all.
void CheckLinksLandOnTheirDestinations()
{
    zembrik::test::TempWorkDir dir;
    PdfDocument doc;
    // Quotes, brackets and non-ASCII letters in one name: characters that could end or break a
    // quoted attribute or a PDF string if they were passed on unescaped.
    const std::string odd = "Öğrenci \"Şükrü\" 'Çağlar' ] > )";
    RenderCell& s0 = *doc.Section(0).cell;
    s0.AddText("ileri", TextFont(), Align::Left, odd);
    s0.AddParagraph().AddText("çift", TextFont(), Align::Left, "dup");
    s0.AddParagraph().AddText("yok", TextFont(), Align::Left, "missing");
    // Here the section's own cell carries the name, so the destination is the page corner (0, 0).
    // The name on the paragraph in section 2 lands at the margins instead.
    doc.Section(1).cell->linkName = "dup";
    doc.Section(1).cell->AddText("ilk", TextFont());
    RenderCell& later = doc.Section(2).cell->AddParagraph();
    later.AddText("hedef", TextFont());
    later.linkName = odd;
    doc.Section(3).cell->AddText("geri", TextFont(), Align::Left, "dup");
    doc.Section(3).cell->AddParagraph().linkName = "dup"; // the second of two equal names
    Write(doc, "links.pdf");

    const FileLinks file = ReadLinks("links.pdf");
    ASSERT_EQ(file.links.size(), 3u); // none for the missing name
    // The height of an A4 page in points, 297 x 72 / 25.4. PDF measures y upwards from the bottom,
    // so the top-down expectations are subtracted from it: 0 becomes 841.89 and kMargin becomes
    // about 827.72.
    const double pageH = 841.8897637795276;
    const struct {
        int page, targetPage;
        double targetX, targetY; // top-down
    } expected[] = {
        {0, 2, kMargin, kMargin},
        {0, 1, 0, 0},
        {3, 1, 0, 0},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.links[i].page, expected[i].page);
        EXPECT_EQ(file.links[i].targetPage, expected[i].targetPage);
        EXPECT_NEAR(file.links[i].targetX, expected[i].targetX, 0.01);
        EXPECT_NEAR(file.links[i].targetY, pageH - expected[i].targetY, 0.01);
    }
    // Link rectangles sit on their words: the forward link is on the first line.
    EXPECT_NEAR(file.links[0].x, kMargin, 1.5);
    // The rectangle's lower edge must lie less than 15 points below the top margin, that is above
    // about 812.7, which leaves room for one line of 10 point text but not for two.
    EXPECT_GT(file.links[0].y, pageH - kMargin - 15);
}

TEST(PdfWriter, LinksLandOnTheirDestinations) { CheckLinksLandOnTheirDestinations(); }

// A Turkish desktop's decimal comma must not reach the link attributes the
// graphics library reads back (it refused them: no file at all).
using PdfWriterTurkish = zembrik::test::TurkishLocale;

// The same checks, run under the fixture that sets the Turkish locale; its alias above gives the
// suite its own name.
TEST_F(PdfWriterTurkish, LinksLandOnTheirDestinations) { CheckLinksLandOnTheirDestinations(); }

std::string EncodeJpeg(const QImage& image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not compile in
    // a function that returns a string.
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes.toStdString();
}

// Red grows to the right and green downwards while blue stays at 128, so no pixel is pure white,
// not even after conversion to grey; tests that look for ink against the white page depend on
// that. In a 64 x 48 picture the pixel at (32, 24) is (127, 127, 128).
QImage Gradient(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return image.convertToFormat(format);
}

// One row of pdfimages -list. The object number tells whether two uses share one stored picture:
// equal numbers mean the data is in the file once.
struct ListedImage {
    int page = 0;
    std::string encoding;
    int object = 0;
    std::string colour;
};

std::vector<ListedImage> ListImages(const fs::path& path)
{
    std::vector<ListedImage> found;
    std::istringstream lines(Shell("pdfimages -list " + Quote(path)).text);
    std::string line;
    // The first two lines are the column titles and a rule of dashes.
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        // page num type width height color comp bpc enc interp object ID ...
        std::istringstream f(line);
        ListedImage image;
        std::string num, type, width, height, comp, bpc, interp;
        f >> image.page >> num >> type >> width >> height >> image.colour >> comp >> bpc >> image.encoding >> interp >>
            image.object;
        // Rows of other types, such as the soft mask of a picture with transparency, are left out
        // so that the counts are of pictures alone.
        if (type == "image") found.push_back(image);
    }
    return found;
}

// A document of a repeated header with a picture and sections that
// each bring a picture of their own (made and dropped with the section),
// one section running over several pages, links forward and back, a name
// declared twice and a link to a name that never comes.
void FillStreamSample(PdfDocument& doc)
{
    doc.Header().AddText("Kurum Raporu", TextFont(12), Align::Center);
    // The header is repeated on the pages, so this picture shows up on each of them, but should be
    // stored once.
    doc.Header().AddItem(0, 0, RenderImage::FromPixels(8, 8, std::vector<std::uint32_t>(64, 0xFFC00000u), 8));
    for (int i = 0; i < 6; ++i) {
        RenderCell& section = *doc.Section(i).cell;
        section.AddText("Bölüm " + std::to_string(i), TextFont());
        // The shift binds tighter than the or, so 40 x i lands in the green byte: section 0 gets
        // 0xFF000000 and section 5 gets 0xFF00C800. Each section's picture thus differs in its
        // data from the others.
        const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(40 * i) << 8;
        section.AddParagraph().AddItem(0, 0, RenderImage::FromPixels(4, 4, std::vector<std::uint32_t>(16, colour), 20));
        if (i == 0) {
            section.linkName = "ilk";
            section.AddParagraph().AddText("sona git", TextFont(), Align::Left, "son");
        }
        if (i == 1 || i == 3) section.AddParagraph().linkName = "dup";
        if (i == 2)
            for (int line = 0; line < 150; ++line)
                section.AddParagraph().AddText("satır " + std::to_string(line), TextFont());
        if (i == 3) section.AddParagraph().AddText("yok", TextFont(), Align::Left, "missing");
        if (i == 4) section.AddParagraph().AddText("başa dön", TextFont(), Align::Left, "ilk");
        if (i == 5) {
            section.AddParagraph().linkName = "son";
            section.AddParagraph().AddText("çift", TextFont(), Align::Left, "dup");
        }
    }
}

// Fills one document that is held in memory and one attached to a file stream from the same
// function, then compares page count, text, links and pictures of the two files.
TEST(PdfWriter, AStreamedDocumentIsTheOneWrittenWhole)
{
    zembrik::test::TempWorkDir dir;
    PdfDocument held;
    FillStreamSample(held);
    Write(held, "held.pdf");

    // The stream is attached before the first section is added, since sections go out while the
    // document is being filled. Finish then writes what is left and closes the file.
    PdfDocument streamed;
    PdfFileStream stream("streamed.pdf");
    streamed.StreamTo(&stream);
    FillStreamSample(streamed);
    // Only the section being filled is held; one already written cannot
    // be asked for again, nor the header.
    EXPECT_EQ(streamed.sections().size(), 1u);
    EXPECT_FALSE(streamed.Section(4));
    EXPECT_FALSE(streamed.Section(-1));
    // Pages have gone out before Finish is called, while section 5 is still being held.
    EXPECT_GT(stream.pagesWritten(), 4);
    const PdfResult finished = stream.Finish(streamed);
    ASSERT_TRUE(finished) << finished.error;
    EXPECT_EQ(Shell("qpdf --check streamed.pdf").status, 0);

    EXPECT_EQ(PdfInfo("streamed.pdf", "Pages"), PdfInfo("held.pdf", "Pages"));
    const Output heldText = Shell("pdftotext held.pdf -");
    EXPECT_EQ(Shell("pdftotext streamed.pdf -").text, heldText.text);
    EXPECT_NE(heldText.text.find("satır 149"), std::string::npos);

    // The same links to the same places; the one to the missing name stays
    // in the stream, leading nowhere.
    const FileLinks whole = ReadLinks("held.pdf");
    // Not const, because the link to the missing name is taken out below. When a streamed page is
    // written it cannot be known whether a name will still come, so this file has four links where
    // the whole one has three.
    FileLinks file = ReadLinks("streamed.pdf");
    ASSERT_EQ(whole.links.size(), 3u);
    const auto inert = std::erase_if(file.links, [](const FileLinks::Link& l) { return l.targetPage < 0; });
    EXPECT_EQ(inert, 1u);
    ASSERT_EQ(file.links.size(), whole.links.size());
    for (std::size_t i = 0; i < whole.links.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.links[i].page, whole.links[i].page);
        EXPECT_EQ(file.links[i].targetPage, whole.links[i].targetPage);
        EXPECT_NEAR(file.links[i].targetY, whole.links[i].targetY, 0.01);
    }

    // The header's picture is stored once; each section's own, though made
    // and dropped in turn, is its own picture.
    const auto images = ListImages("streamed.pdf");
    // Two views of the same list: which objects each page uses, and below, which distinct objects
    // exist in all.
    std::map<int, std::set<int>> objectsOnPage;
    for (const ListedImage& image : images) objectsOnPage[image.page].insert(image.object);
    std::set<int> all;
    for (const ListedImage& image : images) all.insert(image.object);
    const int pages = std::stoi(PdfInfo("streamed.pdf", "Pages"));
    // One picture for the header and one for each of the six sections. Storing the header's again
    // per page would raise the number; mistaking a new section's picture for a dropped one would
    // lower it.
    EXPECT_EQ(all.size(), 1u + 6u);
    // Each page shows at least the header's picture, so the number of pages with pictures equals
    // the number of pages.
    EXPECT_EQ(static_cast<int>(objectsOnPage.size()), pages);
}

// One section of more cells than a stream keeps shaped at once, so that its
// pages are written while it is placed and its later texts are shaped again
// for their page: links in every hundredth row, a last cell taller than a
// page, and a destination at the section's end.
void FillLongSection(PdfDocument& doc)
{
    doc.Header().AddText("Kurum Puan Listesi", TextFont(12), Align::Center);
    RenderCell& section = *doc.Section(0).cell;
    section.linkName = "baş";
    auto table = std::make_shared<RenderTable>(std::vector<double>{60, 200, 80});
    table->hasHeader = true;
    constexpr int kRows = 7200;
    for (int r = 0; r < kRows; ++r) {
        table->Cell(0, r).cell->AddText(std::to_string(r), TextFont());
        // Rows 1, 101, up to 7101 link forward to the end, which makes 72 links. Rows 50, 150, up
        // to 7150 link back to the start, another 72, so the test expects 144.
        table->Cell(1, r).cell->AddText("Öğrenci " + std::to_string(r), TextFont(), Align::Left,
                                        r % 100 == 1 ? "son" : "");
        table->Cell(2, r).cell->AddText(r % 100 == 50 ? "başa" : "ılık", TextFont(), Align::Right,
                                        r % 100 == 50 ? "baş" : "");
    }
    // The "\r" separates lines within one text. Even at 10 points a line, 120 lines need 1200
    // points, more than the 842 of a page, so this cell has to be split across pages.
    std::string tall;
    for (int line = 0; line < 120; ++line) tall += "uzun satır " + std::to_string(line) + "\r";
    table->Cell(1, kRows).cell->AddText(tall, TextFont());
    section.AddParagraph().AddItem(0, 0, table);
    section.AddParagraph().linkName = "son";
}

// Runs the same long section three ways: held and written whole, streamed to a file, and only
// counted. All three must agree on the number of pages, and the two files also on text and links.
TEST(PdfWriter, ASectionLongerThanTheTextsKeptShapedIsWrittenAsWhole)
{
    zembrik::test::TempWorkDir dir;
    PdfDocument held;
    FillLongSection(held);
    Write(held, "held.pdf");

    PdfDocument streamed;
    PdfFileStream stream("streamed.pdf");
    streamed.StreamTo(&stream);
    FillLongSection(streamed);
    const PdfResult finished = stream.Finish(streamed);
    ASSERT_TRUE(finished) << finished.error;

    // The counter takes the place of the file stream: it is attached and finished the same way,
    // but hands back a number of pages and an error text, empty on success.
    PdfDocument counted;
    PdfPageCounter counter;
    counted.StreamTo(&counter);
    FillLongSection(counted);
    const PdfPageCounter::Count count = counter.Finish(counted);
    ASSERT_EQ(count.error, "");

    const std::string pages = PdfInfo("held.pdf", "Pages");
    // Makes sure the sample is really long; with a handful of pages the comparisons would say
    // little about writing during placement.
    ASSERT_GT(std::stoi(pages), 100);
    EXPECT_EQ(PdfInfo("streamed.pdf", "Pages"), pages);
    EXPECT_EQ(std::to_string(count.pages), pages);
    const Output heldText = Shell("pdftotext held.pdf -");
    EXPECT_EQ(Shell("pdftotext streamed.pdf -").text, heldText.text);
    EXPECT_NE(heldText.text.find("uzun satır 119"), std::string::npos);

    const FileLinks whole = ReadLinks("held.pdf");
    const FileLinks file = ReadLinks("streamed.pdf");
    ASSERT_EQ(whole.links.size(), 144u);
    // Both names in this sample are declared, so unlike the shorter stream test there are no links
    // without a target to remove first.
    ASSERT_EQ(file.links.size(), whole.links.size());
    for (std::size_t i = 0; i < whole.links.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.links[i].page, whole.links[i].page);
        // The link's own rectangle is compared too, since it comes from the text's shape, and a
        // text shaped a second time for its page must give the same one.
        EXPECT_NEAR(file.links[i].x, whole.links[i].x, 0.01);
        EXPECT_NEAR(file.links[i].y, whole.links[i].y, 0.01);
        EXPECT_EQ(file.links[i].targetPage, whole.links[i].targetPage);
        EXPECT_NEAR(file.links[i].targetY, whole.links[i].targetY, 0.01);
    }
}

// A stream can fail at its start, in layout or on a picture. In each case Finish must return an
// error naming the path, an existing target must keep its content, and no partial file may stay
// behind.
TEST(PdfWriter, AStreamThatFailsLeavesWhatWasThere)
{
    zembrik::test::TempWorkDir dir;
    {
        std::ofstream("kept.pdf") << "old";
    }
    const struct {
        const char* name;
        PageSetup page;
        fs::path path;
        int width; // of the section's picture
    } cases[] = {
        {"missing folder", PageSetup{}, "no-such-folder/report.pdf", 10},
        {"failed layout", PageSetup{5, 5}, "kept.pdf", 10},
        {"failed picture", PageSetup{}, "kept.pdf", 40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument doc(c.page);
        PdfFileStream stream(c.path);
        doc.StreamTo(&stream);
        // A section asked for after the stream failed says so; the builders
        // throw on it.
        for (int i = 0; i < 3; ++i) {
            const CellLookup section = doc.Section(i);
            // The cell may be used only when the lookup succeeded, so a failed one is skipped; the
            // loop keeps asking to show that later sections can be requested after a failure.
            if (!section) continue;
            section.cell->AddText("bölüm", TextFont());
            const auto width = static_cast<std::size_t>(c.width);
            // One row of c.width pixels, drawn 100 points wide. In the last case that is 40000
            // pixels, beyond the size cairo accepts for an image, so the fault appears only when
            // the picture is drawn.
            section.cell->AddItem(0, 0, RenderImage::FromPixels(c.width, 1, std::vector<std::uint32_t>(width), 100));
        }
        const PdfResult r = stream.Finish(doc);
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find(c.path.string()), std::string::npos) << r.error;
    }
    EXPECT_EQ(ReadAll("kept.pdf"), "old");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
    // The listing is taken after the streams of the loop have been destroyed, so a temporary file
    // left by any of them would show up here.
    EXPECT_EQ(left, (std::vector<std::string>{"kept.pdf"}));
}

TEST(PdfWriter, JpegBytesPassThroughOnceForAllPages)
{
    zembrik::test::TempWorkDir dir;
    const struct {
        const char* name;
        QImage::Format format;
        const char* colour;
    } cases[] = {{"rgb", QImage::Format_RGB32, "rgb"}, {"grey", QImage::Format_Grayscale8, "gray"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jpeg = EncodeJpeg(Gradient(300, 200, c.format));
        std::string error;
        // The second argument is the width to draw at; the height follows from the picture's
        // proportions. The JPEG data itself is not resampled, which the byte comparison below
        // confirms.
        auto image = RenderImage::FromJpeg(jpeg, 100, &error);
        ASSERT_TRUE(image) << error;
        EXPECT_TRUE(image->passesJpeg());
        EXPECT_EQ(image->width(), 100);
        EXPECT_EQ(image->height(), 66); // 100 x 200 / 300 in integers
        PdfDocument doc;
        // All three pages share one image object, so the file should hold the JPEG once and refer
        // to it three times.
        for (int i = 0; i < 3; ++i) doc.Section(i).cell->AddParagraph().AddItem(0, 0, image);
        Write(doc, "jpeg.pdf");
        const auto listed = ListImages("jpeg.pdf");
        ASSERT_EQ(listed.size(), 3u);
        for (std::size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].page, static_cast<int>(i) + 1);
            EXPECT_EQ(listed[i].encoding, "jpeg");
            EXPECT_EQ(listed[i].colour, c.colour);
            EXPECT_EQ(listed[i].object, listed[0].object);
        }
        // With -j pdfimages writes a stored JPEG stream out as it is, so equality with the input
        // shows that the picture was not encoded again.
        Shell("pdfimages -j -f 1 -l 1 jpeg.pdf out");
        EXPECT_EQ(ReadAll("out-000.jpg"), jpeg);
        // Removed so that the second case cannot read the first one's picture if its own
        // extraction fails.
        fs::remove("out-000.jpg");

        // Drawn over exactly its 100 x 66 points.
        Shell("pdftoppm -r 72 -png -singlefile -f 2 -l 2 jpeg.pdf drawn");
        const QImage page("drawn.png");
        ASSERT_FALSE(page.isNull());
        // Takes a point relative to the picture's corner and tells whether the page pixel there is
        // anything but pure white. The picture spans 100 x 66 points, so (97, 63) is just inside
        // while (103, 30) and (50, 69) are just past its right and lower edges.
        auto ink = [&](double x, double y) {
            return page.pixelColor(static_cast<int>(kMargin + x), static_cast<int>(kMargin + y)) != QColor(Qt::white);
        };
        EXPECT_TRUE(ink(2, 2));
        EXPECT_TRUE(ink(97, 63));
        EXPECT_FALSE(ink(103, 30));
        EXPECT_FALSE(ink(50, 69));
    }
}

// A progressive JPEG is not passed through but embedded in another encoding, as are pictures made
// from raw pixels. The test also covers input that FromJpeg and FromPixels refuse.
TEST(PdfWriter, OtherPicturesAreEmbeddedLosslessly)
{
    zembrik::test::TempWorkDir dir;
    const std::string progressive = EncodeJpeg(Gradient(64, 48), true);
    auto fromProgressive = RenderImage::FromJpeg(progressive);
    ASSERT_TRUE(fromProgressive);
    EXPECT_FALSE(fromProgressive->passesJpeg());
    EXPECT_EQ(fromProgressive->width(), 64);
    EXPECT_EQ(fromProgressive->height(), 48);

    std::vector<std::uint32_t> pixels(std::size_t{4} * 3, 0xFF00FF00u);
    // Four by three pixels drawn 40 points wide give a height of 40 x 3 / 4 = 30.
    auto scaled = RenderImage::FromPixels(4, 3, pixels, 40);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width(), 40);
    EXPECT_EQ(scaled->height(), 30);
    std::vector<std::uint32_t> blocks(std::size_t{40} * 30, 0xFF00FF00u);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) blocks[static_cast<std::size_t>(y) * 40 + x] = 0xFFFF0000u;
    auto fromPixels = RenderImage::FromPixels(40, 30, blocks);
    ASSERT_TRUE(fromPixels);

    std::string error;
    EXPECT_FALSE(RenderImage::FromJpeg("not a picture", std::nullopt, &error));
    EXPECT_FALSE(error.empty());
    // Refused because 4 x 3 needs 12 pixels and only 5 are given; the next call is refused for its
    // width of 0.
    EXPECT_FALSE(RenderImage::FromPixels(4, 3, std::vector<std::uint32_t>(5), std::nullopt, &error));
    EXPECT_FALSE(RenderImage::FromPixels(4, 3, pixels, 0, &error));

    PdfDocument doc;
    doc.Section(0).cell->AddParagraph().AddItem(0, 0, fromProgressive);
    doc.Section(0).cell->AddParagraph().AddItem(0, 0, fromPixels);
    Write(doc, "lossless.pdf");
    const auto listed = ListImages("lossless.pdf");
    ASSERT_EQ(listed.size(), 2u);
    for (const auto& image : listed) EXPECT_NE(image.encoding, "jpeg");

    // The pixels come back exact: render at 1 px per point and sample.
    Shell("pdftoppm -r 72 -png -singlefile lossless.pdf lossless");
    const QImage page("lossless.png");
    ASSERT_FALSE(page.isNull());
    // Block centres, since viewers smooth pixels.
    auto near = [&](double x, double y, QColor expected) {
        const QColor seen = page.pixelColor(static_cast<int>(x), static_cast<int>(y));
        return std::abs(seen.red() - expected.red()) < 8 && std::abs(seen.green() - expected.green()) < 8 &&
               std::abs(seen.blue() - expected.blue()) < 8;
    };
    // The corner of the second picture: it lies directly under the first, which is 48 points high.
    // Its red block covers the first 10 x 10 points and the rest is green.
    const double x = kMargin, y = kMargin + 48;
    EXPECT_TRUE(near(x + 5, y + 5, QColor(255, 0, 0)));
    EXPECT_TRUE(near(x + 35, y + 25, QColor(0, 255, 0)));
    // Going up 24 points from the second picture reaches the middle row of the gradient, where 32
    // x 255 / 64 and 24 x 255 / 48 both give 127.
    EXPECT_TRUE(near(x + 32, y - 24, QColor(127, 127, 128)));
}

// Renders page 1 at one pixel per point.
QImage RenderFirstPage(const fs::path& pdf)
{
    // The name page.png is fixed, so each call replaces the last picture. If rendering fails and
    // no such file exists, the returned image is null, which the callers check for.
    Shell("pdftoppm -r 72 -png -singlefile -f 1 -l 1 " + Quote(pdf) + " page");
    return QImage("page.png");
}

TEST(PdfWriter, BackgroundsArePaintedOnlyWhenSetAndDifferent)
{
    zembrik::test::TempWorkDir dir;
    PdfDocument doc;
    auto table = std::make_shared<RenderTable>(std::vector<double>{100, 100, 100});
    table->padding = {2, 2, 2, 2};
    const struct {
        // PlatformColor keeps red in its low byte and blue in the third: 0xD2FFFF is red 255,
        // green 255, blue 210. Values such as 0xFF00000F, with the top byte set, stand for system
        // colours and are not painted.
        PlatformColor row, cell;
        QColor seen;
    } cases[] = {
        {0xD2FFFF, kNoColor, QColor(255, 255, 210)},   // heading band
        {0xD2FFFF, 0xE6E6E6, QColor(230, 230, 230)},   // a cell over its row
        {0xE6E6E6, 0xFF00000F, QColor(230, 230, 230)}, // a system colour stays unpainted
        {0xFF00000F, kNoColor, QColor(255, 255, 255)}, {kNoColor, 0x0000FF, QColor(255, 0, 0)}, // red in the low byte
    };
    const int rows = static_cast<int>(std::size(cases));
    for (int r = 0; r < rows; ++r) {
        table->Row(r)->bgColor = cases[r].row;
        table->Cell(1, r).cell->bgColor = cases[r].cell;
        // A blank in 20 point type gives the row its height without leaving ink. It is in column
        // 0, while the colour is sampled in column 1.
        table->Cell(0, r).cell->AddText(" ", TextFont(20));
    }
    doc.Section(0).cell->AddItem(0, 0, table);
    Write(doc, "bg.pdf");
    // Writing gives no positions back, so the document is laid out once more to learn where each
    // cell went. This relies on both layouts placing the cells alike.
    auto laid = LayOut(doc);
    ASSERT_TRUE(laid);
    const QImage page = RenderFirstPage("bg.pdf");
    ASSERT_FALSE(page.isNull());
    for (int r = 0; r < rows; ++r) {
        // Placements are looked up by cell and measured from the page's top left corner in points,
        // so they serve directly as pixel positions at 72 dpi. A cell never placed makes at(0)
        // throw.
        const Placement cell = laid.document->PlacementsOf(table->Cell(1, r).cell).at(0);
        const QColor seen =
            page.pixelColor(static_cast<int>(cell.x + cell.width / 2), static_cast<int>(cell.y + cell.height / 2));
        EXPECT_EQ(seen, cases[r].seen) << r;
    }
}

TEST(PdfWriter, BordersFollowTheTableUnlessACellSaysOtherwise)
{
    zembrik::test::TempWorkDir dir;
    PdfDocument doc;
    auto ruled = std::make_shared<RenderTable>(std::vector<double>{100, 100});
    ruled->border = 2;
    ruled->Cell(0, 0).cell->AddText("ruled", TextFont(20));
    // Only the left and right rules are switched off; top and bottom still follow the table's
    // border of 2.
    ruled->Cell(1, 0).cell->borderLeft = kBorderNone;
    ruled->Cell(1, 0).cell->borderRight = kBorderNone;
    auto plain = std::make_shared<RenderTable>(std::vector<double>{100, 100});
    plain->border = -1;
    plain->Cell(0, 0).cell->AddText("plain", TextFont(20));
    auto fresh = std::make_shared<RenderTable>(std::vector<double>{100});
    fresh->Cell(0, 0).cell->AddText("fresh", TextFont(20));
    // The opposite case: the table has no rules at -1, but this one cell asks for a bottom rule of
    // its own.
    plain->Cell(1, 0).cell->borderBottom = 3;
    doc.Section(0).cell->AddParagraph().AddItem(0, 0, ruled);
    doc.Section(0).cell->AddParagraph().AddItem(0, 20, plain);
    doc.Section(0).cell->AddParagraph().AddItem(0, 20, fresh);
    Write(doc, "borders.pdf");
    auto laid = LayOut(doc);
    ASSERT_TRUE(laid);
    const QImage page = RenderFirstPage("borders.pdf");
    ASSERT_FALSE(page.isNull());
    auto dark = [&](double x, double y) {
        return page.pixelColor(static_cast<int>(x), static_cast<int>(y)).lightness() < 100;
    };
    const Placement a = laid.document->PlacementsOf(ruled->Cell(0, 0).cell).at(0);
    const Placement b = laid.document->PlacementsOf(ruled->Cell(1, 0).cell).at(0);
    EXPECT_TRUE(dark(a.x, a.y + a.height / 2));                  // left rule of the first cell
    EXPECT_TRUE(dark(a.x + a.width / 2, a.y));                   // its top rule
    // Half a point inside the edge, because the pixel at the edge itself would already belong to
    // what lies outside the cell.
    EXPECT_TRUE(dark(b.x + b.width / 2, b.y + b.height - 0.5));  // the second cell keeps its bottom
    EXPECT_FALSE(dark(b.x + b.width - 0.5, b.y + b.height / 2)); // but has no right rule
    const Placement c = laid.document->PlacementsOf(plain->Cell(0, 0).cell).at(0);
    const Placement d = laid.document->PlacementsOf(plain->Cell(1, 0).cell).at(0);
    EXPECT_FALSE(dark(c.x, c.y + c.height / 2)); // no rules at -1
    EXPECT_FALSE(dark(c.x + c.width / 2, c.y + c.height - 0.5));
    EXPECT_TRUE(dark(d.x + d.width / 2, d.y + d.height - 0.5));
    // A new table draws the thinnest rules.
    const Placement e = laid.document->PlacementsOf(fresh->Cell(0, 0).cell).at(0);
    bool drawn = false;
    // A very thin rule may fall on the pixel row above or below the computed edge, so three rows
    // are tried and one dark pixel is enough.
    for (int dy = -1; dy <= 1; ++dy) drawn = drawn || dark(e.x + e.width / 2, e.y + dy);
    EXPECT_TRUE(drawn);
}

TEST(PdfWriter, DrawingsPaintTheirShapesAtTheirScale)
{
    zembrik::test::TempWorkDir dir;
    PdfDocument doc;
    // Shapes and texts in the drawing are placed in its pixels and scaled by 0.5: the rectangle of
    // 100 x 100 pixels becomes 50 x 50 points, and the ellipse at pixel 200 starts 100 points from
    // the left.
    auto drawing = std::make_shared<Drawing>(200, 100, 0.5); // 400 x 200 pixels
    drawing->Add(Drawing::Shape{Drawing::Shape::Rectangle, 0, 0, 100, 100, Rgb{0, 0, 255}, std::nullopt, 1});
    drawing->Add(Drawing::Shape{Drawing::Shape::Ellipse, 200, 0, 200, 200, Rgb{255, 0, 0}, Rgb{0, 0, 0}, 4});
    drawing->Add(Drawing::Pixel{150, 150, Rgb{0, 128, 0}});
    // The leading spaces leave a strip of bare background, so the yellow can be sampled at (61,
    // 13) without hitting a letter. The text starts at pixel (120, 20), which is point (60, 10).
    drawing->Add(Drawing::Text{120, 20, "   Ad Soyad", TextFont(8), std::nullopt, std::nullopt, Rgb{255, 255, 0}});
    // The box of 20 x 20 pixels is 10 x 10 points, from (60, 50) to (70, 60). The text is much
    // longer than that and must be cut off at the box's edge.
    drawing->Add(Drawing::Text{120, 100, "kesilen uzun yazı", TextFont(8), 20.0, 20.0, std::nullopt});
    doc.Section(0).cell->AddParagraph().AddItem(0, 0, drawing);
    Write(doc, "drawing.pdf");
    const QImage page = RenderFirstPage("drawing.pdf");
    ASSERT_FALSE(page.isNull());
    // Rounded up from 14.17 to 15, the first pixel that lies wholly inside the drawing, so samples
    // near its left and top edges do not touch the blended border pixel.
    const int x = static_cast<int>(std::ceil(kMargin)), y = static_cast<int>(std::ceil(kMargin));
    EXPECT_EQ(page.pixelColor(x + 25, y + 25), QColor(0, 0, 255));
    EXPECT_EQ(page.pixelColor(x + 150, y + 50), QColor(255, 0, 0));    // ellipse centre
    EXPECT_EQ(page.pixelColor(x + 102, y + 2), QColor(255, 255, 255)); // outside the ellipse
    EXPECT_EQ(page.pixelColor(x + 61, y + 13), QColor(255, 255, 0));   // text background
    auto inked = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) count += page.pixelColor(px, py).lightness() < 160;
        return count;
    };
    EXPECT_GT(inked(x + 60, y + 50, x + 69, y + 59), 0); // the clipped text's first letter
    EXPECT_EQ(inked(x + 71, y + 48, x + 95, y + 62), 0); // and nothing past its box
    const Output text = Shell("pdftotext -layout drawing.pdf -");
    EXPECT_NE(text.text.find("Ad Soyad"), std::string::npos) << text.text;
}

TEST(PdfWriter, TurnedTextsTurnWithTheirBoxAndStayText)
{
    zembrik::test::TempWorkDir dir;
    PdfDocument doc;
    auto drawing = std::make_shared<Drawing>(200, 100, 0.5); // 400 x 200 pixels
    // Pixel (40, 180) is point (20, 90), and the box of 120 x 30 pixels is 60 x 15 points. Turned
    // by 90 it rises from there, covering x from 20 to 35 and y from 90 up to 30.
    Drawing::Text turned{40, 180, "Gülşen Öztürk", TextFont(8), 120.0, 30.0, Rgb{255, 255, 0}};
    turned.turn = 90;
    drawing->Add(turned);
    doc.Section(0).cell->AddParagraph().AddItem(0, 0, drawing);
    Write(doc, "turned.pdf");
    const QImage page = RenderFirstPage("turned.pdf");
    ASSERT_FALSE(page.isNull());
    const int x = static_cast<int>(std::ceil(kMargin)), y = static_cast<int>(std::ceil(kMargin));
    auto count = [&](int x0, int y0, int x1, int y1, auto&& test) {
        int n = 0;
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) n += test(page.pixelColor(x + px, y + py));
        return n;
    };
    auto yellow = [](QColor c) { return c.blue() < 60 && c.red() > 200 && c.green() > 200; };
    auto ink = [](QColor c) { return c.lightness() < 120; };
    // Blends of black letters on yellow are covered as well: with red and green both at v and blue
    // at 0 the lightness is v / 2, so v above 200 counts as yellow and v below 240 as ink, with no
    // gap between them.
    auto painted = [&](QColor c) { return yellow(c) || ink(c); };
    // Standing up from (20, 90) pt: 15 pt across, 60 pt up; nothing where it would lie flat.
    EXPECT_EQ(count(21, 31, 34, 89, painted), 13 * 58);
    EXPECT_GT(count(21, 31, 34, 89, ink), 20);
    EXPECT_EQ(count(36, 85, 80, 100, painted), 0);
    const Output text = Shell("pdftotext -raw turned.pdf -");
    EXPECT_NE(text.text.find("Gülşen"), std::string::npos) << text.text;
    const Output fonts = Shell("pdffonts turned.pdf");
    EXPECT_NE(fonts.text.find("DejaVuSans"), std::string::npos) << fonts.text;
}

// In cairo an arc begins with a straight line from the current point if there is one, and placing
// a text sets one. Without a fresh path for the ellipse, a stray line would run from the text to
// the disc.
TEST(PdfWriter, AShapeAfterATextIsNotJoinedToIt)
{
    zembrik::test::TempWorkDir dir;
    PdfDocument doc;
    auto drawing = std::make_shared<Drawing>(200, 200, 0.5);
    drawing->Add(Drawing::Text{20, 20, "12", TextFont(8), std::nullopt, std::nullopt, std::nullopt});
    // In points the disc covers 150 to 170 both ways, with its centre at (160, 160). Its arc
    // starts at the rightmost point, (170, 160).
    drawing->Add(Drawing::Shape{Drawing::Shape::Ellipse, 300, 300, 40, 40, Rgb{0, 0, 0}, Rgb{0, 0, 0}, 1});
    doc.Section(0).cell->AddParagraph().AddItem(0, 0, drawing);
    Write(doc, "joined.pdf");
    const QImage page = RenderFirstPage("joined.pdf");
    ASSERT_FALSE(page.isNull());
    const int x = static_cast<int>(std::ceil(kMargin)), y = static_cast<int>(std::ceil(kMargin));
    EXPECT_LT(page.pixelColor(x + 160, y + 160).lightness(), 100); // the disc
    // Along the way from the text's corner to where the arc starts.
    for (double t : {0.3, 0.5, 0.7}) {
        // Points on the line from the text's corner (10, 10) to the arc's start (170, 160); t =
        // 0.5 gives (90, 85). Two pixels above and below are checked as well, to allow for
        // rounding.
        const int px = x + static_cast<int>(10 + t * 160), py = y + static_cast<int>(10 + t * 150);
        for (int dy = -2; dy <= 2; ++dy) EXPECT_GT(page.pixelColor(px, py + dy).lightness(), 200) << t;
    }
}

// The same promises as for a failing stream, here for WritePdf: an error that names the path, the
// old file unchanged byte for byte, and nothing extra in the folder.
TEST(PdfWriter, WritingFaultsAreErrorsAndKeepWhatWasThere)
{
    zembrik::test::TempWorkDir dir;
    PdfDocument good;
    good.Section(0).cell->AddText("iyi", TextFont());
    // A page of 5 x 5 mm is used up by its 5 mm margins, so there is no room for the text and
    // layout fails.
    PdfDocument bad(PageSetup{5, 5});
    bad.Section(0).cell->AddText("kötü", TextFont());
    PdfDocument huge; // a picture wider than cairo takes
    huge.Section(0).cell->AddItem(0, 0, RenderImage::FromPixels(40000, 1, std::vector<std::uint32_t>(40000), 100));
    Write(good, "kept.pdf");
    const std::string kept = ReadAll("kept.pdf");
    {
        std::ofstream("plain-file") << "x";
    }
    fs::create_directory("a-folder");

    // The table holds pointers, so the three documents above must outlive it; good and bad paths
    // are thus tried with the same documents.
    const struct {
        const char* name;
        const PdfDocument* doc;
        fs::path path;
    } cases[] = {
        {"missing folder", &good, "no-such-folder/report.pdf"},
        {"folder is a file", &good, "plain-file/report.pdf"},
        {"target is a folder", &good, "a-folder"},
        {"no file name", &good, ""},
        {"failed layout keeps the old file", &bad, "kept.pdf"},
        {"failed picture keeps the old file", &huge, "kept.pdf"},
    };
    for (const auto& c : cases) {
        const PdfResult r = WritePdf(*c.doc, c.path);
        EXPECT_FALSE(r) << c.name;
        EXPECT_FALSE(r.error.empty()) << c.name;
        // With an empty path there is no name to look for, so only the presence of an error text
        // is checked above.
        if (!c.path.empty()) {
            EXPECT_NE(r.error.find(c.path.string()), std::string::npos) << c.name << ": " << r.error;
        }
    }
    EXPECT_EQ(ReadAll("kept.pdf"), kept);
    EXPECT_TRUE(fs::is_directory("a-folder"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a-folder", "kept.pdf", "plain-file"}));
}

} // namespace
