#include "app/gui/QtText.h"

#include "text/Gbk.h"

namespace korvel::app {

QString fromGbk(std::string_view gbk) {
    const std::string utf8 = text::gbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toGbk(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return text::utf8ToGbk(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QString forDisplay(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// A text box lays a line out whole, at a cost that grows faster than its
// length: one barcode of a megabyte would hold the window (and every phone)
// for minutes. It shows the beginning of such a line; the record is kept whole.
QString clippedLines(QString text) {
    QString out;
    qsizetype lineStart = 0;
    bool clippedAny = false;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf('\n', lineStart);
        if (lineEnd < 0) lineEnd = text.size();
        qsizetype shown = lineEnd - lineStart;
        const bool tooLong = shown > kLongestShownLine;
        if (tooLong) {
            shown = kLongestShownLine;
            // A character outside the basic plane is not cut in two.
            if (text.at(lineStart + shown - 1).isHighSurrogate()) --shown;
            clippedAny = true;
        }
        out += QStringView(text).mid(lineStart, shown);
        if (tooLong) out += QChar(0x2026);
        if (lineEnd < text.size()) out += '\n';
        lineStart = lineEnd + 1;
    }
    return clippedAny ? out : text;
}

}  // namespace korvel::app
