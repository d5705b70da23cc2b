#pragma once
// Result of one operation across the keyboard and clipboard seams: a value,
// never an exception. Retry means "not now, the same call may work later"
// (for example a window that did not take the focus in time).
#include <string>

namespace korvel::input {

struct Outcome {
    enum class Code { Ok, Retry, Failed };
    Code status = Code::Ok;
    std::string message;  // UTF-8, for logs and standard error; empty when Ok

    static Outcome ok() { return {}; }
    static Outcome retry(std::string why) { return {Code::Retry, std::move(why)}; }
    static Outcome failed(std::string why) { return {Code::Failed, std::move(why)}; }
    bool isOk() const { return status == Code::Ok; }
};

}  // namespace korvel::input
