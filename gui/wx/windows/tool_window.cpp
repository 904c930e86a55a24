#include "gui/wx/windows/tool_window.h"

#include "gui/wx/app.h"
#include "gui/wx/icons.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/pending_edit.h"
#include "kernel/kernel.h"
#include "kernel/state.h"

#include <vector>

namespace vantrel::gui {

wxWindow* window_parent(const OpenArgs& args) {
    const std::any* first =
        args.positional.empty() ? args.keywords.find("parent") : &args.positional.front();
    if (!first)
        return nullptr;
    if (auto* window = std::any_cast<wxWindow*>(first))
        return *window;
    if (auto* object = std::any_cast<std::shared_ptr<Object>>(first))
        if (auto* owner = dynamic_cast<FrameOwner*>(object->get()))
            return owner->frame_window();
    return nullptr;
}

void accelerator_table(wxTopLevelWindow& window, std::span<const wxAcceleratorEntry> own_keys) {
    std::vector<wxAcceleratorEntry> keys{
        wxAcceleratorEntry(wxACCEL_CTRL, 'W', CLOSE_ACCELERATOR_ID)};
    keys.insert(keys.end(), own_keys.begin(), own_keys.end());
    window.SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    wxWeakRef<wxTopLevelWindow> target = &window;
    window.Bind(
        wxEVT_MENU,
        [target](wxCommandEvent&) {
            if (target)
                target->Close();
        },
        CLOSE_ACCELERATOR_ID);
}

long window_style(const WindowSpec& spec, bool has_parent) {
    long style = wxDEFAULT_FRAME_STYLE;
    const long floating = has_parent ? wxFRAME_FLOAT_ON_PARENT | wxTAB_TRAVERSAL : 0;
    switch (spec.style) {
    case FrameStyle::FloatsOnParent:
        return style | floating;
    case FrameStyle::Plain:
        return style;
    case FrameStyle::StaysOnTop:
        return style | wxSTAY_ON_TOP | floating;
    }
    return style;
}

// --- the frame -------------------------------------------------------------------------------

ToolFrame::ToolFrame(wxWindow* parent, long style)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style) {
    Bind(wxEVT_CLOSE_WINDOW, &ToolFrame::on_close, this);
}

ToolFrame::~ToolFrame() {
    if (auto module = module_.lock())
        module->frame_destroyed();
}

void ToolFrame::on_close(wxCloseEvent& event) {
    // Pinned: the device drops its reference while the instance closes.
    auto module = module_.lock();
    if (!module || module->close_requested(event.CanVeto()))
        event.Skip();
    else
        event.Veto();
}

// --- the module ------------------------------------------------------------------------------

namespace {

const WindowSpec& spec_of(const char* name) {
    if (const WindowSpec* spec = find_window_spec(name))
        return *spec;
    throw LookupError(std::string("No window is described as '") + name + "'");
}

} // namespace

ToolWindow::ToolWindow(const char* name, const OpenArgs& args)
    : ToolWindow(spec_of(name), args) {}

ToolWindow::ToolWindow(const WindowSpec& spec, const OpenArgs& args)
    : ToolWindow(spec, args,
                 [](wxWindow* parent, long style) { return new ToolFrame(parent, style); }) {}

ToolWindow::ToolWindow(const WindowSpec& spec, const OpenArgs& args, const FrameMaker& make_frame)
    : Module(spec.name)
    , spec_(&spec)
    , parent_(window_parent(args))
    , listeners_([](std::function<void()> fn) { run_on_gui(std::move(fn)); }) {
    ToolFrame* frame = make_frame(parent_.get(), window_style(*spec_, parent_.get() != nullptr));
    frame_ = frame;
    frame->SetSize(spec_->width, spec_->height);
    // A window without a picture of its own shows the program's at the size of the others:
    // left without one, it is shown with its parent's, the main frame's 100 px picture.
    wxIcon frame_icon;
    if (const InvertibleIcon* picture = find_icon(spec_->icon))
        frame_icon.CopyFromBitmap(picture->GetBitmap());
    else if (frame->GetIcons().IsEmpty())
        frame_icon.CopyFromBitmap(
            wxBitmap(icon("icon_ferrowin").image().Scale(50, 50, wxIMAGE_QUALITY_HIGH)));
    if (frame_icon.IsOk())
        frame->SetIcon(frame_icon);
    frame->SetTitle(spec_->translated ? tr(spec_->title) : wx_text(spec_->title));
    if (parent_ && spec_->ctrl_w)
        accelerator_table(*frame);
}

ToolWindow::~ToolWindow() {
    // Never opened (a constructor refused its arguments) or never closed: the frame goes too.
    if (ToolFrame* frame = frame_.get()) {
        frame->forget_module();
        frame->Destroy();
    }
}

void ToolWindow::initialize(Channel& channel) {
    frame_->set_module(std::static_pointer_cast<ToolWindow>(shared_from_this()));
    on_open(channel);
    frame_->Layout();
    frame_->Show();
}

void ToolWindow::finalize(Channel& channel) {
    // Every way a window ends passes here: the text the focused field shows is stored, before
    // the window lets go of what it edits on the GUI thread, else (the console's scheduler
    // thread) there just before the frame goes. A device shutting down has stored its
    // settings already and takes no more.
    const bool on_gui = wxIsMainThread();
    if (on_gui)
        if (ToolFrame* frame = this->frame())
            commit_pending_edit(*frame);
    on_close(channel);
    listeners_.clear();
    close_frame_later(!on_gui && owner().state != STATE_TERMINATE);
}

void ToolWindow::shutdown(Channel&) {
    close_frame_later(false);
}

void ToolWindow::close_frame_later(bool commit_edit) {
    // A device's shutdown runs this on its scheduler thread: the frame is touched only on the
    // GUI thread, and this module stays alive until it has been.
    auto self = std::static_pointer_cast<ToolWindow>(shared_from_this());
    static_cast<Kernel&>(owner().device_root()).run_later([self, commit_edit] {
        if (ToolFrame* frame = self->frame()) {
            if (commit_edit)
                commit_pending_edit(*frame);
            frame->Close();
        }
    });
}

void ToolWindow::frame_destroyed() {
    frame_ = nullptr;
    if (state == STATE_END || !device())
        return;
    state = STATE_END;
    auto self = shared_from_this();
    device()->close("window", name());
}

bool ToolWindow::close_requested(bool can_veto) {
    Device* owner = device();
    // Closed by the program and detached since: nothing left to do but go.
    if (!owner)
        return true;
    // The close request that finalize makes while the first one runs.
    if (state == STATE_END)
        return !can_veto;
    state = STATE_END;
    auto self = shared_from_this();
    owner->close("window", name());
    return true;
}

} // namespace vantrel::gui
