// The sensor report: its window, the document it writes (read back from the
// .docx package, the PDF read with poppler's pdftotext), the charts it draws
// on the way, and what it does when a file is missing or cannot be written.

#include "graphs/GraphTabs.h"
#include "readings/ReadingRules.h"
#include "reports/SensorReport.h"
#include "reports/WordDocument.h"
#include "reports/frmReport.h"
#include "store/SqlStatement.h"
#include "support/WindowTest.h"
#include "ui_frmReport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace rv;
using rv::test::WindowTest;

namespace {

// The sensor number every test creates; it also names the sensor's readings table, which is why
// the SQL below quotes it as "150361001".
const QString kId = QStringLiteral("150361001");
// WordprocessingML main namespace: paragraphs() only treats p and r elements in it as paragraphs
// and runs, and reads the val and type attributes in it.
const QString W = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
// Relationships namespace of the embed attribute on a picture's blip; its value is an id that
// relationships() resolves through the part's .rels.
const QString R = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Every part of a zip package by name.
std::map<QString, QByteArray> unzip(const QString& path) {
    std::map<QString, QByteArray> parts;
    int error = 0;
    // Opened read-only through libzip; QFile::encodeName turns the path into the local 8-bit form
    // the C library takes.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // A package that cannot be opened yields an empty map, so the tests' count() checks fail by
    // part name instead of crashing.
    if (!archive)
        return parts;
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        // An entry whose header cannot be read is left out of the map.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        // Sized from the uncompressed size in the header and zero-filled; if the entry cannot be
        // opened, those zeros are what is stored under its name.
        QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
        if (zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0)) {
            zip_fread(file, bytes.data(), st.size);
            zip_fclose(file);
        }
        // Keyed by the full path inside the package, e.g. "word/_rels/document.xml.rels"; this is
        // the key the tests look up.
        parts[QString::fromUtf8(st.name)] = bytes;
    }
    zip_close(archive);
    return parts;
}

// One paragraph of a story as a reader sees it.
struct Para {
    // The w:t texts of all runs joined with nothing between them.
    QString text;
    // Set from the paragraph's jc element when its val is "center".
    bool centred = false;
    bool bold = false;   // every text run bold
    int halfPoints = 0;  // of the first text run (0: the default)
    // Counts br elements of type page inside runs; chartPage() looks for exactly one.
    int pageBreaks = 0;
    QStringList pictures;  // relationship ids of the pictures
};

// One pass over the XML: each w:p start appends a Para and later elements fill the last one
// appended. The bold flag starts true and is ANDed with the bold state of each text run, so a
// single plain run clears it. A paragraph with no text is set back to not bold when it ends, so
// empty paragraphs never count as bold.
std::vector<Para> paragraphs(const QByteArray& xml) {
    std::vector<Para> out;
    QXmlStreamReader r(xml);
    // inRun keeps b, sz, br and t to run content, so paragraph-level run properties outside any
    // run are ignored; anyText marks whether halfPoints has been taken yet.
    bool inRun = false, runBold = false, anyText = false;
    int runSize = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            if (r.namespaceUri() == W && name == QLatin1String("p")) {
                out.emplace_back();
                // Starts true so that ANDing over the text runs gives "every text run bold".
                out.back().bold = true;
                anyText = false;
            } else if (name == QLatin1String("r") && r.namespaceUri() == W) {
                inRun = true;
                // Reset at each run, so a run without b or sz counts as plain and as the default
                // size (0).
                runBold = false;
                runSize = 0;
            } else if (name == QLatin1String("jc")) {
                // Matched by local name only; if a paragraph holds more than one jc, the last one
                // seen wins.
                out.back().centred = r.attributes().value(W, QStringLiteral("val")) == QLatin1String("center");
            } else if (inRun && name == QLatin1String("b")) {
                runBold = true;
            } else if (inRun && name == QLatin1String("sz")) {
                // Word sizes are in half-points: 24 is 12 pt, 32 is 16 pt.
                runSize = r.attributes().value(W, QStringLiteral("val")).toInt();
            } else if (inRun && name == QLatin1String("br")) {
                if (r.attributes().value(W, QStringLiteral("type")) == QLatin1String("page"))
                    ++out.back().pageBreaks;
            } else if (name == QLatin1String("blip")) {
                // The picture's relationship id (an rId value), resolved later against the .rels
                // of the part it came from.
                out.back().pictures << r.attributes().value(R, QStringLiteral("embed")).toString();
            } else if (inRun && name == QLatin1String("t")) {
                Para& p = out.back();
                // readElementText consumes up to the t end element, so the loop goes on with the
                // token after it.
                p.text += r.readElementText();
                p.bold = p.bold && runBold;
                if (!anyText)
                    p.halfPoints = runSize;
                anyText = true;
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("r")) {
            // Run end is matched by local name only; after it, b, sz, br and t are ignored until
            // the next run starts.
            inRun = false;
        } else if (r.isEndElement() && r.name() == QLatin1String("p") && !anyText) {
            // No text was seen in this paragraph, so the true set at its start is undone.
            out.back().bold = false;
        }
    }
    // A malformed part fails the calling test but still returns the paragraphs read up to the
    // error.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// Relationship id → target of a .rels part.
std::map<QString, QString> relationships(const QByteArray& xml) {
    // Maps each Relationship's Id to its Target. Attributes are read with no namespace because in
    // .rels parts they carry none. A repeated Id keeps the last Target.
    std::map<QString, QString> rels;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship"))
            rels[r.attributes().value(QStringLiteral("Id")).toString()] =
                r.attributes().value(QStringLiteral("Target")).toString();
    }
    return rels;
}

