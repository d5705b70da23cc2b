#pragma once
// The window speaks UTF-16 (QString); the core speaks GBK bytes. These convert at
// the boundary between them.
#include <QString>
#include <string>
#include <string_view>

namespace korvel::app {

QString fromGbk(std::string_view gbk);
std::string toGbk(const QString& text);

// Windows line ends in core texts become plain line breaks on screen.
QString forDisplay(QString text);

// Every line longer than kLongestShownLine cut there and ended with "…".
inline constexpr qsizetype kLongestShownLine = 4096;
QString clippedLines(QString text);

}  // namespace korvel::app
