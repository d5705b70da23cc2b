#include "check/IsolatedRead.h"

#include <cstring>
#include <map>
#include <mutex>

#include "export/Utf8Path.h"

namespace korvel::check {
namespace {

struct Readers {
    std::mutex lock;
    std::map<std::string, ListReader> byName{{"xls", readXlsList}, {"xlsx", readXlsxList}};
};

Readers& readers() {
    static Readers r;
    return r;
}

ListReader readerNamed(const std::string& name) {
    Readers& r = readers();
    std::lock_guard<std::mutex> hold(r.lock);
    const auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

// Every piece of text travels as its length (4 bytes, little end first) and its bytes.
void putText(std::string& out, std::string_view s) {
    const uint32_t n = static_cast<uint32_t>(s.size());
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xFF);
    out += s;
}

bool getText(std::string_view& in, std::string& s) {
    if (in.size() < 4) return false;
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(in[i]);
    in.remove_prefix(4);
    if (in.size() < n) return false;
    s.assign(in.substr(0, n));
    in.remove_prefix(n);
    return true;
}

// The answer: ok as '1' or '0', then the error and each barcode.
std::string encodeAnswer(const BarcodeList& list) {
    std::string out(1, list.ok ? '1' : '0');
    putText(out, list.error);
    for (const std::string& b : list.barcodes) putText(out, b);
    return out;
}

BarcodeList failed(const std::string& what, const std::string& why) {
    BarcodeList list;
    list.error = "cannot read " + what + ": " + why;
    return list;
}

}  // namespace

namespace isolated {

std::string encodeRequest(const std::string& reader, const std::filesystem::path& file) {
    std::string out;
    putText(out, reader);
    putText(out, exporting::utf8Of(file));
    return out;
}

std::string answerRequest(std::string_view request) {
    std::string name, file;
    if (!getText(request, name) || !getText(request, file) || !request.empty())
        return encodeAnswer(failed("a list", "the request was damaged"));
    const ListReader read = readerNamed(name);
    if (!read) return encodeAnswer(failed(file, "no reader named " + name));
    return encodeAnswer(read(exporting::pathOfUtf8(file)));
}

bool decodeAnswer(std::string_view in, BarcodeList& list) {
    if (in.empty() || (in.front() != '0' && in.front() != '1')) return false;
    list.ok = in.front() == '1';
    in.remove_prefix(1);
    if (!getText(in, list.error)) return false;
    std::string b;
    while (!in.empty()) {
        if (!getText(in, b)) return false;
        list.barcodes.push_back(b);
    }
    return true;
}

}  // namespace isolated

void addListReader(const std::string& name, ListReader read) {
    Readers& r = readers();
    std::lock_guard<std::mutex> hold(r.lock);
    r.byName[name] = read;
}

BarcodeList readIsolated(const std::string& reader, const std::filesystem::path& file,
                         std::chrono::milliseconds limit) {
    const std::string what = exporting::utf8Of(file);
    const isolated::ChildRun run = isolated::runChild(isolated::encodeRequest(reader, file), limit);
    if (!run.startError.empty()) return failed(what, run.startError);
    if (run.timedOut) return failed(what, "the reader did not finish");
    if (!run.abnormalEnd.empty()) return failed(what, "the reader stopped with " + run.abnormalEnd);
    BarcodeList list;
    if (!isolated::decodeAnswer(run.output, list)) return failed(what, "the reader failed");
    return list;
}

int runListReaderChild() {
    return isolated::writeAnswer(isolated::answerRequest(isolated::readRequest())) ? 0 : 1;
}

}  // namespace korvel::check