// The paragraph texts in document order, so a body compares directly with a QStringList.
QStringList texts(const std::vector<Para>& ps) {
    QStringList t;
    for (const Para& p : ps)
        t << p.text;
    return t;
}

// The paragraph holding \"caption\" after a page break; -1 when there is none.
int chartPage(const std::vector<Para>& body, const QString& caption) {
    // Returns the first index whose paragraph has exactly one page break and text equal to the
    // caption. Callers assert a result above 0, since the cover comes first.
    for (std::size_t i = 0; i < body.size(); ++i)
        if (body[i].pageBreaks == 1 && body[i].text == caption)
            return static_cast<int>(i);
    return -1;
}

// The text of a PDF's pages, each ending in a form feed.
QString pdfText(const QString& pdf) {
    // pdftotext from poppler-utils, looked up on PATH.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QStringLiteral("(pdftotext is missing: install poppler-utils)");
    QProcess p;
    // "-" sends the text to standard output; pdftotext ends each page with a form feed.
    p.start(tool, {pdf, QStringLiteral("-")});
    // Waits up to 60 s, then returns whatever output was produced by then.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Writes a real JPEG of the given size and resolution. The default 3780 dots per metre is 96 dpi
// (3780 × 0.0254 ≈ 96). Returns false when saving fails, e.g. when the path is a folder.
bool writeJpeg(const QString& path, int width, int height, double dotsPerMetre = 3780) {
    QImage image(width, height, QImage::Format_RGB32);
    // One flat colour: only size, resolution and being a readable JPEG matter to the code under
    // test.
    image.fill(QColor(31, 59, 92));
    image.setDotsPerMeterX(qRound(dotsPerMetre));
    image.setDotsPerMeterY(qRound(dotsPerMetre));
    return image.save(path, "JPEG");
}

// Fixture for the report command: builds a sensor with readings, opens the window on the readings
// tab and answers the report window from a queued callback.
class Report : public WindowTest {
protected:
    // A sensor with readings on the given June days: the first \"temporal\"
    // plotted on the time graphs, the first \"spatial\" on the length graphs.
    void arrange(int readings, int temporal, int spatial) {
        // The sensor row is filled with the values the cover and bolt sections print.
        env.addSensor(kId);
        auto db = env.open();
        // These values reappear in the expected text. LengthofCable '2.5' is printed as "2.50 m".
        // Recess '0.1' becomes the head at 0.10 m. Each NodeLocation plus the recess gives an
        // anchor: 0.5 + 0.1 → "Anchor 1 0.60 m", 2.4 + 0.1 → "Anchor 5 2.50 m".
        db->exec("UPDATE Sensors SET Level = 'Level 1040', Location = 'Drift 12', InstallBy = 'J. "
                 "Ferreira', "
                 "Purpose = 'Roof monitoring', Notes = 'Mesh over collar', InstallDate = '2015-05-01', "
                 "Borehole = 'BH-7', LengthofCable = '2.5', Xarea = 'SS39', Eval = '205', Recess = '0.1', "
                 "HeadLocation = 1, "
                 "NodeLocation1 = '0.5', NodeLocation2 = '1.0', NodeLocation3 = '1.5', NodeLocation4 = "
                 "'2.0', "
                 "NodeLocation5 = '2.4'");
        // Prepared once, then reset and rebound for each reading. ChannelT is a fixed literal, so
        // 11 placeholders remain, bound with 1-based indexes.
        SqlStatement ins(*db, "INSERT INTO \"150361001\" (DateTimeKey, ReadingDate, ReadingTime, FullDate, "
                              "ChannelT, Channel1, Channel2, Channel3, Channel4, Channel5, Plottemporal, "
                              "PlotSpatial) VALUES (?, ?, ?, ?, '20.0', ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < readings; ++i) {
            // Reading i is taken on June 1 + i at 08:00, so three readings span 2015/06/01 to
            // 2015/06/03. June has 30 days, so more than 30 readings would give an invalid QDate.
            const QDateTime at(QDate(2015, 6, 1 + i), QTime(8, 0));
            ins.reset();
            ins.bind(1, readingKey(kId, at).toStdString());
            ins.bind(2, readingDateText(at.date()).toStdString());
            ins.bind(3, readingTimeText(at.time()).toStdString());
            ins.bind(4, fullDateText(at).toStdString());
            for (int c = 0; c < 5; ++c)
                ins.bind(5 + c, QString::number(12.0 + c + 0.1 * i * (c + 1), 'f', 2).toStdString());
            // Only the first "temporal" readings get Plottemporal = 1 and the first "spatial" get
            // PlotSpatial = 1; arrange(4, 4, 3) leaves the fourth reading off the length graphs.
            ins.bind(10, i < temporal ? 1 : 0);
            ins.bind(11, i < spatial ? 1 : 0);
            ins.exec();
        }
    }
    // A 400 × 100 logo in the data folder; the ASSERT makes a save failure fatal for the test.
    void withLogo() { ASSERT_TRUE(writeJpeg(logoPath(), 400, 100)); }
    QString logoPath() const { return env.dataFolder() + QStringLiteral("/qslogo.jpg"); }
    QString reportPath() const { return env.dataFolder() + QStringLiteral("/SensorReport.docx"); }
    void toReadings() {
        // Index 2 is the readings tab; the tests check that the report returns the window there.
        ui->SSTab1->setCurrentIndex(2);
        // Cleared so that the later checks see only the prompts and opened files that come from
        // the report.
        env.prompts.clear();
        env.shell.opened.clear();
    }
    // Runs the report command, answering its window with \"choose\".
    void report(const std::function<void(frmReport*)>& choose) {
        // Queued with zero delay before the click, so it fires from the event loop that runs while
        // the report window is modal. It then hands that window to choose.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmReport*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "the report window was not shown";
                // Some other modal window is up instead; closing it lets the click return, and the
                // test ends on the failure recorded above.
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            choose(dialog);
        });
        // Runs the command synchronously; the timer above answers the report window from inside
        // this call.
        window->report().imgReport_Click();
    }
    // Makes an answer that sets the two displacement boxes and both load boxes, then presses OK;
    // the cover box is left as it is.
    static std::function<void(frmReport*)> plots(bool temporal, bool spatial, bool loads = false) {
        return [=](frmReport* d) {
            d->ui()->chkTemp->setChecked(temporal);
            d->ui()->chkSpatial->setChecked(spatial);
            d->ui()->chkLoadTime->setChecked(loads);
            d->ui()->chkLoadLength->setChecked(loads);
            d->ui()->cmdOK->click();
        };
    }
    // The nine lines; the dates in the program's form whatever the regional settings.
    QStringList expectedLines(const QString& type) const {
        // The nine cover lines, each indented by three spaces, with the sensor type passed in
        // because it differs between tests.
        return {QStringLiteral("   Report Date: 2015/06/30"),   QStringLiteral("   Sensor Number: 150361001"),
                QStringLiteral("   Sensor Type: ") + type,      QStringLiteral("   Date Installed: 2015/05/01"),
                QStringLiteral("   Installed By: J. Ferreira"), QStringLiteral("   Level: Level 1040"),
                QStringLiteral("   Location: Drift 12"),        QStringLiteral("   Purpose: Roof monitoring"),
                QStringLiteral("   Notes: Mesh over collar")};
    }
};

