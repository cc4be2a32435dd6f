// The EXIF orientation and colour components of a scan, and the bounds of
// the grid lookup.

#include "analysis/answer_keys.h"
#include "analysis/image_file.h"
#include "support/temp_dir.h"

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A small JPEG with an APP1 EXIF segment holding one orientation entry
// spliced in after its start marker.
std::vector<unsigned char> jpegWithOrientation(int orientation, bool little, bool cut = false)
{
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", cv::Mat(8, 8, CV_8UC3, cv::Scalar(200, 200, 200)), jpeg);
    // A negative orientation asks for the bare JPEG, with no EXIF segment.
    if (orientation < 0) return jpeg;
    // Writes two bytes in the TIFF block's byte order: 0x0112 goes out as 12 01 when
    // little-endian, as 01 12 otherwise. The JPEG segment length further down does not use it,
    // being big-endian either way.
    const auto u16 = [&](std::vector<unsigned char>& v, unsigned x) {
        if (little) {
            v.push_back(x & 0xFF);
            v.push_back(x >> 8);
        } else {
            v.push_back(x >> 8);
            v.push_back(x & 0xFF);
        }
    };
    std::vector<unsigned char> tiff{static_cast<unsigned char>(little ? 'I' : 'M'),
                                    static_cast<unsigned char>(little ? 'I' : 'M')};
    u16(tiff, 42);
    u16(tiff, 0), u16(tiff, 8); // IFD at 8 (written as two halves)
    // u16 orders the bytes within a half, but the halves went out high one first. Little-endian
    // needs 08 00 00 00, so the 00 00 08 00 just written has its halves exchanged; the big-endian
    // 00 00 00 08 stands as it is.
    if (little) std::swap(tiff[4], tiff[6]), std::swap(tiff[5], tiff[7]);
    u16(tiff, 1);                    // one entry
    u16(tiff, 0x0112), u16(tiff, 3); // orientation, SHORT
    u16(tiff, 0), u16(tiff, 1);      // count 1
    // A SHORT takes just the first two bytes of the four-byte value field, so the orientation
    // comes first in both byte orders and the zero after it is padding.
    u16(tiff, orientation), u16(tiff, 0);
    std::vector<unsigned char> app1{0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    // The length counts its own two bytes but not the FF E1 marker: 10 bytes of header and 22 of
    // TIFF make 32, so it says 30. With `cut` it claims 430, while the whole file ends after 52
    // bytes.
    const std::size_t length = app1.size() - 2 + (cut ? 400 : 0);
    app1[2] = static_cast<unsigned char>(length >> 8);
    app1[3] = static_cast<unsigned char>(length & 0xFF);
    if (cut) jpeg.resize(20);
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

TEST(ExifOrientation, OnlyATurnOrMirrorCounts)
{
    zembrik::test::TempWorkDir dir;
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool turns;
    };
    // Orientation 1 is upright and 2 to 8 are the turns and mirrors, so 9 has to be ignored, not
    // taken for a turn.
    const Case cases[] = {
        {"no EXIF", jpegWithOrientation(-1, false), false},
        {"upright, big-endian", jpegWithOrientation(1, false), false},
        {"quarter turn, big-endian", jpegWithOrientation(6, false), true},
        {"half turn, little-endian", jpegWithOrientation(3, true), true},
        {"value out of range", jpegWithOrientation(9, true), false},
        {"segment longer than the file", jpegWithOrientation(6, false, true), false},
        {"not a JPEG", {'P', 'N', 'G', 0}, false},
    };
    for (const Case& c : cases) {
        {
            // The inner block closes the stream, so the bytes are on disk before the file is read
            // back.
            std::ofstream out("probe.jpg", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        EXPECT_EQ(zembrik::engine::exifTurnsPicture("probe.jpg"), c.turns) << c.what;
    }
    EXPECT_FALSE(zembrik::engine::exifTurnsPicture("missing.jpg"));
}

TEST(JpegComponents, TheFrameHeaderTellsGreyFromColourAndTheStoredSize)
{
    zembrik::test::TempWorkDir dir;
    // Wider than high, and past one byte, so a swapped or cut size shows.
    const auto encoded = [](int type) {
        std::vector<unsigned char> bytes;
        // cv::Mat takes rows first, so this picture is 300 wide and 24 high. 300 is 0x012C; its
        // low byte alone would read as 44.
        cv::imencode(".jpg", cv::Mat(24, 300, type, cv::Scalar::all(120)), bytes);
        return bytes;
    };
    std::vector<unsigned char> withExif = jpegWithOrientation(6, true);
    std::vector<unsigned char> progressive;
    // A progressive JPEG opens its frame with the marker FF C2 where a baseline one has FF C0, so
    // the search for the frame header has to accept both.
    cv::imencode(".jpg", cv::Mat(16, 16, CV_8UC1, cv::Scalar(90)), progressive, {cv::IMWRITE_JPEG_PROGRESSIVE, 1});
    std::vector<unsigned char> png;
    cv::imencode(".png", cv::Mat(16, 16, CV_8UC1, cv::Scalar(90)), png);
    std::vector<unsigned char> headerOnly = encoded(CV_8UC1);
    headerOnly.resize(24); // cut before the frame header
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int components, width, height;
    };
    const Case cases[] = {
        {"grey", encoded(CV_8UC1), 1, 300, 24},
        {"colour", encoded(CV_8UC3), 3, 300, 24},
        // The stored size: an EXIF turn is the decoder's business.
        {"colour behind an EXIF segment", withExif, 3, 8, 8},
        {"grey, progressive", progressive, 1, 16, 16},
        {"PNG", png, 0, 0, 0},
        {"cut before the frame", headerOnly, 0, 0, 0},
    };
    for (const Case& c : cases) {
        {
            std::ofstream out("probe.jpg", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        const zembrik::engine::JpegFrame frame = zembrik::engine::jpegFrame("probe.jpg");
        EXPECT_EQ(frame.components, c.components) << c.what;
        EXPECT_EQ(frame.width, c.width) << c.what;
        EXPECT_EQ(frame.height, c.height) << c.what;
        // The count-only call has to agree with the full frame, including the 0 when no frame
        // header is found.
        EXPECT_EQ(zembrik::engine::jpegComponentCount("probe.jpg"), c.components) << c.what;
    }
    EXPECT_EQ(zembrik::engine::jpegComponentCount("missing.jpg"), 0);
}

TEST(GridLookup, NearestCellStaysInsideThePositionTables)
{
    answer_key key{};
    // The position vector below has 100 entries and serves both axes, so a lookup that ran up to
    // these counts would read 900 entries past its end.
    key.columnCount = 1000; // more than the tables hold
    key.rowCount = 1000;
    std::vector<double> positions(100);
    // Positions run 0.005, 0.015 and so on up to 0.995. The blob's x matches index 99 and its y
    // index 1; cells are counted from 1, hence column 100 and row 2.
    for (int i = 0; i < 100; ++i) positions[i] = 0.005 + i * 0.01;
    answer_key_choice choice{};
    choice.centreX = 0.995;
    choice.centreY = 0.015;
    pix_track blob{};
    blob.choice = &choice;
    int column = 0, row = 0;
    EXPECT_TRUE(
        zembrik::engine::AnswerKeyDB::nearestGridCell(&key, &blob, column, row, positions.data(), positions.data()));
    EXPECT_EQ(column, 100);
    EXPECT_EQ(row, 2);
}

} // namespace
