// Stands for the program in the test host's runs: records how the shell started it, one
// fact a line in UTF-8, in the file named by VANTREL_RECORDER_LOG (else recorder.log beside
// itself), and ends.
#include <cstdio>
#include <string>
#include <windows.h>
// shellapi.h stands on the types windows.h declares.
#include <shellapi.h>

namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? static_cast<std::size_t>(size) : 1u, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::wstring log_path() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"VANTREL_RECORDER_LOG", path, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        return path;
    const DWORD m = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring beside(path, m);
    return beside.substr(0, beside.find_last_of(L"\\/") + 1) + L"recorder.log";
}

} // namespace

int main() {
    std::string lines;
    int count = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            lines += "argument " + utf8(argv[i]) + "\n";
        LocalFree(argv);
    }
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    lines += "folder " + utf8(folder) + "\n";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW)
        lines += "show " + std::to_string(startup.wShowWindow) + "\n";
    FILE* out = _wfopen(log_path().c_str(), L"wb");
    if (!out)
        return 1;
    std::fwrite(lines.data(), 1, lines.size(), out);
    std::fclose(out);
    return 0;
}
