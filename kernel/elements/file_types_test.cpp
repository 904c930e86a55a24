/*
 * Tests how the element store picks a loader or saver by a path's ending, regardless of case, and
 * what a load or a save leaves behind. FakeLoader appends each call to the fixture's shared log
 * string, reports half done, and then answers with a result, a not-found, a decline or an
 * exception, as its public fields say. FakeSaver writes a fixed svg text and can throw after
 * writing it. The FileTypes fixture registers three loaders in the order plt, svg, dxf, and adds
 * one saver only when a test asks for it. Tests then check the log, the store's elements, files,
 * operations and note, and the files on disk.
 */
#include "kernel/elements/testing/store_test.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace vantrel::elements {
namespace {

using testing::StoreTest;

// A loader that reads nothing: it answers as told and records what it was asked.
class FakeLoader : public Loader {
public:
    // Result builds a LoadResult. NotFound and Declined return the store's own outcome types.
    // Throw raises a runtime_error, whose message the store is expected to prefix with the path
    // and ": ".
    enum class Answer { Result, NotFound, Declined, Throw };
    // log is not owned: it points at the fixture's string, so every loader in one test appends to
    // the same record.
    FakeLoader(std::string description, std::string ext, std::string* log)
        : description_(std::move(description))
        , ext_(std::move(ext))
        , log_(log) {}
    // One type per loader: its description, its single extension, and a mime made by prefixing
    // "image/", e.g. "image/plt". These are what the dialog wildcard strings are built from.
    std::vector<FileType> load_types() const override {
        return {{description_, {ext_}, "image/" + ext_}};
    }
    // The log entry comes first, so a call that later declines or throws still shows. For example,
    // the svg loader asked for "/tmp/a.svg" adds "Scalable Vector Graphics:a.svg;".
    LoadOutcome load(Device&, const std::filesystem::path& path,
                     const LoadOptions& options) const override {
        *log_ += description_ + ":" + path.filename().string() + ";";
        // The 0.5 the progress test expects to hear before the store's own 1.0. In the cancel part
        // of that test, the callback raises the cancel flag here, so the cancel arrives while a
        // loader is running.
        options.report(0.5);
        switch (answer) {
        case Answer::NotFound:
            return FileNotFound{};
        case Answer::Declined:
            return LoadDeclined{};
        case Answer::Throw:
            throw std::runtime_error("unexpected end of file at line 3");
        case Answer::Result:
            break;
        }
        LoadResult r;
        // One diagonal path element. Its extent is set separately below as y from 0 to 10, which
        // the result test reads back as max_y 10.
        r.elements = {Element::make(geom::parse_path("M0,0 L10,10"))};
        // ops and note stay empty optionals unless a test sets them. A set ops is expected to
        // replace the store's operations.
        r.ops = ops;
        r.note = note;
        r.pathname = path.string();
        r.basename = path.filename().string();
        r.extent = YExtent{0, 10};
        return r;
    }
    // Changed by tests between loads; Result is the default, so an untouched loader always answers
    // with elements.
    Answer answer = Answer::Result;
    std::optional<std::vector<OperationPtr>> ops;
    std::optional<std::string> note;

private:
    std::string description_, ext_;
    std::string* log_;
};

class FakeSaver : public Saver {
public:
    // With fail set, save throws only after it has written its text, so the output stream already
    // holds data when the error arises.
    explicit FakeSaver(bool fail)
        : fail_(fail) {}
    std::vector<FileType> save_types() const override {
        return {{"Scalable Vector Graphics", {"svg"}, "image/svg+xml"}};
    }
    // The text is longer than the 8-byte file-size limit the limit test sets. The version is
    // whatever the store passes, "default" in these tests.
    void save(Device&, std::ostream& out, std::string_view version) const override {
        out << "<svg version='" << version << "'/>";
        if (fail_)
            throw std::runtime_error("disk full");
    }
    using Saver::save;

private:
    bool fail_;
};

// Each test gets a store with three fake loaders whose log and answers it can read and set.
class FileTypes : public StoreTest {
protected:
    FileTypes() {
        // Registration order is the order checked in the dialog string, both in "All valid types"
        // and in the per-type entries.
        plt = add("PltLoader", "PLT Format", "plt");
        svg = add("SVGLoader", "Scalable Vector Graphics", "svg");
        dxf = add("DxfLoader", "Drawing Exchange Format", "dxf");
    }
    // The same shared loader is handed to loader_entry and returned. Tests rely on this: a change
    // to answer, ops or note here is seen by later loads.
    std::shared_ptr<FakeLoader> add(std::string name, std::string description, std::string ext) {
        auto loader = std::make_shared<FakeLoader>(std::move(description), std::move(ext), &log);
        kernel->register_class("load", name, loader_entry(name, loader));
        return loader;
    }
    // Only tests that call this have a saver, so save_types and save see nothing otherwise.
    void add_saver(bool fail) {
        kernel->register_class("save", "SVGWriter",
                               saver_entry("SVGWriter", std::make_shared<FakeSaver>(fail)));
    }
    std::string log;
    std::shared_ptr<FakeLoader> plt, svg, dxf;
};

// The full form starts with "All valid types", followed by every extension joined by ';', then
// lists each type as "Description (ext)|*.ext". Passing false drops the combined entry.
TEST_F(FileTypes, DialogWildcards) {
    EXPECT_EQ(store->load_types(),
              "All valid types|*.plt;*.svg;*.dxf|PLT Format (plt)|*.plt|Scalable Vector "
              "Graphics (svg)|*.svg|Drawing Exchange Format (dxf)|*.dxf");
    EXPECT_EQ(store->load_types(false),
              "PLT Format (plt)|*.plt|Scalable Vector Graphics (svg)|*.svg|Drawing Exchange "
              "Format (dxf)|*.dxf");
    add_saver(false);
    EXPECT_EQ(store->save_types(), "Scalable Vector Graphics (svg)|*.svg");
}

// One path, and the log it should produce; the name becomes the test's suffix.
struct SuffixCase {
    const char* name;
    const char* path;
    const char* asked; // the loaders called, in order
};

class LoaderChoice : public FileTypes, public ::testing::WithParamInterface<SuffixCase> {};

// Every fake answers Result by default, so a result exists exactly when some loader was asked,
// i.e. when the log is not empty.
TEST_P(LoaderChoice, ByTheLowerCasedEnding) {
    auto result = store->load(GetParam().path);
    EXPECT_EQ(log, GetParam().asked);
    EXPECT_EQ(result.has_value(), !log.empty());
}

// "art.xsvg" picks the svg loader because its name ends in "svg". "art.svgz" does not end in any
// registered extension, and neither does "README", so neither asks a loader.
INSTANTIATE_TEST_SUITE_P(
    Paths, LoaderChoice,
    ::testing::Values(SuffixCase{"upper_case_plt", "/tmp/X.PLT", "PLT Format:X.PLT;"},
                      SuffixCase{"upper_case_svg", "art.SVG", "Scalable Vector Graphics:art.SVG;"},
                      SuffixCase{"only_the_ending_counts", "art.xsvg",
                                 "Scalable Vector Graphics:art.xsvg;"},
                      SuffixCase{"svgz_matches_nothing", "art.svgz", ""},
                      SuffixCase{"no_extension", "README", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// load_default gives the store operations first, so the check below shows that the loaded ops
// replace them instead of joining them.
TEST_F(FileTypes, AResultAddsElementsRecordsTheFileAndReplacesOperationsAndNote) {
    store->load_default();
    auto engrave = LaserOperation::make({{"operation", Value("Engrave")}});
    svg->ops = std::vector<OperationPtr>{engrave};
    svg->note = "from the file";

    auto result = store->load("/work/art.svg");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->basename, "art.svg");
    EXPECT_EQ(result->pathname, "/work/art.svg");
    ASSERT_TRUE(result->extent);
    EXPECT_EQ(result->extent->max_y, 10);
    // The loaded elements land both in the store's element list and under their full path in
    // files().
    EXPECT_EQ(store->elems(), result->elements);
    EXPECT_EQ(store->files().at("/work/art.svg"), result->elements);
    EXPECT_EQ(store->operation_slots(), std::vector<OperationPtr>({engrave}));
    EXPECT_EQ(store->note(), "from the file");
    EXPECT_TRUE(engrave->children.empty()) << "loading does not classify";
}

// The second svg loader is registered after the first. Once the first declines, it is asked with
// the same path, so the log lists both in registration order.
TEST_F(FileTypes, ADecliningLoaderLetsTheNextTry) {
    auto second = add("OtherSvg", "Other", "svg");
    svg->answer = FakeLoader::Answer::Declined;
    EXPECT_TRUE(store->load("a.svg"));
    EXPECT_EQ(log, "Scalable Vector Graphics:a.svg;Other:a.svg;");
}

// A missing file and a failing loader both leave the store exactly as it was; the failure
// names the file and the reason.
TEST_F(FileTypes, FailuresLeaveTheStoreAsItWas) {
    auto kept = square(0, 0, 10);
    store->add_elem(kept);
    store->load_default();
    store->set_note("mine");
    auto ops_before = store->operation_slots();
    // An empty ops list means a failed load that wrongly applied its result would clear the
    // operations, which the check after the throw would catch.
    svg->ops = std::vector<OperationPtr>{};

    svg->answer = FakeLoader::Answer::NotFound;
    EXPECT_FALSE(store->load("missing.svg"));
    EXPECT_EQ(log, "Scalable Vector Graphics:missing.svg;") << "a missing file ends the search";

    svg->answer = FakeLoader::Answer::Throw;
    // The store wraps the loader's runtime_error in a FileError that carries the path and the
    // reason, joined by ": ".
    try {
        store->load("/in/broken.svg");
        // Reached only if load returned instead of throwing.
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), "/in/broken.svg");
        EXPECT_STREQ(e.what(), "/in/broken.svg: unexpected end of file at line 3");
    }
    EXPECT_EQ(store->element_slots(), std::vector<ElementPtr>({kept}));
    EXPECT_EQ(store->operation_slots(), ops_before);
    EXPECT_EQ(store->note(), "mine");
    EXPECT_TRUE(store->files().empty());
}

// The caller hears the fraction done; a cancel, before the loader starts or while it runs,
// ends the load with Cancelled and leaves the store as it was.
TEST_F(FileTypes, ProgressReachesOneAndACancelledLoadChangesNothing) {
    std::vector<double> heard;
    std::atomic<bool> cancel{false};
    LoadOptions options;
    options.progress = [&](double fraction) { heard.push_back(fraction); };
    options.cancel = &cancel;
    // Nothing cancels this first load, so it hears the loader's 0.5 and then the store's 1.0.
    ASSERT_TRUE(store->load("a.svg", options));
    EXPECT_EQ(heard, (std::vector<double>{0.5, 1.0}));

    auto elements_before = store->element_slots();
    auto files_before = store->files();
    // The new callback raises the flag at the loader's 0.5 report, so this load is cancelled while
    // it runs.
    options.progress = [&](double) { cancel = true; };
    EXPECT_THROW(store->load("b.svg", options), Cancelled);
    EXPECT_EQ(store->element_slots(), elements_before);
    EXPECT_EQ(store->files(), files_before);

    // The flag is still true from b.svg, so c.svg is cancelled before any loader starts. Clearing
    // the log lets that show as an empty log.
    log.clear();
    EXPECT_THROW(store->load("c.svg", options), Cancelled);
    EXPECT_EQ(log, "") << "a load cancelled before it starts asks no loader";
    EXPECT_EQ(store->element_slots(), elements_before);
}

// No saver takes ".dxf", so save returns false and creates no file. "out.SVG" matches the svg
// saver despite its case.
TEST_F(FileTypes, SavingPicksTheSaverByEnding) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "vantrel-save";
    std::filesystem::create_directories(folder);
    add_saver(false);
    EXPECT_FALSE(store->save(folder / "out.dxf"));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.dxf"));
    ASSERT_TRUE(store->save(folder / "out.SVG"));
    std::ifstream in(folder / "out.SVG");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "<svg version='default'/>");
    std::filesystem::remove_all(folder);
}

