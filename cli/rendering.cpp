#include "rendering.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>

#include "core/job_reading.h"
#include "design_forms.h"
#include "library_owners.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

using RsvgOwner = GObjectOwner<RsvgHandle>;

// The handle librsvg made, or the reason it could not, as the sheet's failure.
RsvgOwner readHandle(RsvgHandle* made, GError* raw) {
    RsvgOwner handle(made);
    const ErrorOwner error(raw);
    if (!handle)
        throw UserError(std::string("the renderer cannot read the sheet: ") +
                        (error ? error->message : "unknown error"));
    // Lengths in the document's own units convert at CSS's 96 pixels per inch.
    rsvg_handle_set_dpi(handle.get(), 96);
    return handle;
}

RsvgOwner loadSvg(const std::string& svgText) {
    GError* raw = nullptr;
    RsvgHandle* made = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svgText.data()),
                                                 svgText.size(), &raw);
    return readHandle(made, raw);
}

// Reads the document as the file `baseFile` would be read: its linked images are resolved from
// that file's folder (librsvg itself reads no file outside it and fetches nothing remote).
RsvgOwner loadSvgFrom(const std::string& svgText, const std::string& baseFile) {
    const GObjectOwner<GInputStream> stream(g_memory_input_stream_new_from_data(
        svgText.data(), static_cast<gssize>(svgText.size()), nullptr));
    const GObjectOwner<GFile> base(g_file_new_for_path(baseFile.c_str()));
    GError* raw = nullptr;
    RsvgHandle* made = rsvg_handle_new_from_stream_sync(stream.get(), base.get(),
                                                        RSVG_HANDLE_FLAGS_NONE, nullptr, &raw);
    return readHandle(made, raw);
}

// Draws the whole document into the page's rectangle, in points on `context`.
void renderPage(RsvgHandle* handle, cairo_t* context, const page_size& page) {
    const RsvgRectangle viewport{0, 0, page.width, page.height};
    GError* raw = nullptr;
    const bool drawn = rsvg_handle_render_document(handle, context, &viewport, &raw);
    const ErrorOwner error(raw);
    if (!drawn)
        throw UserError(std::string("the renderer cannot draw the sheet: ") +
                        (error ? error->message : "unknown error"));
}

void check(cairo_status_t status, const char* what) {
    if (status != CAIRO_STATUS_SUCCESS)
        throw UserError(std::string("cannot make the ") + what + ": " +
                        cairo_status_to_string(status));
}

void setPen(cairo_t* context, int pen) {
    if (pen == 1)
        cairo_set_source_rgb(context, 0.0, 0.35, 1.0);
    else
        cairo_set_source_rgb(context, 0.9, 0.0, 0.0);
}

// A run of strokes of one pen is stroked as few paths: one cairo_stroke costs a fixed set-up of
// its own, and a sheet holds tens of thousands of small shapes. Each polyline is still broken into
// pieces of a few lines, as separate subpaths: the renderer's cost for one subpath grows with the
// crossings inside it, and a long zigzag crosses itself everywhere. Round joins and caps make the
// pieces meet as one line would. The pens' order is kept, so that where a crease and a cut
// overlap the later one is on top, as the plotter draws them.
void drawStrokes(cairo_t* context, const std::vector<JobStroke>& strokes, double pixelsPerPoint) {
    cairo_set_line_width(context, 1.5 / pixelsPerPoint);
    cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
    constexpr std::size_t kLinesPerPiece = 32;
    constexpr std::size_t kLinesPerPath = 4096;
    std::size_t linesInPath = 0;
    int pathPen = 0;
    auto strokePath = [&] {
        if (linesInPath == 0) return;
        setPen(context, pathPen);
        cairo_stroke(context);
        linesInPath = 0;
    };
    for (const JobStroke& stroke : strokes) {
        if (stroke.points.size() < 2) continue;
        if (stroke.pen != pathPen) strokePath();
        pathPen = stroke.pen;
        for (std::size_t from = 0; from + 1 < stroke.points.size(); from += kLinesPerPiece) {
            const std::size_t to = std::min(from + kLinesPerPiece, stroke.points.size() - 1);
            cairo_move_to(context, stroke.points[from].x, stroke.points[from].y);
            for (std::size_t i = from + 1; i <= to; ++i)
                cairo_line_to(context, stroke.points[i].x, stroke.points[i].y);
            linesInPath += to - from;
            if (linesInPath >= kLinesPerPath) strokePath();
        }
    }
    strokePath();
}

// libpng's two structures, freed together however the writing ends. libpng reports an error by
// a longjmp to the caller's setjmp, which then throws.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

