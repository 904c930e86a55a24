// The main frame's files: loading (command line, open dialog, recent list, drop), New, Save
// and Save As, and the questions before a close or New would lose a job or changes. Every
// question goes through Prompts.
#include "gui/recent_files.h"
#include "gui/windows/setting_rows.h"
#include "gui/windows/settings_rules.h"
#include "gui/wx/frame/main_frame.h"
#include "gui/wx/frame/scene_panel.h"
#include "gui/wx/gui_module.h"
#include "gui/wx/text.h"
#include "gui/wx/tr_format.h"
#include "kernel/base/errors.h"
#include "kernel/base/output.h"
#include "kernel/channels.h"
#include "kernel/device_setting.h"
#include "kernel/elements/background_read.h"
#include "kernel/elements/elemental.h"
#include "kernel/elements/load_budget.h"
#include "kernel/elements/model_lock.h"
#include "kernel/interpreter.h"
#include "kernel/kernel.h"
#include "kernel/state.h"

#include <fmt/format.h>
#include <wx/busyinfo.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

namespace vantrel::gui {
namespace {

// Files from this size on load with a progress dialog; smaller ones are done before it shows.
constexpr std::uintmax_t progress_threshold_bytes = 512 * 1024;

// The notes window's, declared with its rows.
const DeviceSetting<bool>& auto_note_setting = window_settings::auto_note;
const DeviceSetting<bool> uniform_svg_setting{"uniform_svg", false};
const DeviceSetting<bool> default_operations_setting{"default_operations", false};

// What a read of the design is made with, from the settings as they are at its start.
struct ReadPlan {
    // What the read gives depends on these alone: the file and the settings the loaders read.
    std::filesystem::path path;
    std::optional<double> ppi;
    std::int64_t bed_width = 0;
    std::int64_t bed_height = 0;
    std::int64_t memory_limit = 0;
    // The commit's: whether it loads the default operations first, and the number of live
    // operations the read prepares the classification for, a guess that costs the commit a
    // little time when wrong, never its result.
    bool default_operations = false;
    std::size_t classify_into = 0;
    bool reads_the_same(const ReadPlan& other) const {
        return path == other.path && ppi == other.ppi && bed_width == other.bed_width &&
               bed_height == other.bed_height && memory_limit == other.memory_limit;
    }
};

ReadPlan plan_read(Device& device, const elements::Elemental& store,
                   const std::filesystem::path& given) {
    Device& kernel = device.device_root();
    ReadPlan plan;
    plan.path = absolute_path(given);
    Value ppi = kernel.setting(value_type_of<double>(), svg_ppi_setting.key,
                               Value(svg_ppi_setting.fallback));
    if (is_svg_path(plan.path) && ppi.is_real())
        plan.ppi = ppi.as_real();
    plan.bed_width = settings::bed_width.on(kernel).get();
    plan.bed_height = settings::bed_height.on(kernel).get();
    plan.memory_limit = settings::load_memory_limit.on(kernel).get();
    plan.default_operations = default_operations_setting.on(kernel).get();
    // The design is classified with its commit, into the default operation or the live ones.
    plan.classify_into = plan.default_operations ? 1 : store.count_op();
    return plan;
}

std::unique_ptr<elements::BackgroundRead>
start_read(Device& device, std::shared_ptr<const elements::Elemental> store, const ReadPlan& plan,
           Channel& channel) {
    elements::LoadOptions options;
    options.channel = &channel;
    options.svg_ppi = plan.ppi;
    return std::make_unique<elements::BackgroundRead>(device, std::move(store), plan.path,
                                                      std::move(options), plan.classify_into);
}

// The lines an early read writes while no load has taken it yet: kept, and sent to the
// loading device's channel once its load takes the read (a read begun before the device is
// up writes to no device of its own).
constexpr std::size_t early_lines_kept = 1000;

} // namespace

struct MainFrameModule::EarlyRead {
    ReadPlan plan;
    // Declared before the read, which writes to it until its thread has ended.
    std::shared_ptr<ChannelHub> lines = std::make_shared<ChannelHub>();
    std::unique_ptr<elements::BackgroundRead> reading;
};

std::shared_ptr<MainFrameModule::EarlyRead>
MainFrameModule::begin_read(Device& device, const std::filesystem::path& path) {
    auto store = elements::elements_of(device);
    if (!store || device.state.load() == STATE_TERMINATE)
        return nullptr;
    try {
        auto early = std::make_shared<EarlyRead>();
        early->plan = plan_read(device, *store, path);
        early->reading = start_read(device, store, early->plan,
                                    *early->lines->channel_open("load", early_lines_kept));
        return early;
    } catch (const std::exception&) {
        // The load reads the file itself and says what is wrong with it.
        return nullptr;
    }
}

bool MainFrameModule::load(const std::filesystem::path& given) {
    return load(given, nullptr);
}

bool MainFrameModule::load(const std::filesystem::path& given, std::shared_ptr<EarlyRead> early) {
    Device& device = owner();
    Device& kernel = device.device_root();
    // A device shutting down closes the element store under the load.
    if (device.state.load() == STATE_TERMINATE || kernel.state.load() == STATE_TERMINATE) {
        print_error_line(
            fmt::format("{} was not loaded: the device has shut down.", given.string()));
        return false;
    }
    auto store = elements::elements_of(device);
    if (!store)
        return false;
    const ReadPlan plan = plan_read(device, *store, given);
    const std::filesystem::path& path = plan.path;
    bool auto_note = auto_note_setting.on(device).get();
    bool uniform_svg = uniform_svg_setting.on(kernel).get();
    const bool default_operations = plan.default_operations;

    auto note_before = store->note();
    const bool was_empty = store->count_elems() == 0;
    // A read begun before with other settings, or of another file, is not this load's. One
    // taken sends what it said so far, and says the rest, on this device's channel; its lines
    // outlive the read.
    std::shared_ptr<ChannelHub> early_lines;
    std::unique_ptr<elements::BackgroundRead> reading;
    if (early && early->reading && early->plan.reads_the_same(plan)) {
        early_lines = std::move(early->lines);
        reading = std::move(early->reading);
        Channel& load_channel = device.channel("load");
        early_lines->add_watcher(
            "load",
            Watcher{WatcherKey{this, "early_read"},
                    [&load_channel](std::string_view line) { load_channel(line); }, std::nullopt});
    }
    early.reset();

    // A large file shows how far it is and can be stopped. The loader works on a thread of its
    // own, so the dialog paints its elapsed time and hears Cancel however long the file takes.
    // Closing, the dialog leaves the keyboard focus nowhere; the frame's keys would go unheard
    // until a click. Declared before the dialog, this runs after it is gone.
    struct FocusBack {
        wxWeakRef<MainFrame> frame;
        ~FocusBack() {
            if (frame)
                frame->give_keys_to_scene();
        }
    } focus_back;
    std::optional<wxBusyCursor> cursor;
    std::optional<wxProgressDialog> busy;
    std::error_code size_error;
    auto size = std::filesystem::file_size(path, size_error);
    if (frame() && frame()->IsShown()) {
        cursor.emplace();
        if (!size_error && size >= progress_threshold_bytes) {
            busy.emplace(tr("Loading File..."), wx_text(path.filename().string()), 1000, frame(),
                         wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
            focus_back.frame = frame();
        }
    }
    std::optional<elements::StoreLoadResult> result;
    try {
        std::optional<elements::PreparedDesign> read;
        {
            if (!reading)
                reading = start_read(device, store, plan, device.channel("load"));
            // Each turn lets the dialog paint and take its clicks; the frame behind it is
            // disabled while it shows.
            while (!reading->wait_for(0.03)) {
                const int value = static_cast<int>(std::clamp(reading->progress(), 0.0, 1.0) * 999);
                if (busy && !busy->Update(value))
                    reading->cancel();
            }
            read = reading->take();
            reading.reset();
        }
        if (read) {
            // The file's operations and elements arrive whole and classified, with the default
            // operations the settings ask for, so a failed or cancelled load changed nothing at
            // all.
            auto lock = elements::lock_model();
            if (default_operations)
                store->load_default();
            result = store->commit_design(std::move(*read));
        }
    } catch (const Cancelled&) {
        busy.reset();
        set_status(0, tr_format("Loading {} was cancelled.", path.string()));
        return false;
    } catch (const elements::FileError& error) {
        // A damaged file is bad input, not a crash of the program: the store is as it was.
        busy.reset();
        device.channel("load")(fmt::format("Could not read {}: {}", path.string(), error.reason()));
        if (auto* module = gui())
            module->prompts().message(
                tr_utf8("Error encountered"),
                tr_format("Could not read {}: {}", path.string(), error.reason()),
                PromptIcon::Error);
        return false;
    }
    busy.reset();
    if (!result) {
        set_status(0, tr_format("No loader reads {}", path.string()));
        return false;
    }
    // A design with nothing drawable has no extent and leaves the plotter's origin alone.
    if (result->extent) {
        device.set_attr("max_y_value", Value(result->extent->max_y));
        device.set_attr("min_y_value", Value(result->extent->min_y));
    }
    save_recent(device, path);
    populate_recent_menu();
    bool own_svg;
    {
        auto lock = elements::lock_model();
        own_svg = !result->elements.empty() && result->elements.front()->values.contains("vantrel");
    }
    if (store->note() != note_before && auto_note)
        open_window(window_names::Notes, false);
    if (becomes_working_file(path, uniform_svg, own_svg))
        working_file_ = path;
    unsaved_.loaded(store->design_revision(), was_empty);
    show_title(path);
    if (frame())
        rebuild_tree();
    return true;
}

void MainFrameModule::load_or_open(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        open_dialog(path);
        return;
    }
    try {
        load(path);
    } catch (const std::filesystem::filesystem_error& error) {
        if (error.code() != std::errc::permission_denied)
            throw;
        open_dialog(path);
    }
}

void MainFrameModule::open_dialog(const std::optional<std::filesystem::path>& start) {
    auto* module = gui();
    auto store = elements::elements_of(owner());
    if (!module || !store)
        return;
    std::string title = tr_utf8("Open");
    if (start)
        title += " " + start->string();
    if (auto chosen = module->prompts().open_file(title, store->load_types()))
        load(*chosen);
}

void MainFrameModule::new_project() {
    auto* module = gui();
    if (module &&
        ask_before_leaving(Leaving::NewDesign, *this, module->prompts()) == LeaveAnswer::Stay)
        return;
    working_file_.reset();
    if (auto store = elements::elements_of(owner())) {
        auto lock = elements::lock_model();
        store->clear_all();
        unsaved_.kept(store->design_revision());
    }
    show_title(std::nullopt);
    refresh_scene();
    owner().signal("rebuild_tree", {Value(std::int64_t{0})});
}

bool MainFrameModule::save() {
    if (!working_file_)
        return save_as();
    auto store = elements::elements_of(owner());
    auto* module = gui();
    if (!store || !module)
        return false;
    // Taken before the write: a change made while it runs is not in the file.
    const std::uint64_t revision = store->design_revision();
    try {
        if (!store->save(*working_file_)) {
            module->prompts().message(tr_utf8("Error encountered"),
                                      tr_format("No saver writes {}", working_file_->string()),
                                      PromptIcon::Error);
            return false;
        }
    } catch (const elements::FileError& error) {
        // The saver writes beside the file and renames, so the old file is still whole.
        module->prompts().message(tr_utf8("Error encountered"),
                                  tr_format("Could not save {}: {}. The file was left as it was.",
                                            working_file_->string(), error.reason()),
                                  PromptIcon::Error);
        return false;
    }
    unsaved_.kept(revision);
    return true;
}

bool MainFrameModule::save_as() {
    auto store = elements::elements_of(owner());
    auto* module = gui();
    if (!store || !module)
        return false;
    auto chosen = module->prompts().save_file(tr_utf8("Save Project"), store->save_types());
    if (!chosen)
        return false;
    std::filesystem::path target = absolute_path(svg_save_name(*chosen));
    std::error_code ec;
    // The dialog asked about the name typed; the name written may be another existing file.
    if (target != absolute_path(*chosen) && std::filesystem::exists(target, ec) &&
        !module->prompts().confirm(tr_utf8("Save Project"),
                                   tr_format("{} already exists. Replace it?", target.string())))
        return false;
    auto previous = working_file_;
    working_file_ = target;
    if (!save()) {
        working_file_ = previous;
        return false;
    }
    show_title(target);
    return true;
}

void MainFrameModule::drop(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> rejected;
    for (const auto& path : paths)
        if (!load(path))
            rejected.push_back(path.string());
    if (rejected.empty())
        return;
    std::string text = tr_utf8("Some files were unrecognized:");
    for (const auto& path : rejected)
        text += "\n" + path;
    if (auto* module = gui())
        module->prompts().message(tr_utf8("Error encountered"), text, PromptIcon::Error);
}

void MainFrameModule::clear_recent() {
    gui::clear_recent(owner());
    populate_recent_menu();
}

void MainFrameModule::populate_recent_menu() {
    if (!frame())
        return;
    wxMenu* menu = frame()->recent_menu();
    while (menu->GetMenuItemCount() > 0)
        menu->Destroy(menu->FindItemByPosition(0));
    auto list = read_recent(owner());
    for (std::size_t i = 0; i < list.size(); ++i)
        menu->Append(ID_RECENT_FIRST + static_cast<int>(i), wx_text(list[i]));
    if (!list.empty())
        menu->Append(ID_CLEAR_RECENT, tr("Clear Recent"));
}

// --- before a close or New ------------------------------------------------------------------

bool MainFrameModule::may_quit() {
    Device* device = this->device();
    // Closed by the program: the instance left the device (or the device is ending) before
    // its frame was asked to close.
    if (!device || state == STATE_END || device->state.load() == STATE_TERMINATE ||
        device->find("window", name()).get() != this)
        return true;
    auto* module = gui();
    if (!module)
        return true;
    switch (ask_before_leaving(Leaving::Quit, *this, module->prompts())) {
    case LeaveAnswer::Stay:
        return false;
    case LeaveAnswer::Go:
        return true;
    case LeaveAnswer::StopJobAndGo:
        // The reason names the cause in the line that says how much of the job was not sent.
        if (auto* kernel = dynamic_cast<Kernel*>(&device->device_root()))
            kernel->stop_run("stopped by closing the window");
        return true;
    }
    return true;
}

bool MainFrameModule::job_running() const {
    return job_in_progress(owner());
}

bool MainFrameModule::unsaved_changes() const {
    auto store = elements::elements_of(owner());
    return store && unsaved_.unsaved(store->design_revision(), store->count_elems() == 0);
}

std::string MainFrameModule::design_file() const {
    return working_file_ ? working_file_->string() : std::string();
}

std::string MainFrameModule::translate(const char* text) const {
    return tr_utf8(text);
}

void MainFrameModule::note_field_edit(const Value& object) {
    auto store = elements::elements_of(owner());
    if (!store)
        return;
    auto lock = elements::lock_model();
    bool held = false;
    if (auto element = object.object_as<elements::Element>()) {
        const auto slots = store->element_slots();
        held = std::find(slots.begin(), slots.end(), element) != slots.end();
    } else if (auto operation = object.object_as<elements::LaserOperation>()) {
        const auto slots = store->operation_slots();
        held = std::find(slots.begin(), slots.end(), operation) != slots.end();
    }
    if (held)
        store->design_edited();
}

void MainFrameModule::show_title(const std::optional<std::filesystem::path>& path) {
    MainFrame* frame = this->frame();
    if (!frame)
        return;
    std::string title =
        fmt::format(fmt::runtime(tr_utf8("Vantrel V{}")), owner().device_root().device_version());
    if (path)
        title += " - " + path->string();
    frame->SetTitle(wxString::FromUTF8(title));
}

} // namespace vantrel::gui
