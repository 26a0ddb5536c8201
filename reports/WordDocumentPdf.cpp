// The same document as a PDF: the body's paragraphs laid out on A4 pages with
// the margins of the word-processor document, the page header and footer on
// every page (the footer's fields as the page's number and the page count).

#include "platform/Errors.h"
#include "reports/WordDocument.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

#include <cmath>
#include <functional>

namespace rv {

namespace {

constexpr int kDpi = 300;
constexpr double kLineSpacing = 276.0 / 240.0;  // the document's "1.15 lines"
constexpr int kDefaultPoints = 12;

double cm(double centimetres) { return centimetres / 2.54 * kDpi; }
double fromEmu(long long emu) { return static_cast<double>(emu) / 914400.0 * kDpi; }

QFont runFont(bool bold, int points) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points > 0 ? points : kDefaultPoints);
    f.setBold(bold);
    return f;
}

}  // namespace

void WordDocument::savePdf(const QString& path) const {
    const auto notWritten = [&](const QString& why) {
        return RvError(err::PermissionDenied, QStringLiteral("Permission denied ") + QDir::toNativeSeparators(path) +
                                                  QStringLiteral(" (") + why + QLatin1Char(')'));
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw notWritten(file.errorString());
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(kDpi);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(title_);
        pdf.setCreator(QStringLiteral("Rockvisor VIREVOZA"));
        QPainter p;
        if (!p.begin(&pdf))
            throw notWritten(QStringLiteral("the PDF cannot be started"));
        // The painter draws at the writer's resolution; fonts are sized in points for it.
        const double pageHeight = cm(29.7);
        const double left = cm(2.5);
        const double width = cm(21.0 - 5.0);
        const double bottom = pageHeight - cm(2.5);
        int page = 0;   // the page being laid out, from 1
        int pages = 0;  // how many the body fills, once measured

        // Lays out a story from `top`; with `draw` false only measures. Returns
        // where it ends; calls newPage when the page is full or broken.
        auto layStory = [&](const Story& story, double top, bool draw, const std::function<double()>& newPage) {
            double y = top;
            for (const Paragraph& para : story.paragraphs) {
                QString text;
                QList<QTextLayout::FormatRange> formats;
                bool lastBold = bold_;
                int lastPoints = points_;
                auto flushText = [&] {
                    QTextLayout layout(text, runFont(lastBold, lastPoints), &pdf);
                    layout.setFormats(formats);
                    QTextOption option(para.centred ? Qt::AlignHCenter : Qt::AlignLeft);
                    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                    layout.setTextOption(option);
                    layout.beginLayout();
                    const double wrapIndent = para.wrapIndent / 1440.0 * kDpi;
                    for (bool firstLine = true;; firstLine = false) {
                        QTextLine line = layout.createLine();
                        if (!line.isValid())
                            break;
                        const double indent = firstLine ? 0.0 : wrapIndent;
                        line.setLineWidth(width - indent);
                        const double height = line.height() * kLineSpacing;
                        if (y + height > bottom && newPage)
                            y = newPage();
                        line.setPosition(QPointF(0, 0));
                        if (draw)
                            line.draw(&p, QPointF(left + indent, y + (height - line.height()) / 2));
                        y += height;
                    }
                    layout.endLayout();
                    text.clear();
                    formats.clear();
                };
                bool anything = false;
                for (const Run& r : para.runs) {
                    if (r.kind == Run::Kind::Text || r.kind == Run::Kind::PageNumber ||
                        r.kind == Run::Kind::PageCount) {
                        const QString shown = r.kind == Run::Kind::Text         ? r.text
                                              : r.kind == Run::Kind::PageNumber ? QString::number(page)
                                                                                : QString::number(pages);
                        QTextCharFormat f;
                        f.setFont(runFont(r.bold, r.points));
                        formats.append({static_cast<int>(text.size()), static_cast<int>(shown.size()), f});
                        text += shown;
                        lastBold = r.bold;
                        lastPoints = r.points;
                        anything = true;
                    } else if (r.kind == Run::Kind::PageBreak) {
                        if (!text.isEmpty())
                            flushText();
                        if (newPage)
                            y = newPage();
                        anything = false;
                    } else {
                        if (!text.isEmpty())
                            flushText();
                        const Picture& pic = pictures_[static_cast<std::size_t>(r.picture)];
                        const double w = fromEmu(pic.cx);
                        const double h = fromEmu(pic.cy);
                        if (y + h > bottom && newPage)
                            y = newPage();
                        if (draw) {
                            QImage image;
                            image.loadFromData(pic.data, "JPEG");
                            const double x = para.centred ? left + (width - w) / 2 : left;
                            p.drawImage(QRectF(x, y, w, h), image);
                        }
                        y += h;
                        anything = true;
                    }
                }
                if (!text.isEmpty() || !anything) {
                    // An empty paragraph is one empty line of its format.
                    if (text.isEmpty()) {
                        const QFontMetricsF m(runFont(lastBold, lastPoints), &pdf);
                        const double height = m.height() * kLineSpacing;
                        if (y + height > bottom && newPage)
                            y = newPage();
                        y += height;
                    } else {
                        flushText();
                    }
                }
            }
            return y;
        };

        // The header stands 1.25 cm from the top edge; the body begins below
        // it, and never above the top margin. The footer ends 1.25 cm above
        // the bottom edge.
        const double headerTop = cm(1.25);
        const double headerBottom = layStory(header_, headerTop, false, {});
        const double bodyTop = std::max(cm(2.5), headerBottom + cm(0.3));
        const double footerTop = pageHeight - cm(1.25) - layStory(footer_, 0, false, {});
        // The pages are counted first, for the footer's page count.
        std::function<double()> countPage = [&] {
            ++pages;
            return bodyTop;
        };
        layStory(body_, countPage(), false, countPage);
        std::function<double()> newPage = [&] {
            if (page > 0 && !pdf.newPage())
                throw notWritten(QStringLiteral("a page cannot be added"));
            ++page;
            layStory(header_, headerTop, true, {});
            layStory(footer_, footerTop, true, {});
            return bodyTop;
        };
        layStory(body_, newPage(), true, newPage);
        p.end();
    }
    if (!file.commit())
        throw notWritten(file.errorString());
}

}  // namespace rv