// The saver writes and then throws. The old content survives, and the folder still holds just one
// entry, so no partial or temporary file is left.
TEST_F(FileTypes, AFailedSaveKeepsTheFileThatWasThere) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "vantrel-save-fail";
    std::filesystem::create_directories(folder);
    const auto file = folder / "keep.svg";
    std::ofstream(file) << "precious";
    add_saver(true);
    EXPECT_THROW(store->save(file), FileError);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "precious");
    // Counts the folder's entries; the original file alone gives 1.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
        << "no temporary file left behind";
    std::filesystem::remove_all(folder);
}

// Past the file-size limit the save fails with a message (no signal ends the test), the file
// there keeps its content, and no temporary file is left beside it.
TEST_F(FileTypes, ASaveOverTheFileSizeLimitFailsCleanly) {
    namespace fs = std::filesystem;
    // Clearing the folder first keeps leftovers from an earlier run from spoiling the entry count.
    const auto folder = fs::path(::testing::TempDir()) / "vantrel-save-limit";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto file = folder / "big.svg";
    std::ofstream(file) << "old";
    add_saver(false);
    // RLIMIT_FSIZE caps how large this process may make a file. Writing past it raises SIGXFSZ,
    // whose default action ends the process.
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 8; // fewer bytes than the saver writes
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string reason;
    try {
        store->save(file);
    } catch (const FileError& error) {
        reason = error.reason();
    }
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    // The old limit is already restored here, so these checks and later tests run without the
    // 8-byte cap.
    EXPECT_EQ(reason, "writing the file failed");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "no temporary file left";
    fs::remove_all(folder);
}

