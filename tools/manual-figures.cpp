// Draws the screenshots of the user manual, docs/figures/*.png, from the
// program itself. It is not run by the build: run it by hand after a change to
// a window the manual shows, and commit the pictures it writes:
//
//   build-dev/tools/manual-figures docs/figures
//
// It starts the main window on a new data folder with the demonstration
// database, off screen and at twice the usual pixel density, selects the
// demonstration sensor with half a year of readings, and takes from each tab
// and window the part the manual talks about, at most 640 logical pixels
// wide. Placed in the manual at one logical pixel per 1/96 inch, the text of
// a picture is about as large as the text of the manual. Each PNG records its
// density as its resolution, 192 dpi (two pixels per logical pixel), which
// tools/manual-pdf reads to place it at its logical size.

#include "app/AppState.h"
#include "app/frmRockvisor.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "sensors/SensorNavigation.h"
#include "store/Delivery.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <qcustomplot.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kMaxWidth = 640;                        // logical pixels
constexpr double kPixelRatio = 2.0;                   // pixels per logical pixel
constexpr int kScrollAreaHeight = 70;                 // logical pixels
const QString kSensor = QStringLiteral("260361001");  // installed first: the most readings

// Says yes to every question and chooses the logger file in the open dialog.
class FigurePrompts final : public rv::Prompts {
public:
    QString file;
    rv::Answer MsgBox(const QString&, rv::Buttons, rv::Icon, const QString&, std::optional<rv::Answer>) override {
        return rv::Answer::Yes;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override { return file; }
};

// Opens nothing: the pictures need no other program.
class NoShell final : public rv::Shell {
public:
    bool open(const QString&) override { return true; }
};

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

bool save(const QPixmap& picture, const QString& folder, const QString& name) {
    QImage image = picture.toImage();
    // The resolution says how many pixels make one logical pixel (96 dpi: one).
    const int dotsPerMeter = qRound(picture.devicePixelRatio() * 96.0 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path, "PNG")) {
        err() << "manual-figures: " << path << " cannot be written\n";
        return false;
    }
    err() << "wrote " << path << " (" << qRound(picture.width() / picture.devicePixelRatio()) << " x "
          << qRound(picture.height() / picture.devicePixelRatio()) << " logical pixels)\n";
    return true;
}

// The group boxes of a tab, each only as tall as its contents need (not
// stretched to the height of the window), taken column by column (boxes one
// above the other form a column, stacked without the space between them) and
// the columns set in rows no wider than the manual allows. Boxes whose title
// is in `leaveOut` are not shown.
QPixmap groupsOf(QWidget* page, const QStringList& leaveOut = {}) {
    std::vector<QGroupBox*> found;
    for (QGroupBox* box : page->findChildren<QGroupBox*>()) {
        bool nested = false;
        for (QWidget* up = box->parentWidget(); up && up != page; up = up->parentWidget())
            nested = nested || qobject_cast<QGroupBox*>(up);
        if (!nested && box->isVisible() && !leaveOut.contains(box->title()))
            found.push_back(box);
    }
    // Lists and text boxes show a few lines: enough to see what they are.
    std::vector<QAbstractScrollArea*> areas;
    for (QGroupBox* box : found) {
        for (QAbstractScrollArea* area : box->findChildren<QAbstractScrollArea*>()) {
            area->setFixedHeight(kScrollAreaHeight);
            areas.push_back(area);
        }
    }
    QApplication::processEvents();
    for (QGroupBox* box : found)
        box->setMaximumHeight(box->minimumSizeHint().height());
    QApplication::processEvents();
    constexpr int margin = 6;
    std::vector<QRect> boxes;
    for (QGroupBox* box : found)
        boxes.push_back(QRect(box->mapTo(page, QPoint(0, 0)), box->size()).adjusted(-margin, -margin, margin, margin) &
                        page->rect());
    std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) {
        return a.left() != b.left() ? a.left() < b.left() : a.top() < b.top();
    });
    struct Column {
        std::vector<QRect> boxes;
        QRect span;
        QSize size;
    };
    std::vector<Column> columns;
    for (const QRect& box : boxes) {
        if (columns.empty() || box.left() >= columns.back().span.right())
            columns.push_back({});
        Column& c = columns.back();
        c.boxes.push_back(box);
        c.span = c.span.isNull() ? box : c.span.united(box);
        c.size = QSize(std::max(c.size.width(), box.width()), c.size.height() + box.height());
    }
    std::vector<std::vector<const Column*>> rows;
    int rowWidth = 0;
    for (const Column& c : columns) {
        if (rows.empty() || rowWidth + c.size.width() > kMaxWidth) {
            rows.emplace_back();
            rowWidth = 0;
        }
        rows.back().push_back(&c);
        rowWidth += c.size.width();
    }
    QSize size(0, 0);
    for (const auto& row : rows) {
        int width = 0;
        int height = 0;
        for (const Column* c : row) {
            width += c->size.width();
            height = std::max(height, c->size.height());
        }
        size = QSize(std::max(size.width(), width), size.height() + height);
    }
    QPixmap out(size * kPixelRatio);
    out.setDevicePixelRatio(kPixelRatio);
    out.fill(page->palette().color(QPalette::Window));
    QPainter painter(&out);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        int height = 0;
        for (const Column* c : row) {
            int top = y;
            for (const QRect& box : c->boxes) {
                painter.drawPixmap(QPoint(x, top), page->grab(box));
                top += box.height();
            }
            x += c->size.width();
            height = std::max(height, c->size.height());
        }
        y += height;
    }
    for (QGroupBox* box : found)
        box->setMaximumHeight(QWIDGETSIZE_MAX);
    for (QAbstractScrollArea* area : areas) {
        area->setMinimumHeight(0);
        area->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    return out;
}