TEST_F(Report, WithBothPlotsOffTheDocumentHoldsTheLogoHeaderTheTitleAndTheNineLines) {
    // Three readings, all plotted; both chart boxes are off, so the document holds no chart page.
    arrange(3, 3, 3);
    withLogo();
    start();
    toReadings();
    report(plots(false, false));

    // If any prompt appeared, its joined texts are printed with the failure.
    EXPECT_TRUE(env.prompts.calls().empty()) << env.prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(env.shell.opened, QStringList{reportPath()});
    EXPECT_EQ(ui->SSTab1->currentIndex(), 2);
    // No chart picture is written when the time chart is not chosen.
    EXPECT_FALSE(QFileInfo::exists(env.dataFolder() + QStringLiteral("/Temporal.jpg")));
    // No work file is left beside the finished document.
    EXPECT_FALSE(QFileInfo::exists(reportPath() + QStringLiteral(".partial")));

    const auto parts = unzip(reportPath());
    // Each part the package needs must be present exactly once.
    for (const char* name : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
                             "word/header1.xml", "word/_rels/header1.xml.rels", "word/styles.xml"})
        EXPECT_EQ(parts.count(QLatin1String(name)), 1U) << name;
    // Asserted again so that the parts.at() calls below cannot throw.
    ASSERT_EQ(parts.count(QStringLiteral("word/document.xml")), 1U);

    // The body: two empty paragraphs, the title, an empty one, the nine
    // lines, then under their bold headings the bolt and the readings.
    const auto body = paragraphs(parts.at(QStringLiteral("word/document.xml")));
    QStringList expected = {QString(), QString(), QStringLiteral("REPORT FOR SENSOR 150361001"), QString()};
    expected += expectedLines(QStringLiteral("r5SPLIT EX"));
    expected << QString() << QStringLiteral("Bolt") << QStringLiteral("   Borehole: BH-7")
             << QStringLiteral("   Length of VIREVOZA: 2.50 m") << QStringLiteral("   VIREVOZA Size: SS39")
             << QStringLiteral("   E: 205 GPa")
             << QStringLiteral("   Head Location: Option 1 and 2 - Head at Borehole Collar")
             << QStringLiteral("   Head Recess inside VIREVOZA: 0.1 m")
             << QStringLiteral("   Locations from the Welded Ring: Head 0.10 m, Anchor 1 0.60 m, Anchor 2 1.10 m, "
                               "Anchor 3 1.60 m, Anchor 4 2.10 m, Anchor 5 2.50 m")
             << QString() << QStringLiteral("Readings") << QStringLiteral("   Readings: 3")
             << QStringLiteral("   First Reading: 2015/06/01 08:00")
             << QStringLiteral("   Last Reading: 2015/06/03 08:00")
             << QStringLiteral("   Latest Plotted Reading: 2015/06/03 08:00");
    // The body holds three paragraphs beyond the list: the latest displacement, the latest load,
    // and a trailing empty one. The first two depend on computed values, so only their starts are
    // checked.
    ASSERT_EQ(body.size(), static_cast<std::size_t>(expected.size()) + 3);
    EXPECT_EQ(texts(body).mid(0, expected.size()), expected);
    EXPECT_TRUE(body[expected.size()].text.startsWith(QStringLiteral("   Latest Displacement: Anchor 1 ")));
    EXPECT_TRUE(body[expected.size() + 1].text.startsWith(QStringLiteral("   Latest Load: Segment 1 ")));
    EXPECT_TRUE(body.back().text.isEmpty());
    EXPECT_TRUE(body[2].bold);
    // 32 half-points: the title is 16 pt.
    EXPECT_EQ(body[2].halfPoints, 32);
    // From the first cover line to the one before last: only the "Bolt" and "Readings" headings
    // are bold, and every line with text is 24 half-points (12 pt).
    for (std::size_t i = 4; i + 1 < body.size(); ++i) {
        const bool heading = body[i].text == QStringLiteral("Bolt") || body[i].text == QStringLiteral("Readings");
        if (!body[i].text.isEmpty()) {
            EXPECT_EQ(body[i].bold, heading) << i;
            EXPECT_EQ(body[i].halfPoints, 24) << i;
        }
    }

    // A line too long for the page goes on under its label.
    EXPECT_TRUE(parts.at(QStringLiteral("word/document.xml")).contains("<w:ind w:left=\"200\" w:hanging=\"200\"/>"));

    // Every page ends with the sensor and the page's number among the pages.
    EXPECT_TRUE(parts.at(QStringLiteral("word/document.xml"))
                    .contains("<w:footerReference w:type=\"default\" r:id=\"rId3\"/>"));
    // The body's footer reference rId3 must resolve to footer1.xml through the body's
    // relationships.
    EXPECT_EQ(relationships(parts.at(QStringLiteral("word/_rels/document.xml.rels")))[QStringLiteral("rId3")],
              QStringLiteral("footer1.xml"));
    ASSERT_EQ(parts.count(QStringLiteral("word/footer1.xml")), 1U);
    const QByteArray footerXml = parts.at(QStringLiteral("word/footer1.xml"));
    // The page number and page count are Word fields; the text read back is their stored result,
    // "1 of 1" for this one-page document.
    EXPECT_TRUE(footerXml.contains("<w:fldSimple w:instr=\" PAGE \">"));
    EXPECT_TRUE(footerXml.contains("<w:fldSimple w:instr=\" NUMPAGES \">"));
    const auto footer = paragraphs(footerXml);
    ASSERT_EQ(footer.size(), 1U);
    EXPECT_TRUE(footer[0].centred);
    EXPECT_EQ(footer[0].text, QStringLiteral("Report for sensor 150361001 — Page 1 of 1"));
    // The footer part must be registered in the content types, or Word would not load it.
    EXPECT_TRUE(parts.at(QStringLiteral("[Content_Types].xml")).contains("/word/footer1.xml"));
    // With no charts, no body paragraph breaks a page or holds a picture.
    for (const Para& p : body) {
        EXPECT_EQ(p.pageBreaks, 0);
        EXPECT_TRUE(p.pictures.isEmpty());
    }

    // The primary header: one centred paragraph holding the logo picture.
    const QByteArray document = parts.at(QStringLiteral("word/document.xml"));
    EXPECT_TRUE(document.contains("<w:headerReference w:type=\"default\" r:id=\"rId2\"/>"));
    EXPECT_EQ(relationships(parts.at(QStringLiteral("word/_rels/document.xml.rels")))[QStringLiteral("rId2")],
              QStringLiteral("header1.xml"));
    const auto header = paragraphs(parts.at(QStringLiteral("word/header1.xml")));
    ASSERT_EQ(header.size(), 1U);
    EXPECT_TRUE(header[0].centred);
    ASSERT_EQ(header[0].pictures.size(), 1);
    // The blip's id is resolved in the header's own relationships; the target is relative to
    // word/.
    const QString target =
        relationships(parts.at(QStringLiteral("word/_rels/header1.xml.rels")))[header[0].pictures[0]];
    ASSERT_EQ(parts.count(QStringLiteral("word/") + target), 1U) << target.toStdString();
    QFile logo(logoPath());
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    // The logo is embedded byte for byte as the file on disk, not re-encoded.
    EXPECT_EQ(parts.at(QStringLiteral("word/") + target), logo.readAll());
    EXPECT_TRUE(parts.at(QStringLiteral("[Content_Types].xml"))
                    .contains("<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"));
}

