/*
 * Implements one send routine written once over the character type, with Form supplying the
 * registry read, the host string conversion and whether the current folder is set. send reads the
 * Install and Temp values, checks them, builds folder plus exchange file, turns it into a host
 * path, and asks the host to write the document as SVG, disposing both handles afterwards. The
 * byte form then enters the folder, and both forms shell-open the program with the file name as
 * parameter and the folder as start folder. Failures are told through the user suite's alert when
 * one is present.
 */
#include "plugins/host/send_document.h"

#include <optional>
#include <string>

namespace vantrel::host {

namespace {

// What differs between the two forms; the routine itself is written once.
template <class Char> struct Form;

template <> struct Form<char> {
    using Text = std::string;
    static constexpr bool sets_current_folder = true;
    static Text text(const char* ascii) { return ascii; }
    // A char is one byte, so the buffer size in bytes equals value_buffer_chars.
    static std::optional<RawValue> read(Services& s, const char* value) {
        return s.read_machine_value_bytes(program_key, value, value_buffer_chars);
    }
    static Err host_string(const UnicodeStringSuite& suite, const Text& t, HostString* out) {
        return suite.from_codepage(t.c_str(), out);
    }
};

template <> struct Form<char16_t> {
    using Text = std::u16string;
    static constexpr bool sets_current_folder = false;
    // Widens each byte through unsigned char, so a byte such as 0xE9 becomes U+00E9 rather than a
    // sign-extended 0xFFE9.
    static Text text(const char* ascii) {
        Text out;
        for (const char* p = ascii; *p; ++p)
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
        return out;
    }
    // Counted in characters: a buffer of 256 bytes held only 127 UTF-16 characters.
    static std::optional<RawValue> read(Services& s, const char* value) {
        return s.read_machine_value_wide(text(program_key), text(value),
                                         value_buffer_chars * sizeof(char16_t));
    }
    static Err host_string(const UnicodeStringSuite& suite, const Text& t, HostString* out) {
        return suite.from_utf16(t.c_str(), out);
    }
};

// Does nothing when there is no user suite or it has no alert.
void tell(const HandoffHost& host, const std::string& text) {
    if (host.user && host.user->alert)
        host.user->alert(text.c_str());
}

template <class Char> std::string ascii_of(const std::basic_string<Char>& text) {
    std::string out;
    for (Char c : text)
        out.push_back(static_cast<unsigned>(c) < 128 ? static_cast<char>(c) : '?');
    return out;
}

// The text of a registry value: only text types, cut at the first terminator, never past
// the bytes the registry gave.
template <class Char> std::optional<std::basic_string<Char>> value_text(const RawValue& raw) {
    if (raw.type != registry_text && raw.type != registry_expandable_text)
        return std::nullopt;
    std::basic_string<Char> text;
    // Assembles each character from its bytes lowest first and ignores an odd trailing byte; for
    // char16_t the bytes 'A',0,'B',0,0,0 give "AB".
    for (std::size_t i = 0; i + sizeof(Char) <= raw.bytes.size(); i += sizeof(Char)) {
        Char c{};
        for (std::size_t b = 0; b < sizeof(Char); ++b)
            c = static_cast<Char>(c | (static_cast<unsigned>(raw.bytes[i + b]) << (8 * b)));
        if (c == 0)
            break;
        text.push_back(c);
    }
    // 256 characters or more cannot have fitted with their terminator, and empty text names
    // nothing, so both are refused.
    if (text.empty() || text.size() >= value_buffer_chars)
        return std::nullopt;
    // A control character anywhere rejects the whole value.
    for (Char c : text)
        if (static_cast<unsigned>(c) < 0x20)
            return std::nullopt;
    return text;
}

// A program path must name a file from a drive or a share; a relative one would be looked
// up wherever the host happens to stand.
template <class Char> bool absolute_windows_path(const std::basic_string<Char>& p) {
    // "C:\\Prog" and "c:/Prog" pass, while "C:Prog" (relative to the drive's folder) and "Prog"
    // fail.
    const bool drive = p.size() >= 3 &&
                       ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) &&
                       p[1] == ':' && (p[2] == '\\' || p[2] == '/');
    // A share path needs only the two leading backslashes.
    const bool share = p.size() >= 3 && p[0] == '\\' && p[1] == '\\';
    return drive || share;
}

template <class Char> Err send(const HandoffHost& host, Services& services) {
    using F = Form<Char>;
    using Text = typename F::Text;
    // The string suite, path suite and write function are required; the user suite may be null.
    if (!host.strings || !host.paths || !host.write_document)
        return bad_parameter;
    std::optional<Text> install, folder;
    if (auto raw = F::read(services, "Install"))
        install = value_text<Char>(*raw);
    if (!install || !absolute_windows_path(*install)) {
        tell(host, "Vantrel is not installed: its program path is missing from the registry "
                   "or is not a full path.");
        return cant_error;
    }
    if (auto raw = F::read(services, "Temp"))
        folder = value_text<Char>(*raw);
    if (!folder) {
        tell(host, "Vantrel is not installed: its exchange folder is missing from the registry.");
        return cant_error;
    }
    // Without a separator the file would land beside the folder, and the program, started in
    // the folder, would open an old or missing file.
    if (folder->back() != '\\' && folder->back() != '/')
        folder->push_back('\\');
    // For example, a Temp value of "C:\\X" becomes "C:\\X\\" and the file "C:\\X\\Tmp.SVG".
    const Text file = *folder + F::text(exchange_file);

    HostString string = nullptr;
    HostPath path = nullptr;
    // Each step runs only if the ones before succeeded, and status keeps the first failure.
    Err status = F::host_string(*host.strings, file, &string);
    if (status == no_error)
        status = host.paths->from_string(string, &path);
    if (status == no_error)
        status = host.write_document(path, svg_format, 0);
    // Whatever handles were created are disposed even after a failure, the path before the string
    // it was made from.
    if (path)
        host.paths->dispose(path);
    if (string)
        host.strings->dispose(string);
    if (status != no_error) {
        tell(host, "The document could not be written to " + ascii_of(file) + " (error " +
                       std::to_string(status) + "); Vantrel was not started.");
        return status;
    }
    // The folder is entered only after a successful write and only in the byte form; the wide form
    // passes it to shell_open alone.
    if constexpr (F::sets_current_folder) {
        if (!services.set_current_directory(*folder)) {
            tell(host, "The folder " + ascii_of(*folder) +
                           " cannot be entered; Vantrel was not started.");
            return cant_error;
        }
    }
    // A failed start is only told: the answer stays the write's status, no_error.
    if (!services.shell_open(F::text("open"), *install, F::text(exchange_file), *folder))
        tell(host, "Vantrel could not be started from " + ascii_of(*install) + ".");
    return status;
}

} // namespace

Err send_document_to_program(const HandoffHost& host, Services& services) {
    return send<char>(host, services);
}

Err send_document_to_program_wide(const HandoffHost& host, Services& services) {
    return send<char16_t>(host, services);
}

// Acquires the platform suite only for this call and releases it only if the acquire succeeded. A
// failed acquire leaves platform null.
Err send_document_through_system(const HandoffHost& host, const BasicSuite* basic, bool wide) {
    const void* platform = nullptr;
    const auto& id = TestPlatformSuite::id;
    if (basic && basic->acquire(id.name, id.version, &platform) != no_error)
        platform = nullptr;
    Err status = no_error;
    // When system_services yields nothing, nothing is sent and no_error is answered.
    if (auto services = system_services(static_cast<const TestPlatformSuite*>(platform)))
        status = wide ? send_document_to_program_wide(host, *services)
                      : send_document_to_program(host, *services);
    if (platform)
        basic->release(id.name, id.version);
    return status;
}

} // namespace vantrel::host