// Sizes a window so that its grid shows its columns whole and at most
// `rows` rows, no wider than the manual allows.
void fitTable(QDialog* dialog, QTableView* grid, int rows = 1000) {
    if (!grid) {
        err() << "manual-figures: " << dialog->objectName() << " has no grid\n";
        return;
    }
    QApplication::processEvents();
    const int shown = std::min(rows, grid->model()->rowCount());
    int height = grid->horizontalHeader()->height() + 2 * grid->frameWidth();
    for (int row = 0; row < shown; ++row)
        height += grid->rowHeight(row);
    const int width = grid->verticalHeader()->width() + grid->horizontalHeader()->length() + 2 * grid->frameWidth() +
                      (shown < grid->model()->rowCount() ? grid->verticalScrollBar()->sizeHint().width() : 0);
    const QSize extra = dialog->size() - grid->size();
    dialog->resize(std::min(kMaxWidth, width + extra.width()), height + extra.height());
    QApplication::processEvents();
}

// Runs `take` on the modal window that `button` opens, then closes it.
void onModal(QAbstractButton* button, const std::function<void(QDialog*)>& take) {
    QTimer::singleShot(0, [take] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            err() << "manual-figures: no window opened\n";
            return;
        }
        QApplication::processEvents();
        take(dialog);
        dialog->reject();
    });
    button->click();
    QApplication::processEvents();
}

