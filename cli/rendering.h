// The sheet through a real SVG renderer (librsvg on cairo): the vector PDF that prints, and a
// picture with the cutting job drawn over it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "geometry.h"
#include "sheet_layout.h"

namespace tarnis::cli {

// A PDF of one page of the given size in points, the SVG document fitted to it as its viewBox
// and preserveAspectRatio say. Throws UserError when the renderer refuses the document.
// Linked images are read relative to `baseFile`, the sheet's own path, when one is given
// (librsvg reads no file outside its folder and fetches nothing remote).
std::string renderPdf(const std::string& svgText, const page_size& page,
                      const std::string& baseFile = {});

// A polyline of the job, in page points (y down the page), and its pen (1 crease, 2 cut).
struct JobStroke {
    int pen = 0;
    std::vector<point> points;
};

// The resolution for a picture of the page: `dpi`, or less where the page is so large that the
// picture would pass kMaxPreviewPixels or the renderer's 32,767 pixels a side (a roll job's preview
// is drawn coarser rather than refused).
inline constexpr double kMaxPreviewPixels = 16e6;
double previewDpi(const page_size& page, double dpi);

// The size in pixels of a picture of the page at `dpi`, each side rounded up.
struct PictureSize {
    double width = 0, height = 0;
};
PictureSize pictureSize(const page_size& page, double dpi);

// A PNG of the page at `dpi` on white (refused past kMaxPreviewPixels), with the strokes over it:
// crease blue, cut red.
std::string renderPng(const std::string& svgText, const page_size& page, double dpi,
                      const std::vector<JobStroke>& strokes, const std::string& baseFile = {});

// The PDF and the PNG of the same sheet, as renderPdf and renderPng make them, each drawn on its
// own thread from its own parse of the document: together they take the time of the slower.
struct RenderedSheet {
    std::string pdf;
    std::string png;
};
RenderedSheet renderPdfAndPng(const std::string& svgText, const page_size& page, double dpi,
                              const std::vector<JobStroke>& strokes,
                              const std::string& baseFile = {});

// The document drawn alone on a transparent page, `size` pixels at `dpi`, handed to `takeRow`
// one row of alpha samples at a time (0 transparent to 255 opaque), top row first. It is drawn in
// bands of rows, so that memory stays bounded on a page of any length. Linked images are read
// relative to `baseFile`, the sheet's own path (the caller checks which ones it may read).
using AlphaRowSink = std::function<void(const unsigned char* alpha)>;
void renderCoverage(const std::string& svgText, const std::string& baseFile, const page_size& page,
                    double dpi, const PictureSize& size, const AlphaRowSink& takeRow);

// The polylines of a job text as the plotter moves (readJobStrokes), turned into page points from
// `firstMark`, the top-left mark's centre in page points (y down).
std::vector<JobStroke> jobStrokes(const std::string& jobText, const point& firstMark);

}  // namespace tarnis::cli