// A saved file keeps the mode of the one it replaces (a private file stays private), a link
// is written through to its file, and what is not a regular file is never replaced.
TEST_F(FileTypes, SavingKeepsModesAndNeverReplacesLinksOrDevices) {
    namespace fs = std::filesystem;
    // "elsewhere" holds the symlink's target, so the link and its file live in different
    // directories.
    const auto folder = fs::path(::testing::TempDir()) / "vantrel-save-modes";
    fs::remove_all(folder);
    fs::create_directories(folder / "elsewhere");
    add_saver(false);
    const auto read = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // Masking with perms::all keeps only the owner, group and others bits. Here owner_only means
    // read and write for the owner alone.
    const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    constexpr auto owner_only = fs::perms::owner_read | fs::perms::owner_write;

    const auto secret = folder / "secret.svg";
    std::ofstream(secret) << "old";
    fs::permissions(secret, owner_only);
    ASSERT_TRUE(store->save(secret));
    EXPECT_EQ(read(secret), "<svg version='default'/>");
    EXPECT_EQ(mode(secret), owner_only);

    const auto target = folder / "elsewhere" / "real.svg";
    std::ofstream(target) << "old";
    fs::permissions(target, owner_only);
    // link.svg points at target. After the save, link.svg must still be a link, and target holds
    // the new text with its 0600 mode.
    fs::create_symlink(target, folder / "link.svg");
    ASSERT_TRUE(store->save(folder / "link.svg"));
    EXPECT_TRUE(fs::is_symlink(folder / "link.svg"));
    EXPECT_EQ(read(target), "<svg version='default'/>");
    EXPECT_EQ(mode(target), owner_only);

    // A hard link is written through too: both names see the new content.
    const auto first = folder / "first.svg", second = folder / "second.svg";
    std::ofstream(first) << "old";
    // After the save the link count is still 2, so first and second still name one file, and both
    // show the new text.
    fs::create_hard_link(first, second);
    ASSERT_TRUE(store->save(second));
    EXPECT_EQ(read(first), "<svg version='default'/>");
    EXPECT_EQ(fs::hard_link_count(first), 2u);

    // A dangling symlink and a FIFO must both fail with FileError, and neither may be turned into
    // a regular file.
    fs::create_symlink(folder / "missing.svg", folder / "dangling.svg");
    ASSERT_EQ(::mkfifo((folder / "pipe.svg").c_str(), 0600), 0);
    for (const char* name : {"dangling.svg", "pipe.svg"}) {
        EXPECT_THROW(store->save(folder / name), FileError) << name;
        EXPECT_FALSE(fs::is_regular_file(folder / name)) << name;
    }
    // Saving through the dangling link must not create the file it points at.
    EXPECT_FALSE(fs::exists(folder / "missing.svg"));
    fs::remove_all(folder);
}

} // namespace
} // namespace vantrel::elements
