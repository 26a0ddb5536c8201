#pragma once
// A chart drawn as a picture, without a window: for the report document
// (a JPEG picture in the word-processor document, vector drawing on a PDF
// page) and for the command line. It shows what the graph tab shows for the
// same choices: title, series, axes, legend and trigger levels.

#include "graphs/ChartData.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace rv {

// The layout size of a chart picture: its text stays legible on a report page.
inline constexpr int kChartPictureWidth = 760;
inline constexpr int kChartPictureHeight = 475;

// Paints the chart into `area` of the painter, laid out for a picture of
// kChartPictureWidth × kChartPictureHeight and scaled to fit the area.
void paintChart(QPainter& painter, const QRectF& area, const ChartData& chart);

// The chart as an image `resolution` times the layout size.
QImage chartImage(const ChartData& chart, double resolution = 3.0);

// What drawing a chart as a picture came to: written, not drawn (the user
// has been told why, as on entering its tab) or not written.
enum class ChartPictureResult { Written, NotDrawn, NotWritten };

// Writes the chart as a JPEG picture; false when the file cannot be written.
bool writeChartPicture(const ChartData& chart, const QString& path);

}  // namespace rv
