#include "http/HttpFetch.h"

#include "text/Gbk.h"

namespace korvel::http {

Method methodFromIndex(int index) {
    return index >= 0 && index <= 7 ? static_cast<Method>(index) : Method::Get;
}

std::string fetchText(std::string_view url) {
    HttpRequest req;
    req.url = std::string(url);
    HttpResponse response = request(req);
    if (!response.completed) return {};
    const std::string_view body(response.body);
    return text::utf8ToGbk(body.substr(0, body.find('\0')));
}

}  // namespace korvel::http
