#include "app/cli/Options.h"

#include <charconv>

namespace korvel::app {

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                o.error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--storage") {
            if (auto v = value("--storage")) o.storage = *v;
        } else if (a == "--service-url") {
            if (auto v = value("--service-url")) o.serviceUrl = *v;
        } else if (a == "--port") {
            if (auto v = value("--port")) {
                int p = 0;
                auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), p);
                if (ec != std::errc() || end != v->data() + v->size() || p < 1 || p > 65535)
                    o.error = "--port needs a number from 1 to 65535";
                else
                    o.port = p;
            }
        } else {
            o.rest.push_back(a);
        }
        if (!o.error.empty()) break;
    }
    return o;
}

std::string usageText() {
    return "Usage:\n"
           "  korvel [options]                 the desktop receiver (window)\n"
           "  korvel --headless [options]      the receiver without windows\n"
           "  korvel qr [--level L|M|Q|H] [--size WxH] (--out FILE.bmp | --terminal [--ansi]) [--] "
           "[TEXT]\n"
           "                                   the QR picture of TEXT or of the connection code\n"
           "                                   (--ansi: explicit black-on-white colours)\n"
           "  korvel history (--day yyyyMMdd | --search TEXT | --device ID | --remark TEXT)\n"
           "                 [--names | --no-names]\n"
           "                                   the records the history panel shows, as text\n"
           "  korvel export (--day yyyyMMdd | --all) --out FILE.xlsx|FILE.csv [--storage DIR]\n"
           "                                   the records of a day or all, oldest first\n"
           "  korvel check LIST --day yyyyMMdd [--storage DIR]\n"
           "                                   which barcodes of LIST (text, one per line, or\n"
           "                                   .xls/.xlsx column B from row 2) were scanned that "
           "day\n"
           "  korvel rules list | add [--match REGEX] [--device ID] [--controls keep|drop|name]\n"
           "               --output TEMPLATE | remove N | move N M | show BARCODE [--device ID]\n"
           "                                   the output rules (rules.txt): what is typed for\n"
           "                                   each barcode\n"
           "\n"
           "Options:\n"
           "  --storage DIR       storage folder (default: Documents/Korvel/)\n"
           "  --port N            listen on port N for this run\n"
           "  --service-url URL   base address of the product web service; an http:// address\n"
           "                      serves both address endpoints over plain HTTP\n"
           "  --help              this text\n"
           "\n"
           "Environment:\n"
           "  KORVEL_CA_FILE      certificate bundle to verify HTTPS with (for a company CA)\n";
}

}  // namespace korvel::app
