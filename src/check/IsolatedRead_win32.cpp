// The child is this program started again with kListReaderCommand, inside a
// job object: the job holds it to the memory limit, kills it (and anything it
// started) at the time limit or when the parent goes, and lets an unhandled
// exception end it at once instead of waiting on an error report.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "check/IsolatedRead.h"

namespace korvel::check::isolated {
namespace {

struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    explicit Handle(HANDLE v) : h(v == INVALID_HANDLE_VALUE ? nullptr : v) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void reset() {
        if (h) ::CloseHandle(h);
        h = nullptr;
    }
};

std::string lastError(const char* what) {
    return std::string(what) + " failed (error " + std::to_string(::GetLastError()) + ")";
}

std::wstring thisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool writeAllTo(HANDLE h, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!::WriteFile(h, bytes.data() + done, chunk, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

std::string readAllFrom(HANDLE h) {
    std::string bytes;
    char buf[65536];
    DWORD n = 0;
    while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
    return bytes;
}

}  // namespace

ChildRun runChild(const std::string& request, ReadLimits limits) {
    ChildRun run;
    const std::wstring program = thisProgram();
    if (program.empty()) {
        run.startError = lastError("GetModuleFileNameW");
        return run;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE raw[4] = {};
    if (!::CreatePipe(&raw[0], &raw[1], &inherit, 0)) {
        run.startError = lastError("CreatePipe");
        return run;
    }
    Handle childIn(raw[0]), requestOut(raw[1]);
    if (!::CreatePipe(&raw[2], &raw[3], &inherit, 0)) {
        run.startError = lastError("CreatePipe");
        return run;
    }
    Handle answerIn(raw[2]), childOut(raw[3]);
    // Only the child's ends are inherited.
    ::SetHandleInformation(requestOut.h, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(answerIn.h, HANDLE_FLAG_INHERIT, 0);
    Handle nul(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr));

    Handle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job.h) {
        run.startError = lastError("CreateJobObjectW");
        return run;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION jobLimits{};
    jobLimits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY |
                                                 JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                                 JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    jobLimits.ProcessMemoryLimit = static_cast<SIZE_T>(limits.memoryBytes);
    if (!::SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &jobLimits,
                                   sizeof jobLimits)) {
        run.startError = lastError("SetInformationJobObject");
        return run;
    }

    std::wstring commandLine = L"\"" + program + L"\" " +
                               std::wstring(kListReaderCommand.begin(), kListReaderCommand.end());
    // The child inherits its three handles and nothing else: not the
    // receiver's sockets, nor the pipes of another reader started meanwhile
    // (which would keep that reader's answer from ever ending).
    HANDLE inherited[3] = {childIn.h, childOut.h, nul.h};
    const DWORD inheritedCount = nul.h ? 3 : 2;
    SIZE_T attributesSize = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attributesSize);
    std::vector<char> attributesBuffer(attributesSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributesBuffer.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &attributesSize)) {
        run.startError = lastError("InitializeProcThreadAttributeList");
        return run;
    }
    struct AttributesDone {
        LPPROC_THREAD_ATTRIBUTE_LIST list;
        ~AttributesDone() { ::DeleteProcThreadAttributeList(list); }
    } attributesDone{attributes};
    if (!::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                     inheritedCount * sizeof(HANDLE), nullptr, nullptr)) {
        run.startError = lastError("UpdateProcThreadAttribute");
        return run;
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = childIn.h;
    startup.StartupInfo.hStdOutput = childOut.h;
    startup.StartupInfo.hStdError = nul.h;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION process{};
    // Suspended until it is in the job, so it never runs outside the limits.
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                          nullptr, nullptr, &startup.StartupInfo, &process)) {
        run.startError = lastError("CreateProcessW");
        return run;
    }
    Handle child(process.hProcess), thread(process.hThread);
    if (!::AssignProcessToJobObject(job.h, child.h)) {
        run.startError = lastError("AssignProcessToJobObject");
        ::TerminateProcess(child.h, 1);
        ::WaitForSingleObject(child.h, INFINITE);
        return run;
    }
    ::ResumeThread(thread.h);
    childIn.reset();
    childOut.reset();
    nul.reset();

    // The pipes are talked to on a thread of their own, so the wait below
    // keeps the deadline whatever the child does with them.
    std::thread talk([&] {
        writeAllTo(requestOut.h, request);
        requestOut.reset();
        run.output = readAllFrom(answerIn.h);
    });
    const DWORD waitMs = static_cast<DWORD>(std::max<int64_t>(0, limits.time.count()));
    if (::WaitForSingleObject(child.h, waitMs) == WAIT_TIMEOUT) {
        run.timedOut = true;
        ::TerminateJobObject(job.h, 1);
        ::WaitForSingleObject(child.h, INFINITE);
    }
    // Killing the job closed every copy of the child's ends: the thread ends.
    talk.join();
    DWORD code = 0;
    if (!run.timedOut && ::GetExitCodeProcess(child.h, &code) && code != 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
        run.abnormalEnd = std::string("status ") + hex;
    }
    return run;
}

std::string readRequest() {
    // No error box for a crash in here: the parent reports it.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    return readAllFrom(::GetStdHandle(STD_INPUT_HANDLE));
}

bool writeAnswer(const std::string& bytes) {
    return writeAllTo(::GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

}  // namespace korvel::check::isolated
