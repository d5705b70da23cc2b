#include "check/IsolatedRead.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "check/ListLimits.h"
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
    const auto n = static_cast<uint32_t>(s.size());
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xFF);
    out += s;
}

bool getText(std::string_view& in, std::string& s) {
    if (in.size() < 4) return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= uint32_t{static_cast<unsigned char>(in[i])} << (8 * i);
    in.remove_prefix(4);
    if (in.size() < n) return false;
    s.assign(in.substr(0, n));
    in.remove_prefix(n);
    return true;
}

BarcodeList failed(const std::string& what, const std::string& why) {
    BarcodeList list;
    list.error = "cannot read " + what + ": " + why;
    return list;
}

BarcodeList refused(const std::string& why) {
    BarcodeList list;
    list.error = why;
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
    return encodeAnswer(runReader([&] { return read(exporting::pathOfUtf8(file)); }));
}

std::string encodeAnswer(const BarcodeList& list) {
    std::string out(1, list.ok ? '1' : '0');
    putText(out, list.error);
    for (const std::string& b : list.barcodes) putText(out, b);
    return out;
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

BarcodeList runReader(const std::function<BarcodeList()>& read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return refused(outOfMemory());
    }
}

}  // namespace isolated

void addListReader(const std::string& name, ListReader read) {
    Readers& r = readers();
    std::lock_guard<std::mutex> hold(r.lock);
    r.byName[name] = read;
}

BarcodeList readIsolated(const std::string& reader, const std::filesystem::path& file,
                         ReadLimits limits) {
    const std::string what = exporting::utf8Of(file);
    const isolated::ChildRun run =
        isolated::runChild(isolated::encodeRequest(reader, file), limits);
    if (!run.startError.empty()) return failed(what, run.startError);
    if (run.timedOut) return refused(tookTooLong());
    if (!run.abnormalEnd.empty()) return failed(what, "the reader stopped with " + run.abnormalEnd);
    BarcodeList list;
    if (!isolated::decodeAnswer(run.output, list)) return failed(what, "the reader failed");
    return list;
}

int runListReaderChild() {
    return isolated::writeAnswer(isolated::answerRequest(isolated::readRequest())) ? 0 : 1;
}

}  // namespace korvel::check
