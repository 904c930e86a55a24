/*
 * Answers every call of the Prompts interface without showing anything, for tests: each call first
 * appends an Asked record, then returns a scripted answer. Paths and texts are queued by
 * answer_paths and answer_texts and handed out front first, one per call, with an empty queue
 * giving nullopt as a cancel. confirm, save_changes, font and colour return the public answer
 * fields as they stand. One mutex covers the record and both queues, so calls from several threads
 * each add a whole record. A test sets the answers before the code under it prompts, then reads
 * asked() or count().
 */
#pragma once
// Prompts for tests: records every question and answers from a script.
#include <deque>
#include <mutex>

#include "gui/prompts.h"

namespace vantrel::gui::testing {

class ScriptedPrompts final : public Prompts {
public:
    // One question as it was put: the kind it was recorded under, its title, its text (the
    // wildcard for file dialogs, the initial family for font, the initial colour for colour) and a
    // preset that only text_entry fills.
    struct Asked {
        std::string kind; // "message", "confirm", "changes", "open", "save", "text",
                          // "password", "font", "colour"
        std::string title;
        std::string text;
        std::string preset;
    };

    void message(const std::string& title, const std::string& text, PromptIcon) override {
        record("message", title, text);
    }
    bool confirm(const std::string& title, const std::string& text) override {
        record("confirm", title, text);
        std::lock_guard lock(mutex_);
        return confirm_answer;
    }
    SaveChoice save_changes(const std::string& title, const std::string& text) override {
        record("changes", title, text);
        std::lock_guard lock(mutex_);
        return save_answer;
    }
    std::optional<std::filesystem::path> open_file(const std::string& title,
                                                   const std::string& wildcard) override {
        record("open", title, wildcard);
        return next_path();
    }
    std::optional<std::filesystem::path> save_file(const std::string& title,
                                                   const std::string& wildcard) override {
        record("save", title, wildcard);
        return next_path();
    }

    std::optional<std::string> text_entry(const std::string& title, const std::string& message,
                                          const std::string& preset = {}) override {
        record("text", title, message, preset);
        return next_text();
    }
    std::optional<std::string> password(const std::string& title,
                                        const std::string& message) override {
        record("password", title, message);
        return next_text();
    }
    std::optional<FontChoice> font(const std::optional<FontChoice>& initial) override {
        // A font question has no title; the initial family, if any, goes in the text so a test can
        // check what the dialog started from.
        record("font", "", initial ? initial->family : std::string());
        std::lock_guard lock(mutex_);
        return font_answer;
    }
    std::optional<std::uint32_t> colour(std::optional<std::uint32_t> initial) override {
        // The initial colour is recorded in decimal, so an initial 0xFF0000 shows as "16711680";
        // none records an empty text.
        record("colour", "", initial ? std::to_string(*initial) : std::string());
        std::lock_guard lock(mutex_);
        return colour_answer;
    }

    std::vector<Asked> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // Counts over a copy taken under the lock, so the loop runs without holding it; after two
    // confirms and a message, count("confirm") is 2.
    std::size_t count(const std::string& kind) const {
        std::size_t n = 0;
        for (const auto& a : asked())
            n += a.kind == kind;
        return n;
    }
    // Replaces any paths still queued; open_file and save_file share this one queue, so a test
    // that expects both gets the paths in the order asked.
    void answer_paths(std::vector<std::filesystem::path> paths) {
        std::lock_guard lock(mutex_);
        paths_.assign(paths.begin(), paths.end());
    }
    // The answers of text_entry and password, in turn; once used up, each is a cancel.
    void answer_texts(std::vector<std::string> texts) {
        std::lock_guard lock(mutex_);
        texts_.assign(texts.begin(), texts.end());
    }
    // Forgets only the questions; the queued paths and texts and the answer fields stay as set.
    void clear() {
        std::lock_guard lock(mutex_);
        asked_.clear();
    }

    bool confirm_answer = true;
    // Discard: a test that changed the design and closes the frame goes on as it did before
    // the question was asked.
    SaveChoice save_answer = SaveChoice::Discard;
    // Empty by default, so colour and font answer as a cancel unless a test sets them.
    std::optional<std::uint32_t> colour_answer;
    std::optional<FontChoice> font_answer;

private:
    void record(const char* kind, const std::string& title, const std::string& text,
                const std::string& preset = {}) {
        std::lock_guard lock(mutex_);
        asked_.push_back({kind, title, text, preset});
    }
    std::optional<std::string> next_text() {
        std::lock_guard lock(mutex_);
        if (texts_.empty())
            return std::nullopt;
        auto text = texts_.front();
        texts_.pop_front();
        return text;
    }
    // Takes the front path, so paths go out in the order given, and each is used once.
    std::optional<std::filesystem::path> next_path() {
        std::lock_guard lock(mutex_);
        if (paths_.empty())
            return std::nullopt;
        auto path = paths_.front();
        paths_.pop_front();
        return path;
    }

    mutable std::mutex mutex_;
    std::vector<Asked> asked_;
    std::deque<std::filesystem::path> paths_;
    std::deque<std::string> texts_;
};

} // namespace vantrel::gui::testing
