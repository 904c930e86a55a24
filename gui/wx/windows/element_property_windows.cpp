/*
 * Provides the path, text and image property windows, each a wx view over a presenter it owns. The
 * presenter is built with the window as its view interface, a store and hooks from element_hooks.
 * Widget edits are forwarded to the presenter, and the presenter writes back through the show_*
 * methods. The element from the open arguments is shown in the constructor or in on_open and then
 * released, while restore shows the element from new arguments. filling_, held by EchoGuard during
 * a write, keeps the presenter's own writes from coming back to it as edits.
 */
#include "gui/wx/windows/element_property_windows.h"

#include "gui/echo_guard.h"
#include "gui/window_names.h"
#include "gui/windows/image_rules.h"
#include "gui/windows/property_target.h"
#include "gui/wx/icons.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/property_support.h"
#include "gui/wx/windows/window_factories.h"
#include "kernel/console_line.h"

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace vantrel::gui {

namespace {

elements::ElementPtr element_of(const OpenArgs& args, const char* window) {
    return property_target<elements::Element>(args, window, "an element");
}

// Only red, green and blue are passed, so the wx colour is opaque.
wxColour wx_colour(const geom::Color& c) {
    return wxColour(c.red(), c.green(), c.blue());
}

} // namespace

// The hooks capture the window by reference and each does nothing when window.device() is null.
// Path and text windows pass true, which signals refresh_scene with an integer 0; the image window
// passes false, which signals it with no argument.
ElementHooks element_hooks(ToolWindow& window, bool refresh_with_zero) {
    return {
        .changed =
            [&window](const elements::ElementPtr& e) {
                // Sends the changed element itself with the element_property_update signal.
                if (Device* d = window.device())
                    d->signal("element_property_update", {Value(e)});
            },
        .refresh_scene =
            [&window, refresh_with_zero] {
                if (Device* d = window.device()) {
                    if (refresh_with_zero)
                        d->signal("refresh_scene", {Value(std::int64_t{0})});
                    else
                        d->signal("refresh_scene");
                }
            },
        .console =
            [&window](const std::string& line) {
                if (Device* d = window.device())
                    console_line(*d, line);
            },
    };
}

// --- Path ---

PathPropertyWindow::PathPropertyWindow(Device& device, const OpenArgs& args)
    : ToolWindow(window_names::PathProperty, args)
    , initial_(element_of(args, window_names::PathProperty))
    , presenter_(std::make_unique<PathProperty>(static_cast<PathPropertyView&>(*this),
                                                store_of(device, window_names::PathProperty),
                                                element_hooks(*this, true))) {
    ToolFrame* frame = this->frame();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    id_ = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxTE_PROCESS_ENTER);
    palette_ = new ColourPalettePanel(
        frame, [this](PaintBox box, const auto& colour) { presenter_->paint_chosen(box, colour); });
    sizer->Add(id_, 0, wxEXPAND | wxALL, 2);
    sizer->Add(palette_, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Centre();
    // Filled before the handler is bound: the first filling is no edit.
    presenter_->show(initial_);
    // The same handler serves typing and Enter; while filling_ is set, the text written by show_id
    // is not sent back as an id edit.
    const auto edited = [this](wxCommandEvent&) {
        if (!filling_)
            presenter_->id_edited(utf8(id_->GetValue()));
    };
    id_->Bind(wxEVT_TEXT, edited);
    id_->Bind(wxEVT_TEXT_ENTER, edited);
}

void PathPropertyWindow::on_open(Channel&) {
    // Shown again once the window is open, then initial_ is released so the window no longer holds
    // the element.
    presenter_->show(initial_);
    initial_.reset();
}

void PathPropertyWindow::restore(const OpenArgs& args) {
    // Reuses an open window for the element in the new arguments.
    presenter_->show(element_of(args, window_names::PathProperty));
}

void PathPropertyWindow::show_id(const std::string& id) {
    EchoGuard filling(filling_);
    id_->ChangeValue(wx_text(id));
}

void PathPropertyWindow::show_id_background(std::optional<geom::Color> colour) {
    // No colour restores the white background.
    id_->SetBackgroundColour(colour ? wx_colour(*colour) : *wxWHITE);
    id_->Refresh();
}

std::shared_ptr<Object> make_path_property_window(Device& device, const OpenArgs& args) {
    return make_window<PathPropertyWindow>(device, args);
}

// --- Text ---

TextPropertyWindow::TextPropertyWindow(Device& device, const OpenArgs& args)
    : ToolWindow(window_names::TextProperty, args)
    , initial_(element_of(args, window_names::TextProperty))
    , presenter_(std::make_unique<TextProperty>(static_cast<TextPropertyView&>(*this),
                                                store_of(device, window_names::TextProperty),
                                                prompts_of(device), element_hooks(*this, true))) {
    // Throwing here aborts opening with WindowArgumentError when the element is not text.
    if (!initial_->is_text())
        throw WindowArgumentError("The window TextProperty needs a text element.");
    ToolFrame* frame = this->frame();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    text_ = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_PROCESS_ENTER);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    wxButton* font = nullptr;
    // Falls back to a translated text button when the icon is not found.
    if (const InvertibleIcon* icon = find_icon("icons8_choose_font_50"))
        font = new wxBitmapButton(frame, wxID_ANY, icon->GetBitmap());
    else
        font = new wxButton(frame, wxID_ANY, tr("Font"));
    label_ = new wxStaticText(frame, wxID_ANY, wxEmptyString);
    label_->SetFont(wxFont(16, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                           "Segoe UI"));
    line->Add(font, 0, wxALL, 2);
    line->Add(label_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    auto* palette = new ColourPalettePanel(
        frame, [this](PaintBox box, const auto& colour) { presenter_->paint_chosen(box, colour); });
    sizer->Add(text_, 0, wxEXPAND | wxALL, 2);
    sizer->Add(line, 0, wxEXPAND);
    sizer->Add(palette, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Centre();
    const auto edited = [this](wxCommandEvent&) {
        if (!filling_)
            presenter_->text_edited(utf8(text_->GetValue()));
    };
    text_->Bind(wxEVT_TEXT, edited);
    text_->Bind(wxEVT_TEXT_ENTER, edited);
    // The font choice itself is left to the presenter.
    font->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_->font_clicked(); });
}