void pngAppend(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

void pngFlush(png_structp) {}

// The picture as an 8-bit RGB PNG, as cairo writes one, but at zlib's fastest level: a preview
// of 16 million pixels is mostly flat colour, and the default level spends several times as long
// for a file hardly smaller.
std::string encodePng(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    std::string png;
    PngWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!writer.png) throw UserError("cannot make the picture: out of memory");
    writer.info = png_create_info_struct(writer.png);
    if (!writer.info) throw UserError("cannot make the picture: out of memory");
    if (setjmp(png_jmpbuf(writer.png))) throw UserError("cannot make the picture: libpng failed");
    png_set_write_fn(writer.png, &png, pngAppend, pngFlush);
    png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(writer.png, 1);
    // No row filter: on flat colour at this level it gives the smallest file as well as the
    // fastest (libpng's adaptive choice tries all five filters on every row).
    png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(writer.png, writer.info);
    // Cairo's RGB24 pixel is a native 32-bit word 0xXXRRGGBB: libpng drops the unused byte and
    // puts the rest in order.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    png_set_bgr(writer.png);
    png_set_filler(writer.png, 0, PNG_FILLER_AFTER);
#else
    png_set_filler(writer.png, 0, PNG_FILLER_BEFORE);
#endif
    for (int row = 0; row < height; ++row)
        png_write_row(writer.png, pixels + static_cast<std::ptrdiff_t>(row) * stride);
    png_write_end(writer.png, writer.info);
    return png;
}

// Cairo's PDF writer checks, before the page is written, whether each drawing operation can be
// written as vectors, keeping the union of the operations' bounds as a region of rectangles: one
// union costs the size of the region, so a sheet of many separate shapes costs the square of
// their number (minutes for 100,000 stickers). An operation over the whole page as the first
// one makes that region one rectangle, which every later union leaves as it is at once. The
// operation paints nothing: the page's outline traced once each way, so that every point is
// wound zero times, in white, opaque, under everything else.
void coverPageWithNothing(cairo_t* context, const page_size& page) {
    cairo_save(context);
    cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_move_to(context, 0, 0);
    cairo_line_to(context, page.width, 0);
    cairo_line_to(context, page.width, page.height);
    cairo_line_to(context, 0, page.height);
    cairo_line_to(context, 0, 0);
    cairo_line_to(context, 0, page.height);
    cairo_line_to(context, page.width, page.height);
    cairo_line_to(context, page.width, 0);
    cairo_close_path(context);
    cairo_fill(context);
    cairo_restore(context);
}

}  // namespace

PictureSize pictureSize(const page_size& page, double dpi) {
    const double pixelsPerPoint = dpi / 72;
    return {std::ceil(page.width * pixelsPerPoint), std::ceil(page.height * pixelsPerPoint)};
}

double previewDpi(const page_size& page, double dpi) {
    constexpr double kMaxSide = 32767;
    const PictureSize asked = pictureSize(page, dpi);
    double scale = std::min({1.0, kMaxSide / asked.width, kMaxSide / asked.height});
    // Side by side, so that a page of any size gives a product that does not overflow.
    const double budget = std::sqrt(kMaxPreviewPixels) / std::sqrt(asked.width);
    scale = std::min(scale, budget / std::sqrt(asked.height));
    // The picture's size is rounded up to whole pixels: a little less, until that fits too.
    auto fits = [&](double s) {
        const PictureSize size = pictureSize(page, dpi * s);
        return size.width * size.height <= kMaxPreviewPixels && size.width <= kMaxSide &&
               size.height <= kMaxSide;
    };
    while (scale > 0 && !fits(scale)) scale *= 0.999;
    return dpi * scale;
}

namespace {

// The document drawn by librsvg on cairo's PDF surface, as it is.
std::string cairoPdf(const std::string& svgText, const page_size& page,
                     const std::string& baseFile) {
    const RsvgOwner handle = baseFile.empty() ? loadSvg(svgText) : loadSvgFrom(svgText, baseFile);
    std::string pdf;
    const SurfaceOwner surface(
        cairo_pdf_surface_create_for_stream(appendToString, &pdf, page.width, page.height));
    check(cairo_surface_status(surface.get()), "PDF");
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "tarnis");
    {
        const ContextOwner context(cairo_create(surface.get()));
        coverPageWithNothing(context.get(), page);
        renderPage(handle.get(), context.get(), page);
        cairo_show_page(context.get());
        check(cairo_status(context.get()), "PDF");
    }
    cairo_surface_finish(surface.get());
    check(cairo_surface_status(surface.get()), "PDF");
    return pdf;
}

}  // namespace

