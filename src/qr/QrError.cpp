#include "qr/QrError.h"

#include "text/Gbk.h"

namespace korvel::qr {

std::string QrError::report() const {
    using korvel::text::utf8ToGbk;
    static const std::string sourceLabel = utf8ToGbk("异常来源：[");
    static const std::string operationLabel = utf8ToGbk("]\r\n方法名称：");
    static const std::string messageLabel = utf8ToGbk("()\r\n异常信息：");
    return sourceLabel + source + operationLabel + operation + messageLabel + message;
}

std::string errorTitle() { return korvel::text::utf8ToGbk("程序运行异常提示"); }

QrError makeError(std::string_view sourceUtf8, std::string_view operationUtf8,
                  std::string_view messageUtf8) {
    using korvel::text::utf8ToGbk;
    return QrError{utf8ToGbk(sourceUtf8), utf8ToGbk(operationUtf8), utf8ToGbk(messageUtf8)};
}

}  // namespace korvel::qr