// A logger file for the sensor: four days at 8-hour intervals, one line the
// logger could not time.
QString writeLoggerFile(const QString& folder) {
    const QString path = QDir(folder).filePath(kSensor + QStringLiteral(".txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    QTextStream out(&file);
    const QDateTime start(QDate(2026, 12, 1), QTime(0, 0));
    for (int i = 0; i < 12; ++i) {
        const QString when = i == 5 ? QStringLiteral("2000/01/01 00:00:80")
                                    : start.addSecs(i * 8 * 3600).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        const double t = 16.9 + 0.2 * (i % 3);
        out << when << ",SLUG07,61,001," << QString::number(t, 'f', 2);
        for (int c = 0; c < 5; ++c)
            out << ',' << QString::number(12.432 + 4.0 * c - 0.001 * c + 0.002 * i, 'f', 3);
        out << ",0.000\n";
    }
    return path;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kPixelRatio));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rockvisor VIREVOZA"));
    QApplication::setOrganizationName(QStringLiteral("Quellstone"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        err() << "usage: manual-figures FOLDER   (usually docs/figures)\n";
        return 2;
    }
    const QString target = args[1];
    if (!QDir().mkpath(target)) {
        err() << "manual-figures: " << target << " cannot be made\n";
        return 1;
    }

    QTemporaryDir data;
    if (!data.isValid())
        return 1;
    const rv::DeliveryResult delivered = rv::deliverDatabase(data.path(), true);
    if (!delivered.ok) {
        err() << "manual-figures: " << delivered.message << '\n';
        return 1;
    }
    FigurePrompts prompts;
    prompts.file = writeLoggerFile(data.path());
    rv::SystemClock clock;
    NoShell shell;
    rv::AppState state(prompts, clock, shell);
    rv::frmRockvisor window(state);
    rv::DataFolders folders;
    folders.appDataFolder = data.path();
    folders.companyFolder = QFileInfo(data.path()).absolutePath();
    if (!window.Form_Load(folders)) {
        err() << "manual-figures: the window did not start on " << data.path() << '\n';
        return 1;
    }
    // As small as the tabs allow, so that the boxes hold no empty space.
    window.resize(1000, 100);
    window.show();
    QApplication::processEvents();

    auto* combo = window.findChild<QComboBox*>(QStringLiteral("cboSensors"));
    combo->setEditText(kSensor);
    window.navigation().cboSensors_Click();
    QApplication::processEvents();

    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    // A tab's page, or what its scroll area holds (laid out whole, however
    // little of it the small window shows).
    const auto open = [&](int index) {
        tabs->setCurrentIndex(index);
        QApplication::processEvents();
        QWidget* page = tabs->widget(index);
        if (auto* scroll = page->findChild<QScrollArea*>(); scroll && scroll->widget())
            return scroll->widget();
        return page;
    };
    bool ok = true;
    ok = save(groupsOf(open(0)), target, QStringLiteral("identification.png")) && ok;
    ok = save(groupsOf(open(1)), target, QStringLiteral("installation.png")) && ok;
    // The site's trigger levels belong to another chapter of the manual.
    ok =
        save(groupsOf(open(7), {QStringLiteral("Site Trigger Levels")}), target, QStringLiteral("utilities.png")) && ok;

    // The charts alone, as large as the manual's text allows.
    const struct {
        int tab;
        const char* name;
    } charts[] = {{3, "disp-time.png"}, {4, "disp-length.png"}, {5, "load-time.png"}, {6, "load-length.png"}};
    // The temperature on its own axis, so that the displacements fill the chart.
    if (auto* own = window.findChild<QCheckBox*>(QStringLiteral("chkTempAxis")); own && !own->isChecked())
        own->click();
    for (const auto& c : charts) {
        auto* plot = open(c.tab)->findChild<QCustomPlot*>();
        if (!plot) {
            err() << "manual-figures: tab " << c.tab + 1 << " has no chart\n";
            ok = false;
            continue;
        }
        QPixmap picture = plot->toPixmap(kMaxWidth, 420, kPixelRatio);
        picture.setDevicePixelRatio(kPixelRatio);
        ok = save(picture, target, QString::fromLatin1(c.name)) && ok;
    }

    QWidget* readings = open(2);
    ok = save(groupsOf(readings), target, QStringLiteral("readings.png")) && ok;

    // The import window with one reading a day marked.
    auto* interval = readings->findChild<QComboBox*>(QStringLiteral("cboSlugInt"));
    if (interval)
        interval->setCurrentIndex(interval->findText(QStringLiteral("24")));
    onModal(readings->findChild<QToolButton*>(QStringLiteral("imgAddSlugData")), [&](QDialog* dialog) {
        // The columns that are the same on every line (the logger, the type,
        // the sequence number, the five channels it leaves empty) stay out of
        // the picture, so that the marks of the Append column fit in it.
        auto* grid = dialog->findChild<QTableView*>();
        if (grid) {
            static const QStringList same = {QStringLiteral("SLUG ID"), QStringLiteral("Type ID"),
                                             QStringLiteral("SensorNo")};
            for (int column = 0; column < grid->model()->columnCount(); ++column) {
                const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
                if (same.contains(title) || (title.startsWith(QStringLiteral("Channel")) && title.mid(7).toInt() > 5))
                    grid->setColumnHidden(column, true);
            }
            grid->resizeColumnsToContents();
        }
        fitTable(dialog, grid);
        ok = save(dialog->grab(), target, QStringLiteral("import.png")) && ok;
    });

    onModal(readings->findChild<QToolButton*>(QStringLiteral("imgDatasheet")), [&](QDialog* dialog) {
        // The date and time (also in the key) and four of the channels stay
        // out of the picture, so that the plot marks fit in it.
        auto* grid = dialog->findChild<QTableView*>();
        if (grid) {
            static const QStringList left = {QStringLiteral("ReadingDate"), QStringLiteral("R. Time"),
                                             QStringLiteral("Channel2"),    QStringLiteral("Channel3"),
                                             QStringLiteral("Channel4"),    QStringLiteral("Channel5")};
            for (int column = 0; column < grid->model()->columnCount(); ++column) {
                if (left.contains(grid->model()->headerData(column, Qt::Horizontal).toString()))
                    grid->setColumnHidden(column, true);
            }
        }
        fitTable(dialog, grid, 12);
        ok = save(dialog->grab(), target, QStringLiteral("datasheet.png")) && ok;
    });

    onModal(readings->findChild<QToolButton*>(QStringLiteral("imgReport")),
            [&](QDialog* dialog) { ok = save(dialog->grab(), target, QStringLiteral("report-options.png")) && ok; });

    window.close();
    window.Form_Terminate();
    return ok ? 0 : 1;
}
