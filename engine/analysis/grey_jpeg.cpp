#include "analysis/grey_jpeg.h"
#include "analysis/picture_size.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>
// after jpeglib.h, which it needs
#include <jerror.h>

namespace zembrik::engine {

namespace {

constexpr int kBlock = DCTSIZE;
constexpr int kLumaRows = 2 * kBlock;              // one row of 4:2:0 MCUs
constexpr int kMaxBand = MAX_SAMP_FACTOR * kBlock; // the tallest row of blocks a decoder hands out
constexpr JSAMPLE kFlatChroma = 128;

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // The manager to hand libjpeg: its messages kept quiet, an error a jump
    // back to `jump`.
    jpeg_error_mgr* quiet();
};

[[noreturn]] void leave(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1); }

void keepQuiet(j_common_ptr) {}

jpeg_error_mgr* ErrorTrap::quiet()
{
    jpeg_error_mgr* errors = jpeg_std_error(&manager);
    errors->error_exit = leave;
    errors->output_message = keepQuiet;
    return errors;
}

// The coded bytes go to one block with room for the page. libjpeg's own
// memory destination starts at 4 KiB and doubles into a fresh copy each
// time, which cost nearly as much as the coding of a page.
struct Destination {
    jpeg_destination_mgr manager;
    unsigned char* data = nullptr;
    std::size_t capacity = 0;
    std::size_t size = 0;
};

void startOutput(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    d->manager.next_output_byte = d->data;
    d->manager.free_in_buffer = d->capacity;
}