void TextPropertyWindow::on_open(Channel&) {
    presenter_->show(initial_);
    initial_.reset();
}

void TextPropertyWindow::restore(const OpenArgs& args) {
    presenter_->show(element_of(args, window_names::TextProperty));
}

void TextPropertyWindow::show_text(const std::string& text) {
    EchoGuard filling(filling_);
    text_->ChangeValue(wx_text(text));
}

void TextPropertyWindow::show_label(const std::string& text, const std::optional<FontChoice>& font,
                                    std::optional<geom::Color> colour) {
    // The size is truncated to int; only "italic" and "bold" change style and weight, and any
    // other string gives normal.
    if (font)
        label_->SetFont(wxFont(static_cast<int>(font->size), wxFONTFAMILY_DEFAULT,
                               font->style == "italic" ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
                               font->weight == "bold" ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL,
                               false, wx_text(font->family)));
    if (colour)
        label_->SetForegroundColour(wx_colour(*colour));
    label_->SetLabel(wx_text(text));
    // Layout runs because a new font or text can change the label's size.
    if (ToolFrame* frame = this->frame())
        frame->Layout();
}

std::shared_ptr<Object> make_text_property_window(Device& device, const OpenArgs& args) {
    return make_window<TextPropertyWindow>(device, args);
}

// --- Image ---

ImagePropertyWindow::ImagePropertyWindow(Device& device, const OpenArgs& args)
    : ToolWindow(window_names::ImageProperty, args)
    , initial_(element_of(args, window_names::ImageProperty))
    , presenter_(std::make_unique<ImageProperty>(static_cast<ImagePropertyView&>(*this),
                                                 store_of(device, window_names::ImageProperty),
                                                 element_hooks(*this, false))) {
    // Throwing here aborts opening with WindowArgumentError when the element is not an image.
    if (!initial_->is_image())
        throw WindowArgumentError("The window ImageProperty needs an image element.");
    ToolFrame* frame = this->frame();
    auto* grid = new wxFlexGridSizer(2, wxSize(6, 4));
    grid->AddGrowableCol(1, 1);
    const auto label = [&](const char* text, const char* tooltip) {
        auto* l = new wxStaticText(frame, wxID_ANY, tr(text));
        l->SetToolTip(tr(tooltip));
        grid->Add(l, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    };
    label("DPP", "Dots Per Pixel");
    // A blank or a word keeps the step: never the least one, which would rescale the picture.
    step_ =
        new NumberField(frame, {.min = IMAGE_STEP_MIN, .max = IMAGE_STEP_MAX, .whole = true}, 1);
    // set_tip puts the scan-gap hint on the step field.
    step_->set_tip(tr("Scan gap / step size image native value."));
    grid->Add(step_, 1, wxEXPAND);
    label("DPI:", "Dots Per Inch");
    wxArrayString dpis;
    for (const auto& text : presenter_->steps().dpi_texts())
        dpis.Add(wx_text(text));
    // The first DPI text starts the combo; show_step later selects the entry that matches the
    // step.
    dpi_ = new wxComboBox(frame, wxID_ANY, dpis[0], wxDefaultPosition, wxDefaultSize, dpis);
    grid->Add(dpi_, 1, wxEXPAND);
    const char* names[] = {"X:", "Y:", "Width:", "Height:"};
    const char* tips[] = {"X property of image", "Y property of image", "Width property of image",
                          "Height property of image"};
    // The four position fields are display only: disabled, and filled by show_position in X, Y,
    // Width, Height order.
    for (int i = 0; i < 4; ++i) {
        label(names[i], "");
        position_[i] = new wxTextCtrl(frame, wxID_ANY);
        position_[i]->SetToolTip(tr(tips[i]));
        position_[i]->Disable();
        grid->Add(position_[i], 1, wxEXPAND);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 4);
    frame->SetSizer(sizer);
    frame->Centre();
    step_->on_taken = [this](double step) {
        // The cast drops any fraction of the taken step before it reaches the presenter.
        presenter_->step_chosen(static_cast<std::int64_t>(step));
    };
    dpi_->Bind(wxEVT_COMBOBOX,
               [this](wxCommandEvent&) { presenter_->dpi_chosen(dpi_->GetSelection()); });
}

void ImagePropertyWindow::on_open(Channel&) {
    presenter_->show(initial_);
    initial_.reset();
}

void ImagePropertyWindow::restore(const OpenArgs& args) {
    presenter_->show(element_of(args, window_names::ImageProperty));
}

void ImagePropertyWindow::show_step(std::int64_t step, std::optional<int> dpi_entry) {
    step_->show_number(static_cast<double>(step));
    // A step that no DPI entry matches clears the combo's selection.
    if (dpi_entry)
        dpi_->SetSelection(*dpi_entry);
    else
        dpi_->SetSelection(wxNOT_FOUND);
}

void ImagePropertyWindow::show_position(const std::array<std::string, 4>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        position_[i]->ChangeValue(wx_text(texts[i]));
}

std::shared_ptr<Object> make_image_property_window(Device& device, const OpenArgs& args) {
    return make_window<ImagePropertyWindow>(device, args);
}

} // namespace vantrel::gui