// An empty Model, stored as nothing or as an empty text.
class EmptyModel : public Report, public ::testing::WithParamInterface<const char*> {};

TEST_P(EmptyModel, EndsTheTypeLineWithTheFamilyAndOneBlank) {
    arrange(0, 0, 0);
    // GetParam is pasted into the SQL as is, so the Model column ends up SQL NULL or an empty
    // text.
    env.open()->exec(std::string("UPDATE Sensors SET Model = ") + GetParam());
    withLogo();
    start();
    toReadings();
    report(plots(false, false));
    const auto body = paragraphs(unzip(reportPath())[QStringLiteral("word/document.xml")]);
    // Paragraph 6 is the type line: two empty paragraphs, the title, an empty one, the report date
    // and the sensor number come before it.
    ASSERT_GT(body.size(), 6U);
    // With no model, the family is followed by a single space and nothing else.
    EXPECT_EQ(body[6].text, QStringLiteral("   Sensor Type: r5SPLIT "));
}

INSTANTIATE_TEST_SUITE_P(Report, EmptyModel, ::testing::Values("NULL", "''"));

TEST_F(Report, BothChartsAreDrawnAndPlacedEachOnAPageOfItsOwn) {
    // Four readings on the time graphs and three on the length graphs, so both charts can be
    // drawn.
    arrange(4, 4, 3);
    withLogo();
    start();
    toReadings();
    // The charts are drawn off screen: the window stays on the readings and
    // the charts of the graph tabs are left as they were (never drawn here).
    const QSignalSpy tabChanges(ui->SSTab1, &QTabWidget::currentChanged);
    report(plots(true, true));

    EXPECT_TRUE(env.prompts.calls().empty()) << env.prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tabChanges.count(), 0);
    EXPECT_EQ(ui->SSTab1->currentIndex(), 2);
    // The tab charts hold no data points, so the report's pictures came from plots of its own.
    for (QCustomPlot* chart : {ui->ChartT, ui->ChartS})
        for (int i = 0; i < chart->plottableCount(); ++i)
            EXPECT_EQ(chart->plottable(i)->interface1D()->dataCount(), 0);
    EXPECT_EQ(env.shell.opened, QStringList{reportPath()});  // the pictures are not opened
    const QString temporal = env.dataFolder() + QStringLiteral("/Temporal.jpg");
    const QString spatial = env.dataFolder() + QStringLiteral("/Spatial.jpg");
    ASSERT_TRUE(QFileInfo::exists(temporal));
    ASSERT_TRUE(QFileInfo::exists(spatial));
    // The tabs ran their passes: the zero readings are stored.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\" WHERE zero1 IS NOT NULL")), 4);

    auto parts = unzip(reportPath());
    const auto body = paragraphs(parts[QStringLiteral("word/document.xml")]);
    // After the cover: page break and caption, the picture with the notes line, for each chart.
    const int time = chartPage(body, QStringLiteral("Disp v Time"));
    // Above 0 because the cover paragraphs come first.
    ASSERT_GT(time, 0);
    EXPECT_EQ(chartPage(body, QStringLiteral("Disp v Length")), time + 2);
    // Caption, picture, caption, picture and a trailing empty paragraph: time + 5 paragraphs in
    // all.
    ASSERT_EQ(body.size(), static_cast<std::size_t>(time) + 5);
    for (const int page : {time, time + 2}) {
        EXPECT_EQ(body[static_cast<std::size_t>(page) + 1].pictures.size(), 1);
        EXPECT_EQ(body[static_cast<std::size_t>(page) + 1].text, QStringLiteral("   Notes:"));
    }
    // No page break comes before the first chart caption, so the cover stays on one page.
    for (int i = 0; i < time; ++i)
        EXPECT_EQ(body[static_cast<std::size_t>(i)].pageBreaks, 0) << i;
    EXPECT_TRUE(body.back().text.isEmpty());

    const auto rels = relationships(parts[QStringLiteral("word/_rels/document.xml.rels")]);
    // Each chart picture paragraph paired with the file it should embed.
    const std::pair<int, QString> charts[] = {{time + 1, temporal}, {time + 3, spatial}};
    for (const auto& [index, file] : charts) {
        const QString target = rels.at(body[static_cast<std::size_t>(index)].pictures[0]);
        QFile picture(file);
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
        EXPECT_EQ(parts[QStringLiteral("word/") + target], picture.readAll()) << target.toStdString();
    }
    // The charts were drawn for this sensor.
    EXPECT_FALSE(ui->ChartT->isHidden());
    EXPECT_FALSE(ui->ChartS->isHidden());
}

