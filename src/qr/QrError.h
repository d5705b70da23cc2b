#pragma once
// The QR module's error report and the value-or-error result its operations return.
// Nothing in the module throws: every check hands a QrError back to the caller, who
// decides what the program does with it.
#include <cassert>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace korvel::qr {

// One error report. All three texts are GBK bytes.
struct QrError {
    std::string source;     // class name text of the component that raised it
    std::string operation;  // operation name, without "()"
    std::string message;    // may be empty

    // "异常来源：[source]\r\n方法名称：operation()\r\n异常信息：message" (GBK).
    std::string report() const;

    bool operator==(const QrError&) const = default;
};

// Title of the message box that shows a QrError (GBK): "程序运行异常提示".
std::string errorTitle();

// Builds a QrError from UTF-8 texts; the report carries them as GBK.
QrError makeError(std::string_view sourceUtf8, std::string_view operationUtf8,
                  std::string_view messageUtf8);

// A value or the error that prevented it.
template <typename T>
class [[nodiscard]] QrResult {
public:
    QrResult(T value) : state_(std::move(value)) {}        // NOLINT: implicit by design
    QrResult(QrError error) : state_(std::move(error)) {}  // NOLINT: implicit by design

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    const QrError& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }

private:
    std::variant<T, QrError> state_;
};

// Success without a value.
struct QrOk {};
using QrStatus = QrResult<QrOk>;
inline QrStatus qrOk() { return QrOk{}; }

}  // namespace korvel::qr

// Hands an error of `expr` (a QrResult) on to the caller.
#define KORVEL_QR_CHECK(expr)                                    \
    do {                                                         \
        auto korvelQrCheck_ = (expr);                            \
        if (!korvelQrCheck_.ok()) return korvelQrCheck_.error(); \
    } while (0)
