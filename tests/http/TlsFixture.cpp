#include "http/TlsFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#ifndef KORVEL_TEST_SOURCE_DIR
#error "KORVEL_TEST_SOURCE_DIR must name the tests folder"
#endif

namespace korvel::testsupport {
namespace {

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TestCertificates::TestCertificates() {
    char pattern[] = "/tmp/korvel-tls-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    const std::string d = dir_.string();
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    {
        std::ofstream(dir_ / "ip.ext") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                          "extendedKeyUsage=serverAuth\n";
        std::ofstream(dir_ / "name.ext")
            << "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
               "extendedKeyUsage=serverAuth\n";
    }
    ok_ = run("openssl req -x509" + ec + " -keyout " + d + "/ca.key -out " + d +
              "/ca.pem -days 2 -subj '/CN=Korvel Test CA'") &&
          run("openssl req" + ec + " -keyout " + d + "/server.key -out " + d +
              "/server.csr -subj /CN=127.0.0.1") &&
          run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
              "/ca.key -CAcreateserial -days 2 -extfile " + d + "/ip.ext -out " + d +
              "/server.pem") &&
          run("openssl req" + ec + " -keyout " + d + "/other.key -out " + d +
              "/other.csr -subj /CN=localhost") &&
          run("openssl x509 -req -in " + d + "/other.csr -CA " + d + "/ca.pem -CAkey " + d +
              "/ca.key -CAcreateserial -days 2 -extfile " + d + "/name.ext -out " + d +
              "/other.pem") &&
          run("openssl req -x509" + ec + " -keyout " + d + "/self.key -out " + d +
              "/self.pem -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
}

TestCertificates::~TestCertificates() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

TlsServerProcess::TlsServerProcess(const std::string& cert, const std::string& key,
                                   const std::string& body) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    const std::string script = std::string(KORVEL_TEST_SOURCE_DIR) + "/http/tls_server.py";
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execlp("python3", "python3", script.c_str(), cert.c_str(), key.c_str(), body.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    stdinFd_ = in[1];
    if (pid_ < 0) {
        ::close(out[0]);
        return;
    }
    // The first line is the port; give the interpreter up to 20 s to start.
    std::string line;
    char c;
    pollfd p{out[0], POLLIN, 0};
    while (line.size() < 8 && ::poll(&p, 1, 20000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(out[0]);
    port_ = std::atoi(line.c_str());
}

TlsServerProcess::~TlsServerProcess() {
    if (stdinFd_ >= 0) ::close(stdinFd_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        had_ = true;
        old_ = old;
    }
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        ::setenv(name_.c_str(), old_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

}  // namespace korvel::testsupport