TEST_F(Report, ThePdfChoiceWritesTheSameContentAsAPdfAndOpensIt) {
    arrange(4, 4, 3);
    withLogo();
    start();
    toReadings();
    report([](frmReport* d) {
        EXPECT_TRUE(d->ui()->optWord->isChecked());  // the word-processor document unless chosen
        // Clicked with the mouse so that the radio button's own toggling clears the word choice.
        QTest::mouseClick(d->ui()->optPdf, Qt::LeftButton);
        QTest::mouseClick(d->ui()->cmdOK, Qt::LeftButton);
    });
    EXPECT_TRUE(env.prompts.calls().empty()) << env.prompts.texts().join(QLatin1Char('|')).toStdString();
    const QString pdf = env.dataFolder() + QStringLiteral("/SensorReport.pdf");
    EXPECT_EQ(env.shell.opened, QStringList{pdf});
    // Only the PDF is written; no .docx is left.
    EXPECT_FALSE(QFileInfo::exists(reportPath()));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // The cover page and a page for each chart, with the pictures the document would hold.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 3);
    // At least three images, because the logo may be stored once or once per page.
    EXPECT_GE(bytes.count("/Subtype /Image"), 3);  // the logo and two charts
    EXPECT_TRUE(QFileInfo::exists(env.dataFolder() + QStringLiteral("/Temporal.jpg")));
    // Each page's footer numbers it among the three.
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << pdfText(pdf).toStdString();
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(pages[n - 1].contains(QStringLiteral("Report for sensor 150361001 — Page %1 of 3").arg(n)))
            << pages[n - 1].toStdString();
    // The cover's long anchor line is on the first page of the PDF too.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Locations from the Welded Ring: Head 0.10 m")));

    // The choice is kept for the next report of the run.
    report([](frmReport* d) {
        EXPECT_TRUE(d->ui()->optPdf->isChecked());
        d->ui()->cmdCancel->click();
    });
}

