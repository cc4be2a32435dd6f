/*
 * Plain work on paths, numbers and QImage pictures, with no widget involved. A form mask becomes
 * boxes in MaskOutlines, which places both corners with MaskCorner, and DrawMaskOutlines paints
 * them; DrawPerspectiveMarks alters a picture that SavePictureAtomically can then store. No state
 * is kept between calls, so the frame, turn and picture height handed in must belong to the
 * picture drawn on.
 */
#include "sheets/downloaded_forms.h"

#include "common/atomic_file.h"
#include "model/form_masks.h"

#include <QBuffer>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace zembrik {

std::optional<std::filesystem::path> DownloadedPicturePath(const std::filesystem::path& folder,
                                                           std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..") return std::nullopt;
    // Backslash and colon are refused on every system, also where they are ordinary characters of
    // a name, so the answer does not depend on the platform's separator.
    for (char16_t c : name)
        if (c < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == 0x7f) return std::nullopt;
    const std::filesystem::path file{std::u16string(name)};
    if (file.has_parent_path() || file.filename() != file) return std::nullopt;
    return folder / file;
}

std::size_t FormPositionOf(const std::vector<std::u16string>& names, std::u16string_view text)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return i;
    return 0;
}

SheetRect OurFormMarkFrameFor(bool landscape)
{
    return landscape ? SheetRect{181, 158, 2195, 3200} : SheetRect{129, 212, 2195, 3200};
}

bool IsLandscapePicture(const QImage& picture) { return picture.width() > picture.height(); }

SheetPoint MaskCorner(const SheetRect& frame, const answer_key_choice& choice, bool landscape, int pictureHeight)
{
    // Adding 0.5 before the cut rounds to the nearest pixel: left 100, width 2000 and centreX 0.25
    // make 600.5, so x is 600.
    const int x = static_cast<int>(std::trunc(frame.left + 0.5 + frame.width * choice.centreX));
    const int y = static_cast<int>(std::trunc(frame.top + 0.5 + frame.height * choice.centreY));
    if (landscape) return {y, pictureHeight - x};
    return {x, y};
}

std::vector<QRect> MaskOutlines(const ListRegistry& lists, const answer_key* key, int mask, const SheetRect& frame,
                                bool landscape, int pictureHeight)
{
    std::vector<QRect> boxes;
    if (key == nullptr || mask <= 0) return boxes;
    for (int q = 1; q <= 120; ++q) {
        const FormMask* record = FindFormMask(lists, 0, 1, mask, q);
        // MAXC counts choices, so the walk below takes n - 1 steps: 5 takes four steps to the
        // fifth choice, and 1 stays on the first, which gives a box around one centre.
        const int n = record ? record->MAXC : 5;
        if (n <= 0) continue;
        const answer_key_item* item =
            returnAnswerKeyItemViaQuestionNumber(const_cast<answer_key*>(key), KEY_MODE_QUESTION, q);
        if (item == nullptr || item->firstChoice == nullptr) continue;
        const answer_key_choice* far = item->firstChoice;
        for (int i = 1; i < n && far != nullptr; ++i) far = far->next;
        if (far == nullptr) continue;
        const SheetPoint a = MaskCorner(frame, *item->firstChoice, landscape, pictureHeight);
        const SheetPoint b = MaskCorner(frame, *far, landscape, pictureHeight);
        // 25 pixels outside both corners, whichever way the turn put them.
        const QPoint topLeft(std::min(a.x, b.x) - 25, std::min(a.y, b.y) - 25);
        const QPoint bottomRight(std::max(a.x, b.x) + 25, std::max(a.y, b.y) + 25);
        // A QRect built from two points includes both: centres at x 600 and 800 give edges 575 and
        // 825, a width of 251.
        boxes.push_back(QRect(topLeft, bottomRight));
    }
    return boxes;
}

namespace {

// Drawing needs colour: a grey or indexed picture is turned to RGB first.
void MakeDrawable(QImage& picture)
{
    // The conversion replaces the picture, so it has to come before a painter is opened on it.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

void DrawMaskOutlines(QImage& picture, const std::vector<QRect>& boxes)
{
    if (picture.isNull() || boxes.empty()) return;
    MakeDrawable(picture);
    QPainter painter(&picture);
    QPen pen(QColor(0, 128, 0));
    pen.setWidth(10);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QRect& box : boxes) painter.drawRect(box);
}

void DrawPerspectiveMarks(QImage& picture)
{
    if (picture.isNull()) return;
    MakeDrawable(picture);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::black);
    pen.setWidth(10);
    painter.setPen(pen);
    painter.setBrush(Qt::black);
    // The centres are fixed pixels and do not follow the picture's size. The radius of 24 and half
    // of the 10-pixel pen reach 29 pixels from each centre.
    for (const QPoint centre : {QPoint(438, 123), QPoint(2081, 123), QPoint(438, 3403), QPoint(2081, 3403)})
        painter.drawEllipse(centre, 24, 24);
}

bool SavePictureAtomically(const QImage& picture, const std::filesystem::path& path)
{
    if (picture.isNull()) return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::string suffix = path.extension().string();
    if (!suffix.empty()) suffix.erase(0, 1);
    // The whole picture is encoded in memory first, so an unknown extension or a failed encoding
    // returns before the file on disk is touched.
    if (suffix.empty() || !picture.save(&buffer, suffix.c_str(), 95)) return false;
    return WriteWholeFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))).ok;
}

} // namespace zembrik
