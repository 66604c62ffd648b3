/*
 * Decodes PNG, JPEG and TIFF files with each format's library alone, throwing every row away, to
 * time a load against. Each public function opens the file and points the library's errors at
 * handlers that neither print nor abort. It then runs a helper that decodes the whole file into
 * one reused buffer. It returns true only when every row, strip or tile came through.
 */
#include "PlainDecode.h"

#include <png.h>
#include <tiffio.h>
#include <QtGlobal>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "picture/inspect/PictureSize.h"

// libpng and libjpeg report errors by longjmp: each function that calls
// them sets the jump target first and holds nothing that needs a destructor.

namespace {

struct CloseFile {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, CloseFile>;

void PngFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void PngIgnore(png_structp, png_const_charp) {}

// The conversions bring every pixel to four bytes in BGRA order. Palettes and low bit depths are
// expanded, 16-bit samples are scaled to 8, grey becomes RGB, and an opaque 0xFF filler is added
// where the file has no alpha. Interlaced files are refused after the header is read.
bool PngRows(png_structp png, png_infop info, FILE* file, std::vector<png_byte>* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_read_update_info(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return false;
    // Taken after png_read_update_info, so the width matches the converted layout: 10000 pixels
    // wide gives 40000 bytes.
    row->resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row->data(), nullptr);
    return true;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr) {}

// A library error anywhere below, including in jpeg_create_decompress, jumps back to this setjmp
// and returns false.
bool JpegRows(j_decompress_ptr info, JpegErrors* errors, FILE* file, JSAMPLE* row) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(info);
    jpeg_stdio_src(info, file);
    jpeg_read_header(info, TRUE);
    info->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(info);
    while (info->output_scanline < info->output_height) jpeg_read_scanlines(info, &row, 1);
    jpeg_finish_decompress(info);
    return true;
}

int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

}  // namespace

namespace PlainDecode {

bool Png(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    // PngFail jumps back to the setjmp in PngRows, and warnings are dropped.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngIgnore);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row;
    // Caps libpng's width and height with PictureSize's streamed bounds, so a header past them
    // fails inside png_read_info and the call returns false.
    if (info)
        png_set_user_limits(png, PictureSize::MaxStreamedWidth, PictureSize::MaxStreamedPixels);
    const bool done = info && PngRows(png, info, file.get(), &row);
    // Runs on both outcomes, after a jump too, so the structures are always freed.
    png_destroy_read_struct(&png, &info, nullptr);
    return done;
}

bool Jpeg(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.output_message = JpegQuiet;
    // Four bytes for each of up to 65536 pixels, which covers JPEG's largest possible width of
    // 65535.
    std::vector<JSAMPLE> row(65536 * 4);
    const bool done = JpegRows(&info, &errors, file.get(), row.data());
    // Destroying also releases what jpeg_create_decompress allocated when a jump cut the decode
    // short.
    jpeg_destroy_decompress(&info);
    return done;
}

bool Tiff(const std::string& path) {
    // The quiet handlers are set on the open options, so they apply to this handle alone. The "m"
    // mode turns off memory-mapping, so the file is read as the loader reads it.
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffQuiet, nullptr);
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpenExt(path.c_str(), "rm", options.get()),
                                                TIFFClose);
    if (!tiff) return false;
    // Every strip or tile decoded whole, as libtiff decodes them fastest.
    TIFF* const t = tiff.get();
    const bool tiled = TIFFIsTiled(t);
    // Sized for the largest strip or tile and reused for each one, so memory stays at one piece
    // whatever the picture's size.
    std::vector<uchar> piece(size_t(tiled ? TIFFTileSize64(t) : TIFFStripSize64(t)));
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
    for (uint32_t i = 0; i < pieces; ++i) {
        const tmsize_t read = tiled ? TIFFReadEncodedTile(t, i, piece.data(), -1)
                                    : TIFFReadEncodedStrip(t, i, piece.data(), -1);
        // A piece that fails or yields no bytes ends the decode. The unique_ptrs then close the
        // handle and free the options.
        if (read <= 0) return false;
    }
    return true;
}

}  // namespace PlainDecode