TEST_F(Report, AChartThatCannotBeDrawnIsNotReplacedByAnotherSensorsChartAndItsPageSaysWhy) {
    // One reading plotted on the time graphs, three on the length graphs, and
    // no bolt size for the loads.
    arrange(3, 1, 3);
    // An empty bolt size stops both load charts.
    env.open()->exec("UPDATE Sensors SET Xarea = ''");
    withLogo();
    start();
    toReadings();
    report(plots(true, true, true));

    // One prompt for the time chart, which has a single plotted reading, then one for each load
    // chart. The length chart has three readings and raises none.
    EXPECT_EQ(env.prompts.texts(),
              (QStringList{tooFewReadingsMessage(true),
                           QStringLiteral("Please select the VIREVOZA size from the dropdrop list on the "
                                          "1.Identification Tab to continue"),
                           QStringLiteral("Please select the VIREVOZA size from the dropdrop list on the "
                                          "1.Identification Tab to continue")}));
    EXPECT_EQ(ui->SSTab1->currentIndex(), 2);
    // No picture is written for a chart that was not drawn; Spatial.jpg is still drawn and is not
    // in this list.
    for (const char* picture : {"Temporal.jpg", "LoadTime.jpg", "LoadLength.jpg"})
        EXPECT_FALSE(QFileInfo::exists(env.dataFolder() + QLatin1Char('/') + QLatin1String(picture))) << picture;
    const auto body = paragraphs(unzip(reportPath())[QStringLiteral("word/document.xml")]);
    const QString sizeMissing =
        QStringLiteral("(No chart: no VIREVOZA size is selected on the 1. Identification tab.)");
    const std::pair<const char*, QString> notDrawn[] = {
        {"Disp v Time", QStringLiteral("(No chart: fewer than 2 readings are marked Plot Temporal.)")},
        {"Load v Time", sizeMissing},
        {"Load v Length", sizeMissing},
    };
    // Each chart that was not drawn still gets its page: the caption after a break, a paragraph
    // giving the reason without a picture, then the notes line, also without a picture.
    for (const auto& [caption, why] : notDrawn) {
        const int page = chartPage(body, QLatin1String(caption));
        ASSERT_GT(page, 0) << caption;
        const auto at = static_cast<std::size_t>(page);
        ASSERT_GT(body.size(), at + 2);
        EXPECT_EQ(body[at + 1].text, why) << caption;
        EXPECT_TRUE(body[at + 1].pictures.isEmpty()) << caption;
        EXPECT_EQ(body[at + 2].text, QStringLiteral("   Notes:")) << caption;
        EXPECT_TRUE(body[at + 2].pictures.isEmpty()) << caption;
    }
    const int length = chartPage(body, QStringLiteral("Disp v Length"));
    ASSERT_GT(length, 0);
    EXPECT_EQ(body[static_cast<std::size_t>(length) + 1].pictures.size(), 1);
    // The cover says the same of its latest values.
    const QStringList lines = texts(body);
    // With a single temporal reading the latest values are not computed, and the cover gives the
    // same reason as the chart page.
    const QString tooFew = QStringLiteral("not computed: fewer than 2 readings are marked Plot Temporal");
    EXPECT_TRUE(lines.contains(QStringLiteral("   Latest Displacement: ") + tooFew));
    EXPECT_TRUE(lines.contains(QStringLiteral("   Latest Load: ") + tooFew));
}

