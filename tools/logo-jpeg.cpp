// Makes the program's logo picture qslogo.jpg (the page header of the sensor
// report) from the program's icon drawing:
//
//   logo-jpeg ICON.svg OUTPUT.jpg
//
// The picture is the icon with the maker's name beside it, on white, stored
// with a resolution that makes it 8 cm wide when placed at its natural size.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        err << "usage: logo-jpeg ICON.svg OUTPUT.jpg\n";
        return 2;
    }
    QSvgRenderer icon(args[1]);
    if (!icon.isValid()) {
        err << "logo-jpeg: " << args[1] << " is not a drawing that can be read\n";
        return 1;
    }

    constexpr int kWidth = 1200;
    constexpr int kHeight = 300;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        icon.render(&p, QRectF(20, 20, 260, 260));

        const QColor navy(0x1f, 0x3b, 0x5c);
        const QColor sand(0xa3, 0x8a, 0x63);
        QFont name(QStringLiteral("DejaVu Sans"));
        name.setPixelSize(112);
        name.setBold(true);
        name.setLetterSpacing(QFont::PercentageSpacing, 96);
        p.setFont(name);
        p.setPen(navy);
        p.drawText(QRectF(320, 30, kWidth - 340, 140), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Quellstone"));

        p.fillRect(QRectF(324, 182, kWidth - 360, 6), sand);

        QFont line(QStringLiteral("DejaVu Sans"));
        line.setPixelSize(50);
        p.setFont(line);
        p.setPen(QColor(0x4a, 0x55, 0x62));
        p.drawText(QRectF(324, 196, kWidth - 340, 80), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Rockvisor ground control"));
    }
    // 1200 pixels over 8 cm.
    image.setDotsPerMeterX(15000);
    image.setDotsPerMeterY(15000);
    if (!image.save(args[2], "JPEG", 92)) {
        err << "logo-jpeg: " << args[2] << " cannot be written\n";
        return 1;
    }
    return 0;
}
