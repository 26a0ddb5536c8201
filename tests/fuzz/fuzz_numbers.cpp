// Fuzz target: the number and date rules of the boxes (every line of the
// input is a typed text), and a bolt's geometry made of five of them.

#include "calc/AnchorLocations.h"
#include "logger/LoggerRules.h"
#include "readings/DatasheetRules.h"
#include "readings/ReadingRules.h"
#include "sensors/SensorRules.h"
#include "store/NumberFormat.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rv;
    const char* bytes = reinterpret_cast<const char*>(data);
    (void)leadingNumber(bytes, size);
    (void)parsePlainNumber(bytes, size);
    const QStringList lines = QString::fromUtf8(bytes, static_cast<qsizetype>(size)).split(QLatin1Char('\n'));
    for (const QString& text : lines) {
        (void)parseNumber(text);
        (void)boxNumber(text);
        (void)leadingNumber(text);
        for (const Picture p :
             {Picture::TwoDecimals, Picture::OneOrTwoDecimals, Picture::OneDecimal, Picture::FiveDecimals})
            (void)formatPicture(text, p);
        (void)channelText(text);
        (void)temperatureText(text);
        (void)readingDate(text);
        (void)readingTime(text);
        (void)filterDate(text);
        (void)filterTypeCode(text);
        (void)checkSensorNumber(text);
        (void)datasheet::isStorableChannelText(text);
        (void)intervalHours(text);
    }
    AnchorInput bolt;
    for (int i = 0; i < 7; ++i) {
        const QString text = i < lines.size() ? lines[i] : QString();
        if (i == 0)
            bolt.length = text;
        else if (i == 1)
            bolt.recess = text;
        else
            bolt.nodes[static_cast<std::size_t>(i - 2)] = text;
    }
    for (const bool collar : {true, false}) {
        bolt.headAtCollar = collar;
        (void)anchorLocations(bolt);
        (void)geometryProblem(bolt);
    }
    return 0;
}