TEST_F(Report, TheCoverShowsTheLatestMovementAndLoadAsTheLoadGraphComputesThem) {
    // Five readings, four of them temporal, so the latest plotted reading is not the last reading.
    arrange(5, 4, 3);
    withLogo();
    start();
    toReadings();
    report(plots(true, true, true));
    EXPECT_TRUE(env.prompts.calls().empty()) << env.prompts.texts().join(QLatin1Char('|')).toStdString();

    const auto parts = unzip(reportPath());
    const auto body = paragraphs(parts.at(QStringLiteral("word/document.xml")));
    // The four charts in order, each with its picture.
    const auto rels = relationships(parts.at(QStringLiteral("word/_rels/document.xml.rels")));
    // While previous is 0, the first chart is compared with itself; each later chart must come two
    // paragraphs after the one before.
    int previous = 0;
    const std::pair<const char*, const char*> charts[] = {{"Disp v Time", "Temporal.jpg"},
                                                          {"Disp v Length", "Spatial.jpg"},
                                                          {"Load v Time", "LoadTime.jpg"},
                                                          {"Load v Length", "LoadLength.jpg"}};
    for (const auto& [caption, file] : charts) {
        const int page = chartPage(body, QLatin1String(caption));
        ASSERT_EQ(page, previous > 0 ? previous + 2 : page) << caption;
        ASSERT_GT(page, 0) << caption;
        previous = page;
        const Para& picture = body[static_cast<std::size_t>(page) + 1];
        ASSERT_EQ(picture.pictures.size(), 1) << caption;
        QFile written(env.dataFolder() + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << file;
        EXPECT_EQ(parts.at(QStringLiteral("word/") + rels.at(picture.pictures[0])), written.readAll()) << file;
    }

    // The latest reading marked Plot Temporal is the fourth (the fifth is
    // not plotted); its values as the Load v Time pass stored them.
    auto db = env.open();
    // The newest reading with Plottemporal = 1, by FullDate; its stored columns are what the cover
    // must print.
    SqlStatement st(*db, "SELECT Disp1, Disp2, Disp3, Disp4, Disp5, zero5, Load1, Load2, Load3, Load4, Load5 "
                         "FROM \"150361001\" WHERE Plottemporal = 1 ORDER BY FullDate DESC LIMIT 1");
    ASSERT_TRUE(st.step());
    QStringList disp, loads;
    for (int k = 0; k < 5; ++k)
        disp << QStringLiteral("Anchor %1 ").arg(k + 1) + QLocale().toString(st.number(k), 'f', 2) +
                    QStringLiteral(" mm");
    // The zero5 column is printed as the welded ring's movement, after the five anchors.
    disp << QStringLiteral("Welded Ring ") + QLocale().toString(st.number(5), 'f', 2) + QStringLiteral(" mm");
    for (int k = 0; k < 5; ++k)
        loads << QStringLiteral("Segment %1 ").arg(k + 1) + QLocale().toString(st.number(6 + k), 'f', 2) +
                     QStringLiteral(" kN");
    const QStringList lines = texts(body);
    EXPECT_TRUE(lines.contains(QStringLiteral("   Readings: 5"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("   Last Reading: 2015/06/05 08:00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("   Latest Plotted Reading: 2015/06/04 08:00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("   Latest Displacement: ") + disp.join(QStringLiteral(", "))))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("   Latest Load: ") + loads.join(QStringLiteral(", "))))
        << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Report, CancelOrClosingTheWindowWritesNothing) {
    arrange(3, 3, 3);
    withLogo();
    start();
    toReadings();
    // A report made first, so that the window's last answer was OK.
    report(plots(false, false));
    // Removed so that the existence checks below show whether the cancelled runs wrote anything.
    ASSERT_TRUE(QFile::remove(reportPath()));

    const std::pair<const char*, std::function<void(frmReport*)>> ways[] = {
        {"Cancel", [](frmReport* d) { d->ui()->cmdCancel->click(); }},
        {"closed", [](frmReport* d) { d->close(); }},
    };
    for (const auto& [how, leave] : ways) {
        // The way of leaving is named in any failure message.
        SCOPED_TRACE(how);
        env.shell.opened.clear();
        report([&](frmReport* d) {
            // The time chart is ticked before leaving, to show that no chart picture is drawn even
            // so.
            d->ui()->chkTemp->setChecked(true);
            leave(d);
        });
        EXPECT_FALSE(env.state->ReportOK);
        EXPECT_FALSE(QFileInfo::exists(reportPath()));
        EXPECT_FALSE(QFileInfo::exists(env.dataFolder() + QStringLiteral("/Temporal.jpg")));
        EXPECT_TRUE(env.shell.opened.isEmpty());
        EXPECT_EQ(ui->SSTab1->currentIndex(), 2);
        EXPECT_TRUE(env.prompts.calls().empty());
    }
}

TEST_F(Report, TheWindowIsKeptAndItsBoxesKeepTheirState) {
    arrange(3, 3, 3);
    withLogo();
    start();
    toReadings();
    report([](frmReport* d) {
        // The window's defaults the first time it opens: cover and both displacement charts on,
        // load charts off.
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Rockvisor Reporting"));
        EXPECT_TRUE(d->ui()->chkCover->isChecked());
        EXPECT_TRUE(d->ui()->chkTemp->isChecked());
        EXPECT_TRUE(d->ui()->chkSpatial->isChecked());
        EXPECT_FALSE(d->ui()->chkLoadTime->isChecked());
        EXPECT_FALSE(d->ui()->chkLoadLength->isChecked());
        d->ui()->chkLoadTime->setChecked(true);
        d->ui()->chkCover->setChecked(false);
        d->ui()->chkTemp->setChecked(false);
        d->ui()->chkSpatial->setChecked(false);
        d->ui()->cmdOK->click();
    });
    // OK copies the boxes into the shared state flags.
    EXPECT_TRUE(env.state->ReportOK);
    EXPECT_FALSE(env.state->ReportCover);
    EXPECT_FALSE(env.state->ReportTemporal);
    EXPECT_TRUE(env.state->ReportLoadTime);
    // Load v Length was left unticked, so its flag stays false.
    EXPECT_FALSE(env.state->ReportLoadLength);
    const frmReport* first = window->report().dialog();
    report([&](frmReport* d) {
        // The same window object is shown again, with its boxes as they were left.
        EXPECT_EQ(d, first);
        EXPECT_FALSE(d->ui()->chkCover->isChecked());
        EXPECT_FALSE(d->ui()->chkTemp->isChecked());
        EXPECT_FALSE(d->ui()->chkSpatial->isChecked());
        EXPECT_TRUE(d->ui()->chkLoadTime->isChecked());
        d->ui()->cmdCancel->click();
    });
}

TEST_F(Report, AMissingLogoOrAnUnwritableDocumentIsNamedAndNothingIsOpened) {
    arrange(3, 3, 3);
    start();
    toReadings();

    // No logo in the data folder.
    report(plots(false, false));
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    // The message names the logo path with native separators.
    EXPECT_TRUE(env.prompts.calls()[0].text.contains(QDir::toNativeSeparators(logoPath())));
    EXPECT_EQ(env.prompts.calls()[0].icon, Icon::Exclamation);
    // The log line carries error 53, the path and the command's name.
    EXPECT_TRUE(env.readLog().contains(QStringLiteral("Err #53: File not found ") + logoPath() +
                                       QStringLiteral(" imgReport_Click")));
    EXPECT_FALSE(QFileInfo::exists(reportPath()));
    EXPECT_TRUE(env.shell.opened.isEmpty());

    // A logo that is not a JPEG picture is refused the same way.
    {
        // A text file at the logo's path: the file exists but is not a JPEG.
        QFile text(logoPath());
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }
    env.prompts.clear();
    report(plots(false, false));
    EXPECT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_FALSE(QFileInfo::exists(reportPath()));

    // The document's name is taken by a folder: it cannot be written.
    withLogo();
    // A folder takes the document's path, so the document cannot be created.
    ASSERT_TRUE(QDir().mkpath(reportPath()));
    env.prompts.clear();
    report(plots(false, false));
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.contains(QDir::toNativeSeparators(reportPath())));
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" imgReport_Click")));
    EXPECT_TRUE(env.shell.opened.isEmpty());
    // A failed write leaves no work file behind.
    EXPECT_FALSE(QFileInfo::exists(reportPath() + QStringLiteral(".partial")));
    EXPECT_EQ(ui->SSTab1->currentIndex(), 2);
}

