#include "app/win32/ControlText.h"

#include "platform/win32/WideText.h"

namespace korvel::app::win32 {

std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::wstring fromGbk(std::string_view gbk) { return platform::gbkToWide(gbk); }

std::string toGbk(std::wstring_view text) { return platform::wideToGbk(text); }

std::wstring withCrLf(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
        out += text[i];
    }
    return out;
}

std::wstring clippedLines(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        size_t shown = end - start;
        // A CR LF line end stays whole.
        const bool crLf = shown > 0 && text[end - 1] == L'\r' && end < text.size();
        if (crLf) --shown;
        const bool tooLong = shown > kLongestShownLine;
        if (tooLong) {
            shown = kLongestShownLine;
            // A character outside the basic plane is not cut in two.
            if (text[start + shown - 1] >= 0xD800 && text[start + shown - 1] <= 0xDBFF) --shown;
        }
        out.append(text.substr(start, shown));
        if (tooLong) out += L'\x2026';
        if (crLf) out += L'\r';
        if (end < text.size()) out += L'\n';
        start = end + 1;
    }
    return out;
}

std::wstring textOf(HWND control) {
    const int length = GetWindowTextLengthW(control);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

void setText(HWND control, std::wstring_view text) {
    const std::wstring terminated(text);
    SetWindowTextW(control, terminated.c_str());
}

}  // namespace korvel::app::win32