std::string renderPdf(const std::string& svgText, const page_size& page,
                      const std::string& baseFile) {
    return sheetPdfWithForms(svgText, page, baseFile,
                             [&baseFile](const std::string& text, const page_size& size) {
                                 return cairoPdf(text, size, baseFile);
                             });
}

std::string renderPng(const std::string& svgText, const page_size& page, double dpi,
                      const std::vector<JobStroke>& strokes, const std::string& baseFile) {
    const RsvgOwner handle = baseFile.empty() ? loadSvg(svgText) : loadSvgFrom(svgText, baseFile);
    const double pixelsPerPoint = dpi / 72;
    const PictureSize size = pictureSize(page, dpi);
    if (!(size.width * size.height <= kMaxPreviewPixels))
        throw UserError("cannot make the picture: " + std::to_string(size.width) + " x " +
                        std::to_string(size.height) + " pixels is too large");
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    const SurfaceOwner surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    check(cairo_surface_status(surface.get()), "picture");
    {
        const ContextOwner context(cairo_create(surface.get()));
        cairo_set_source_rgb(context.get(), 1, 1, 1);
        cairo_paint(context.get());
        cairo_scale(context.get(), pixelsPerPoint, pixelsPerPoint);
        renderPage(handle.get(), context.get(), page);
        drawStrokes(context.get(), strokes, pixelsPerPoint);
        check(cairo_status(context.get()), "picture");
    }
    return encodePng(surface.get());
}

RenderedSheet renderPdfAndPng(const std::string& svgText, const page_size& page, double dpi,
                              const std::vector<JobStroke>& strokes, const std::string& baseFile) {
    // librsvg's handles and cairo's surfaces are not shared between the threads: each output has
    // its own, so nothing but the (read-only) inputs is touched by both.
    std::future<std::string> pdf = std::async(std::launch::async, [&svgText, &page, &baseFile] {
        return renderPdf(svgText, page, baseFile);
    });
    // Should the picture throw, the future's destructor still waits for the PDF's thread, which
    // reads the inputs.
    RenderedSheet rendered;
    rendered.png = renderPng(svgText, page, dpi, strokes, baseFile);
    rendered.pdf = pdf.get();
    return rendered;
}

void renderCoverage(const std::string& svgText, const std::string& baseFile, const page_size& page,
                    double dpi, const PictureSize& size, const AlphaRowSink& takeRow) {
    const RsvgOwner handle = loadSvgFrom(svgText, baseFile);
    const double pixelsPerPoint = dpi / 72;
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    // Bands of about 16 megapixels (16 MB of alpha): the whole of an A3 page at 300 dpi, a strip
    // of a roll. Each band draws the document again, clipped to its rows.
    const int bandRows = std::max(1, std::min(height, static_cast<int>(16e6 / width)));
    const SurfaceOwner surface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, bandRows));
    check(cairo_surface_status(surface.get()), "coverage");
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int top = 0; top < height; top += bandRows) {
        {
            const ContextOwner context(cairo_create(surface.get()));
            cairo_set_operator(context.get(), CAIRO_OPERATOR_CLEAR);
            cairo_paint(context.get());
            cairo_set_operator(context.get(), CAIRO_OPERATOR_OVER);
            cairo_translate(context.get(), 0, -top);
            cairo_scale(context.get(), pixelsPerPoint, pixelsPerPoint);
            // Curves are cut into lines within a hundredth of a pixel, not cairo's usual tenth:
            // the outline is traced to a fraction of a pixel.
            cairo_set_tolerance(context.get(), 0.01);
            renderPage(handle.get(), context.get(), page);
            check(cairo_status(context.get()), "coverage");
        }
        cairo_surface_flush(surface.get());
        const unsigned char* pixels = cairo_image_surface_get_data(surface.get());
        for (int row = 0; row < bandRows && top + row < height; ++row)
            takeRow(pixels + static_cast<std::ptrdiff_t>(row) * stride);
    }
}

std::vector<JobStroke> jobStrokes(const std::string& jobText, const point& firstMark) {
    constexpr double kPointsPerUnit = 72 / 25.4 / 40;
    std::vector<JobStroke> strokes;
    for (const PlotterStroke& read : readJobStrokes(jobText)) {
        JobStroke& stroke = strokes.emplace_back(JobStroke{read.pen, {}});
        for (const PlotterPoint& at : read.points)
            stroke.points.push_back({firstMark.x + static_cast<double>(at.right) * kPointsPerUnit,
                                     firstMark.y + static_cast<double>(at.down) * kPointsPerUnit});
    }
    return strokes;
}

}  // namespace tarnis::cli
