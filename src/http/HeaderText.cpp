#include "http/HeaderText.h"

#include <algorithm>
#include <vector>

namespace korvel::http {
namespace {

char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

size_t findNoCase(std::string_view text, std::string_view needle, size_t from = 0) {
    if (needle.size() > text.size()) return std::string_view::npos;
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        bool same = true;
        for (size_t j = 0; j < needle.size() && same; ++j)
            same = lowerChar(text[i + j]) == lowerChar(needle[j]);
        if (same) return i;
    }
    return std::string_view::npos;
}

std::string_view trim(std::string_view s) {
    const char* space = " \t\r\n";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

}  // namespace

bool containsNoCase(std::string_view text, std::string_view needle) {
    return findNoCase(text, needle) != std::string_view::npos;
}

std::string normaliseHeaderNames(std::string_view headers) {
    std::vector<std::string> kept;
    for (std::string_view line : split(headers, "\r\n")) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string out(line);
        bool wordStart = true;
        for (size_t i = 0; i < colon; ++i) {
            if (wordStart) out[i] = upperChar(out[i]);
            wordStart = out[i] == '-';
        }
        kept.push_back(std::move(out));
    }
    return join(kept, "\r\n");
}

std::string userAgentFor(std::string_view extraHeaders) {
    constexpr std::string_view key = "User-Agent:";
    const size_t at = findNoCase(extraHeaders, key);
    if (at == std::string_view::npos) return std::string(kDefaultUserAgent);
    std::string_view rest = extraHeaders.substr(at + key.size());
    std::string_view agent = trim(rest.substr(0, rest.find("\r\n")));
    if (agent.empty()) {
        const size_t colon = extraHeaders.find(':');
        agent = trim(extraHeaders.substr(colon + 1));
    }
    return std::string(agent);
}

std::string withDefaultHeaders(std::string_view extraHeaders, std::string_view url, bool post) {
    std::string text =
        extraHeaders.empty() ? std::string("Accept: */*") : std::string(extraHeaders);
    if (!containsNoCase(text, "Accept:")) text += "\r\nAccept: */*";
    if (!containsNoCase(text, "Referer:")) text += "\r\nReferer: " + std::string(url);
    if (!containsNoCase(text, "Accept-Language:")) text += "\r\nAccept-Language: zh-cn";
    if (post && !containsNoCase(text, "Content-Type:"))
        text += "\r\nContent-Type: application/x-www-form-urlencoded";
    return text;
}

std::string withCookies(std::string_view headers, std::string_view cookies) {
    std::string text(headers);
    if (cookies.empty()) return text;
    text += containsNoCase(cookies, "Cookie:") ? "\r\n" : "\r\nCookie: ";
    text += cookies;
    return text;
}

std::string returnedCookies(std::string_view responseHeaders) {
    std::vector<std::string> values;
    for (std::string_view line : split(responseHeaders, "\r\n")) {
        const size_t sep = line.find(": ");
        if (sep == std::string_view::npos || line.substr(0, sep) != "Set-Cookie") continue;
        std::string_view value = line.substr(sep + 2);
        values.emplace_back(trim(value.substr(0, value.find(';'))));
    }
    return join(values, "; ");
}

std::string mergeCookies(std::string_view returned, std::string_view sent) {
    auto cookiesOf = [](std::string_view text) {
        std::vector<std::string> out;
        if (trim(text).empty()) return out;
        for (std::string_view part : split(text, ";"))
            if (!trim(part).empty()) out.emplace_back(trim(part));
        return out;
    };
    auto nameOf = [](std::string_view cookie) { return cookie.substr(0, cookie.find('=')); };

    const std::vector<std::string> back = cookiesOf(returned);
    std::vector<std::string> all = back;
    for (const std::string& cookie : cookiesOf(sent)) {
        const bool returnedToo = std::any_of(back.begin(), back.end(), [&](const std::string& b) {
            return nameOf(b) == nameOf(cookie);
        });
        if (!returnedToo) all.push_back(cookie);
    }
    std::vector<std::string> merged;
    for (const std::string& cookie : all) {
        const bool deleted = cookie.size() >= 8 && cookie.ends_with("=deleted");
        if (deleted || std::find(merged.begin(), merged.end(), cookie) != merged.end()) continue;
        merged.push_back(cookie);
    }
    return join(merged, "; ");
}

}  // namespace korvel::http
