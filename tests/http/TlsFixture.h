#pragma once
// Certificates made at test time with the openssl tool, and an HTTPS server
// (tls_server.py) run as a child process on 127.0.0.1.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace korvel::testsupport {

class TestCertificates {
public:
    TestCertificates();  // a CA, a server certificate for IP 127.0.0.1 signed by it,
                         // one for the name "localhost" only, and a self-signed one
    ~TestCertificates();
    bool ok() const { return ok_; }
    std::filesystem::path dir() const { return dir_; }
    std::string caFile() const { return (dir_ / "ca.pem").string(); }
    std::string serverCert() const { return (dir_ / "server.pem").string(); }
    std::string serverKey() const { return (dir_ / "server.key").string(); }
    std::string otherNameCert() const { return (dir_ / "other.pem").string(); }
    std::string otherNameKey() const { return (dir_ / "other.key").string(); }
    std::string selfSignedCert() const { return (dir_ / "self.pem").string(); }
    std::string selfSignedKey() const { return (dir_ / "self.key").string(); }

private:
    std::filesystem::path dir_;
    bool ok_ = false;
};

class TlsServerProcess {
public:
    // Serves `body` to every GET. port() is 0 when the server did not start.
    TlsServerProcess(const std::string& cert, const std::string& key, const std::string& body);
    ~TlsServerProcess();
    TlsServerProcess(const TlsServerProcess&) = delete;
    TlsServerProcess& operator=(const TlsServerProcess&) = delete;
    int port() const { return port_; }
    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int port_ = 0;
};

// Sets an environment variable for the lifetime of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

}  // namespace korvel::testsupport
