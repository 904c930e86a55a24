// The test host as a program: loads one plug-in, runs it through the host's order (start-up,
// unload and reload, the application's start), presses its send button, shuts it down, and
// prints what the plug-in did. Built for Linux it runs a plug-in module against the
// in-memory operating system and prints the start the shell was asked for; built for
// Windows it runs a plug-in DLL against the real registry, shell and windows.
//
// Usage: fakehost <plug-in> [--document <svg>] [--write-to <folder>]
//                           [--registry <Install> <Temp>]
// The exit status is 0 when the document was written once and nothing was alerted.
#include "plugins/host/testing/fake_host.h"
#if defined(_WIN32)
#include "plugins/host/testing/native_window.h"
#endif

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace vantrel::host::testing {
namespace {

constexpr const char* app_started = "AI Application Started Notifier";
constexpr const char* app_shutdown = "AI Application Shutdown Notifier";
constexpr const char16_t* send_button_text = u"Send To Vantrel";

struct Options {
    std::string plugin, document, write_to;
    std::u16string install, temp;
    bool registry = false;
};

std::u16string widen(const char* text) {
    std::u16string out;
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return out;
}

bool parse(int argc, char** argv, Options& options) {
    if (argc < 2)
        return false;
    options.plugin = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--document" && i + 1 < argc) {
            options.document = argv[++i];
        } else if (arg == "--write-to" && i + 1 < argc) {
            options.write_to = argv[++i];
        } else if (arg == "--registry" && i + 2 < argc) {
            options.install = widen(argv[++i]);
            options.temp = widen(argv[++i]);
            options.registry = true;
        } else {
            return false;
        }
    }
    return true;
}

void notify_all(FakeHost& host, const char* type) {
    const auto notifiers = host.notifiers;
    for (std::size_t i = 0; i < notifiers.size(); ++i)
        if (notifiers[i].second == type)
            host.send_notify(reinterpret_cast<Notifier>(i + 1), type);
}

// The in-memory panel's button: the system would send its parent the command.
bool click_fake_button(FakeHost& host, FakeWindow* panel) {
    for (auto& w : host.windows)
        if (w->parent == panel && w->cls == "BUTTON" && w->text == send_button_text &&
            !w->destroyed) {
            host.send_window(panel, window_message::command, static_cast<std::uintptr_t>(w->id));
            return true;
        }
    return false;
}

// The send button of whichever plug-in this is: the CS3 dialog's picture button or the CS6
// panel's push button.
bool press_send_button(FakeHost& host) {
    if (FakeDialog* dialog = find_dialog(host, "kestruneDialog")) {
        host.notify_item(*dialog, 1, "ADM User Changed Notifier");
        std::puts("pressed the dialog's button");
        return true;
    }
    for (auto& panel : host.panels) {
        if (panel->destroyed)
            continue;
        bool clicked = panel->window && click_fake_button(host, panel->window);
#if defined(_WIN32)
        clicked =
            clicked || (panel->native && click_native_button(panel->native, send_button_text));
        dispatch_native_messages();
#endif
        if (clicked) {
            std::puts("pressed the panel's button");
            return true;
        }
    }
    return false;
}

int run(const Options& options) {
    FakeHost host;
#if defined(_WIN32)
    host.native_window = create_native_window;
#endif
    if (options.registry) {
        host.set_registry_text("Install", options.install);
        host.set_registry_text("Temp", options.temp);
    }
    if (!options.document.empty()) {
        std::ifstream in(options.document, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fakehost: cannot read %s\n", options.document.c_str());
            return 2;
        }
        host.document = std::string(std::istreambuf_iterator<char>(in), {});
    }
    host.written_to_disk_folder = options.write_to;

    if (!host.load(options.plugin)) {
        std::fprintf(stderr, "fakehost: %s\n", host.log.back().c_str());
        return 1;
    }
    int failures = 0;
    auto expect = [&](Err e, const char* what) {
        if (e != no_error) {
            std::printf("error %d from %s\n", static_cast<int>(e), what);
            ++failures;
        }
    };
    expect(host.send(caller::interface, selector::startup), "Startup");
    // The host may let the module go between messages, unless the plug-in holds itself
    // loaded, and take it back later.
    if (host.access_held == 0) {
        expect(host.send(caller::access, selector::unload), "Unload");
        if (!host.unload() || !host.load(options.plugin)) {
            std::fprintf(stderr, "fakehost: %s\n", host.log.back().c_str());
            return 1;
        }
        expect(host.send(caller::access, selector::reload), "Reload");
        std::puts("reloaded");
    }
    notify_all(host, app_started);
    if (!press_send_button(host)) {
        std::puts("no send button");
        ++failures;
    }
    notify_all(host, app_shutdown);
    expect(host.send(caller::interface, selector::shutdown), "Shutdown");
    host.unload();

    for (const auto& w : host.written)
        std::printf("written %s as %s\n", w.path.c_str(), w.format.c_str());
    for (const auto& alert : host.alerts)
        std::printf("alert %s\n", alert.c_str());
    for (const auto& box : host.message_boxes)
        std::printf("message box %s: %s\n", box.caption.c_str(), box.text.c_str());
    for (const auto& s : host.starts)
        std::printf("start %s|%s|%s|%s|%d\n", FakeHost::utf8(s.verb).c_str(),
                    FakeHost::utf8(s.file).c_str(), FakeHost::utf8(s.params).c_str(),
                    FakeHost::utf8(s.folder).c_str(), static_cast<int>(s.show));
    std::fflush(stdout);
    if (host.written.size() != 1 || !host.alerts.empty())
        ++failures;
    return failures == 0 ? 0 : 1;
}

} // namespace
} // namespace vantrel::host::testing

int main(int argc, char** argv) {
    vantrel::host::testing::Options options;
    if (!vantrel::host::testing::parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: fakehost <plug-in> [--document <svg>] [--write-to <folder>] "
                             "[--registry <Install> <Temp>]\n");
        return 2;
    }
    return vantrel::host::testing::run(options);
}