TEST_F(Report, AReadingThatCannotBeStoredIsToldOnceAndNoReportIsWritten) {
    arrange(3, 3, 3);
    withLogo();
    start();
    toReadings();
    // "1.2.3" cannot be read as a number for channel 2.
    ui->txtChannel_2->setText(QStringLiteral("1.2.3"));
    // The report window never opens while the reading cannot be stored.
    EXPECT_FALSE(opensWindow(ui->imgReport));
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(
        env.prompts.calls()[0].text.startsWith(QStringLiteral("The value \"1.2.3\" of channel 2 is not a number.")));
    EXPECT_FALSE(QFileInfo::exists(reportPath()));
    EXPECT_EQ(ui->SSTab1->currentIndex(), 2);
    // The bad text is left in the box so the user can correct it.
    EXPECT_EQ(ui->txtChannel_2->text(), QStringLiteral("1.2.3"));

    // Corrected, the reading is stored before the charts are drawn from it.
    ui->txtChannel_2->setText(QStringLiteral("13.5"));
    report(plots(true, false));
    // The corrected value is stored with two decimals: "13.5" is saved as '13.50'.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"150361001\" WHERE Channel2 = '13.50'")), 1);
    EXPECT_TRUE(QFileInfo::exists(reportPath()));
}

TEST_F(Report, ACancelledReportWritesNoDocument) {
    arrange(3, 3, 3);
    withLogo();
    start();
    toReadings();
    env.progress.cancelAt(1);  // while the charts are drawn
    report(plots(true, true));
    // A single progress run is begun, under the sensor's name.
    EXPECT_EQ(env.progress.begun, QStringList{QStringLiteral("Writing the report of sensor 150361001 …")});
    EXPECT_FALSE(QFileInfo::exists(reportPath()));
    EXPECT_TRUE(env.shell.opened.isEmpty());
    EXPECT_EQ(ui->SSTab1->currentIndex(), 2);
}

TEST_F(Report, WithoutAProgramToOpenItTheUserIsToldWhereTheDocumentIs) {
    arrange(3, 3, 3);
    withLogo();
    start();
    toReadings();
    // The shell reports that no program is associated with the file.
    env.shell.noProgram = true;
    report(plots(false, false));
    // Opening is still attempted; the failure then leads to the prompt.
    EXPECT_EQ(env.shell.opened, QStringList{reportPath()});
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    // The message uses CRLF line ends and the path with native separators.
    EXPECT_EQ(env.prompts.calls()[0].text, QStringLiteral("No program could be found to open\r\n") +
                                               QDir::toNativeSeparators(reportPath()) +
                                               QStringLiteral("\r\nThe file is there: open it from that folder with a "
                                                              "program of your choice."));
}

TEST_F(Report, AChartPictureThatCannotBeWrittenStopsTheReport) {
    arrange(3, 3, 3);
    withLogo();
    start();
    toReadings();
    const QString temporal = env.dataFolder() + QStringLiteral("/Temporal.jpg");
    // A folder at the time chart's path makes that picture impossible to save.
    ASSERT_TRUE(QDir().mkpath(temporal));
    report(plots(true, true));
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.contains(QDir::toNativeSeparators(temporal)));
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" imgReport_Click")));
    EXPECT_FALSE(QFileInfo::exists(reportPath()));
    EXPECT_TRUE(env.shell.opened.isEmpty());
    EXPECT_EQ(ui->SSTab1->currentIndex(), 2);
}

TEST(WordDocument, PicturesKeepTheirNaturalSizeUnlessTheyAreWiderThanThePage) {
    // The temporary folder and the pictures in it are removed when it goes out of scope.
    QTemporaryDir dir;
    struct Case {
        int width, height;
        double dotsPerMetre;
        long long cx, cy;  // EMU
    };
    // An EMU is 1/914400 inch, or 1/360000 cm. 1200 px at 15000 dots per metre is 0.08 m, or
    // 2880000 EMU, and 300 px gives 720000. A 4000 × 1000 picture is wider than the text, so it is
    // scaled to kTextWidthEmu and keeps its 4:1 ratio.
    const Case cases[] = {
        {1200, 300, 15000, 2880000, 720000},                                               // 8 cm × 2 cm as stored
        {96, 48, 3780, 914400, 457200},                                                    // 1 × 0.5 inch at 96 dpi
        {4000, 1000, 3780, WordDocument::kTextWidthEmu, WordDocument::kTextWidthEmu / 4},  // made to fit
    };
    for (const Case& c : cases) {
        // Named by width so that each case writes its own file.
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(c.width));
        ASSERT_TRUE(writeJpeg(path, c.width, c.height, c.dotsPerMetre));
        WordDocument doc;
        doc.insertPicture(path);
        // The parts are name and bytes pairs; the body is looked up by name.
        const auto parts = doc.parts();
        const auto it = std::find_if(parts.begin(), parts.end(),
                                     [](const auto& p) { return p.first == QStringLiteral("word/document.xml"); });
        ASSERT_NE(it, parts.end());
        QXmlStreamReader r(it->second);
        long long cx = -1, cy = -1;
        // The attributes of the last extent element read are kept; each document here holds one
        // picture.
        while (!r.atEnd()) {
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("extent")) {
                cx = r.attributes().value(QStringLiteral("cx")).toLongLong();
                cy = r.attributes().value(QStringLiteral("cy")).toLongLong();
            }
        }
        // A tolerance of 400 EMU covers rounding: 96 px at 3780 dots per metre is 0.025397 m,
        // about 914286 EMU against 914400.
        EXPECT_NEAR(static_cast<double>(cx), static_cast<double>(c.cx), 400) << c.width;
        EXPECT_NEAR(static_cast<double>(cy), static_cast<double>(c.cy), 400) << c.width;
    }
    WordDocument doc;
    // A picture file that does not exist makes insertPicture throw rather than add an empty
    // picture.
    EXPECT_THROW(doc.insertPicture(dir.filePath(QStringLiteral("missing.jpg"))), std::exception);
}

}  // namespace
