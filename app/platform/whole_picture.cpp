/*
 * Decodes a picture from memory or from a file and gives it back only when the decoder stayed
 * silent. Reading a file ends in DecodeWholePicture, which puts its own message handler in place
 * around the decoding and counts warnings through a pointer that is set for the decoding thread
 * alone.
 */
#include "platform/whole_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtGlobal>

#include <fstream>
#include <iterator>

namespace zembrik {

namespace {

// Decoders report a cut stream ("Premature end of JPEG file") and damaged
// data only through Qt's message handler; the reading thread counts them.
thread_local int* warningsSeen = nullptr;
QtMessageHandler previousHandler = nullptr;

void CountingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (warningsSeen && type != QtDebugMsg && type != QtInfoMsg) {
        ++*warningsSeen;
        return;
    }
    if (previousHandler) previousHandler(type, context, message);
}

} // namespace

std::optional<QImage> DecodeWholePicture(const std::string& bytes)
{
    if (bytes.empty()) return std::nullopt;
    // fromRawData does not copy, so `bytes` has to outlive the reader; both end within this call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    int warnings = 0;
    warningsSeen = &warnings;
    const QtMessageHandler before = qInstallMessageHandler(CountingHandler);
    // If the counting handler is installed already, storing it as the previous one would make it
    // call itself without end.
    if (before != CountingHandler) previousHandler = before;
    QImage image = reader.read();
    warningsSeen = nullptr;
    qInstallMessageHandler(before);
    if (image.isNull() || warnings > 0) return std::nullopt;
    // A format that does not tell its size beforehand gives an invalid one, and the comparison is
    // skipped.
    if (declared.isValid() && image.size() != declared) return std::nullopt;
    return image;
}

std::optional<WholePicture> ReadWholePicture(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    WholePicture picture;
    picture.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    std::optional<QImage> image = DecodeWholePicture(picture.bytes);
    if (!image) return std::nullopt;
    picture.image = std::move(*image);
    return picture;
}

} // namespace zembrik