boolean growOutput(j_compress_ptr info)
{
    // Called only when the whole block is full.
    auto* d = reinterpret_cast<Destination*>(info->dest);
    const std::size_t used = d->capacity;
    auto* grown = static_cast<unsigned char*>(std::realloc(d->data, used * 2));
    if (!grown) {
        info->err->msg_code = JERR_OUT_OF_MEMORY;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    d->data = grown;
    d->capacity = used * 2;
    d->manager.next_output_byte = d->data + used;
    d->manager.free_in_buffer = d->capacity - used;
    return TRUE;
}

void finishOutput(j_compress_ptr info)
{
    auto* d = reinterpret_cast<Destination*>(info->dest);
    d->size = d->capacity - d->manager.free_in_buffer;
}

// Everything the coder reads or writes lives here, outside the frame that
// holds the jump target.
struct Job {
    const cv::Mat* luma = nullptr; // rows at least a whole number of blocks wide
    int width = 0;
    int height = 0;
    int quality = 95;
    const JSAMPLE* flatRow = nullptr;
    Destination out;
};

bool runCoder(Job& job)
{
    jpeg_compress_struct info;
    ErrorTrap trap;
    info.err = trap.quiet();
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    job.out.manager.init_destination = startOutput;
    job.out.manager.empty_output_buffer = growOutput;
    job.out.manager.term_destination = finishOutput;
    info.dest = &job.out.manager;
    info.image_width = static_cast<JDIMENSION>(job.width);
    info.image_height = static_cast<JDIMENSION>(job.height);
    info.input_components = 3;
    // The defaults for YCbCr input are those for RGB input: the same
    // sampling, tables and JFIF header.
    info.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&info);
    info.restart_interval = 0;
    jpeg_set_quality(&info, job.quality, TRUE);
    info.raw_data_in = TRUE;
    jpeg_start_compress(&info, TRUE);

    JSAMPROW lumaRows[kLumaRows];
    JSAMPROW chromaRows[kBlock];
    for (JSAMPROW& row : chromaRows) row = const_cast<JSAMPROW>(job.flatRow);
    JSAMPARRAY planes[3] = {lumaRows, chromaRows, chromaRows};
    for (int y = 0; y < job.height; y += kLumaRows) {
        // Below the last row the coder sees the last row again, as the
        // colour path pads it.
        for (int i = 0; i < kLumaRows; ++i)
            lumaRows[i] = const_cast<JSAMPROW>(job.luma->ptr<JSAMPLE>(std::min(y + i, job.height - 1)));
        jpeg_write_raw_data(&info, planes, kLumaRows);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// The file comes in reads of this size, where libjpeg's own file source
// takes 4 KiB at a time.
constexpr std::size_t kReadBytes = std::size_t{1} << 18;
// OpenCV's limits on a picture's stored size, past which cv::imread refuses it.
constexpr JDIMENSION kMaxSide = JDIMENSION{1} << 20;
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 30;

struct Source {
    jpeg_source_mgr manager;
    std::FILE* file = nullptr;
    std::unique_ptr<JOCTET[]> buffer;
};

void startInput(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info)
{
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    auto* s = reinterpret_cast<Source*>(info->src);
    const std::size_t got = std::fread(s->buffer.get(), 1, kReadBytes, s->file);
    if (got == 0) {
        // As libjpeg's file source does: a warning, then an end marker.
        WARNMS(info, JWRN_JPEG_EOF);
        s->manager.next_input_byte = kEnd;
        s->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    s->manager.next_input_byte = s->buffer.get();
    s->manager.bytes_in_buffer = got;
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count)
{
    auto* s = reinterpret_cast<Source*>(info->src);
    while (count > static_cast<long>(s->manager.bytes_in_buffer)) {
        count -= static_cast<long>(s->manager.bytes_in_buffer);
        fillInput(info);
    }
    if (count > 0) {
        s->manager.next_input_byte += count;
        s->manager.bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

void endInput(j_decompress_ptr) {}

// The decode of a plain grey JPEG into `out`; false for any file that
// cv::imread might read otherwise.
bool decodeGrey(std::FILE* file, int scaleDenom, cv::Mat& out)
{
    jpeg_decompress_struct info;
    ErrorTrap trap;
    Source source;
    source.file = file;
    source.buffer.reset(new JOCTET[kReadBytes]);
    info.err = trap.quiet();
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    source.manager.init_source = startInput;
    source.manager.fill_input_buffer = fillInput;
    source.manager.skip_input_data = skipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = endInput;
    source.manager.bytes_in_buffer = 0;
    source.manager.next_input_byte = nullptr;
    info.src = &source.manager;
    // Kept (a few bytes) only to be seen: an APP1 segment sends the file to
    // OpenCV. A limit of 0 would not list it.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 8);
    bool plain = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && info.num_components == 1 &&
                 info.jpeg_color_space == JCS_GRAYSCALE && info.marker_list == nullptr && info.image_width > 0 &&
                 info.image_height > 0 && info.image_width <= kMaxSide && info.image_height <= kMaxSide &&
                 std::uint64_t{info.image_width} * info.image_height <= kMaxPixels;
    if (plain) {
        info.scale_num = 1;
        info.scale_denom = static_cast<unsigned>(scaleDenom);
        info.out_color_space = JCS_GRAYSCALE;
        jpeg_calc_output_dimensions(&info);
        // A page of whole blocks across takes the inverse transform's rows
        // straight into the picture: the grey-to-grey step would only copy
        // them once more. The rows of the last band past the page's foot go
        // to one spare row.
        const jpeg_component_info& grey = info.comp_info[0];
        const int band = info.max_v_samp_factor * info.min_DCT_scaled_size;
        info.raw_data_out = static_cast<boolean>(grey.width_in_blocks * static_cast<JDIMENSION>(grey.DCT_scaled_size) ==
                                                     info.output_width &&
                                                 grey.v_samp_factor * grey.DCT_scaled_size == band && band <= kMaxBand);
        jpeg_start_decompress(&info);
        try {
            out.create(static_cast<int>(info.output_height), static_cast<int>(info.output_width), CV_8UC1);
        } catch (...) {
            // No room for the page: the decoder goes with it.
            jpeg_destroy_decompress(&info);
            throw;
        }
        if (info.raw_data_out) {
            // From the decoder's own pool, which an error jump frees too.
            const JSAMPROW spare =
                (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width, 1)[0];
            JSAMPROW rows[kMaxBand];
            JSAMPARRAY planes[1] = {rows};
            for (int first = 0; first < out.rows; first += band) {
                for (int i = 0; i < band; ++i) rows[i] = first + i < out.rows ? out.ptr<JSAMPLE>(first + i) : spare;
                jpeg_read_raw_data(&info, planes, static_cast<JDIMENSION>(band));
            }
        } else {
            JSAMPROW rows[kLumaRows];
            while (info.output_scanline < info.output_height) {
                const int first = static_cast<int>(info.output_scanline);
                const int count = std::min(kLumaRows, out.rows - first);
                for (int i = 0; i < count; ++i) rows[i] = out.ptr<JSAMPLE>(first + i);
                jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count));
            }
        }
        jpeg_finish_decompress(&info);
        plain = trap.manager.num_warnings == 0;
    }
    jpeg_destroy_decompress(&info);
    return plain;
}

} // namespace

cv::Mat readGreyPicture(const std::string& path, int flags)
{
    if (!fitsAScan(pictureSize(path))) return {};
    const int scaleDenom = flags == cv::IMREAD_GRAYSCALE ? 1 : flags == cv::IMREAD_REDUCED_GRAYSCALE_2 ? 2 : 0;
    if (scaleDenom > 0) {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
        cv::Mat picture;
        if (file && decodeGrey(file.get(), scaleDenom, picture)) return picture;
    }
    return cv::imread(path, flags);
}

bool encodeGreyAsColourJpeg(const cv::Mat& grey, std::vector<unsigned char>& bytes, int quality)
{
    bytes.clear();
    if (grey.empty() || grey.type() != CV_8UC1 || grey.dims != 2) return false;
    const int width = grey.cols, height = grey.rows;
    if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) return false;
    // The coder reads whole blocks: a page whose width is no whole number
    // of blocks repeats its last column, as the colour path pads it.
    const int blocksWide = (width + kBlock - 1) / kBlock;
    cv::Mat padded;
    if (blocksWide * kBlock != width)
        cv::copyMakeBorder(grey, padded, 0, 0, 0, blocksWide * kBlock - width, cv::BORDER_REPLICATE);
    const int chromaWidth = ((width + 1) / 2 + kBlock - 1) / kBlock * kBlock;
    const std::vector<JSAMPLE> flat(static_cast<std::size_t>(chromaWidth), kFlatChroma);

    Job job;
    job.luma = padded.empty() ? &grey : &padded;
    job.width = width;
    job.height = height;
    job.quality = std::clamp(quality, 0, 100);
    job.flatRow = flat.data();
    // About a byte a pixel is room for any page at any quality but the
    // noisiest; pages only take what they touch.
    job.out.capacity = static_cast<std::size_t>(width) * height + 65536;
    job.out.data = static_cast<unsigned char*>(std::malloc(job.out.capacity));
    if (!job.out.data) return false;
    const bool done = runCoder(job);
    if (done) bytes.assign(job.out.data, job.out.data + job.out.size);
    std::free(job.out.data);
    return done && !bytes.empty();
}

} // namespace zembrik::engine
