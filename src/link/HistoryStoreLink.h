#pragma once
// The history database behind the handler's store seam.
#include "link/LinkPorts.h"
#include "store/HistoryStore.h"

namespace korvel::link {

class HistoryStoreLink final : public LinkStore {
public:
    explicit HistoryStoreLink(store::HistoryStore& store) : store_(store) {}

    bool insertRecord(const std::string& date, const std::string& time, const std::string& user,
                      std::string& barcode, const std::string& remark) override {
        return store_.insertRecord(date, time, user, barcode, remark);
    }
    bool deleteNewestMatching(const std::string& deviceId, const std::string& barcode) override {
        return store_.deleteNewestMatching(deviceId, barcode);
    }
    bool insertUploadBatch(const std::string& batchText, const std::string& deviceId) override {
        return store_.insertUploadBatch(batchText, deviceId);
    }
    bool executeChangeStatements(const std::string& sql) override {
        return store_.executeChangeStatements(sql);
    }

private:
    store::HistoryStore& store_;
};

}  // namespace korvel::link
