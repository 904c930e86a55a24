// Every loader counts what it builds against the load's memory budget: a design past it is
// refused with a line naming the file, before it is built, and the store keeps what it had.
#include "io/dxf_loader.h"
#include "io/plt_loader.h"
#include "io/svg_format.h"
#include "io/testing/loader_test.h"
#include "kernel/elements/load_budget.h"

#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>

namespace vantrel::io {
namespace {

// n short strokes side by side, none touching another.
std::string svg_strokes(int n) {
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" "
                      "height=\"100mm\" viewBox=\"0 0 1000 100\">";
    for (int i = 0; i < n; ++i)
        out += fmt::format("<path d=\"M{},0 L{},10\" stroke=\"red\"/>", i * 2, i * 2);
    return out + "</svg>";
}

std::string dxf_strokes(int n) {
    std::string out = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i)
        out += fmt::format("0\nLINE\n8\n0\n10\n{}\n20\n0\n11\n{}\n21\n10\n", i * 2, i * 2);
    return out + "0\nENDSEC\n0\nEOF\n";
}

std::string plt_strokes(int n) {
    std::string out = "IN;";
    for (int i = 0; i < n; ++i)
        out += fmt::format("PU{},0;PD{},100;", i * 200, i * 200);
    return out;
}

struct BudgetCase {
    const char* name;
    const char* file;
    std::function<std::shared_ptr<const elements::Loader>()> loader;
    std::function<std::string(int)> text;
};

class LoadBudgets : public testing::LoaderTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(LoadBudgets, ADesignPastTheBudgetIsRefusedAndOneWithinItLoads) {
    const auto& c = GetParam();
    // 400 strokes hold some 400 KB; 64 KB is room for a few dozen.
    options.memory_budget = std::size_t{64} << 10;
    expect_refused(c.loader(), c.file, c.text(400),
                   "would take more than 64 KB of memory, the most one load may build; nothing "
                   "was loaded");
    // The same design within the least budget, and a small one within the small budget.
    for (const auto& [budget, strokes] :
         {std::pair{elements::least_load_budget_bytes, 400}, std::pair{std::size_t{64} << 10, 5}}) {
        options.memory_budget = budget;
        const auto loaded = store->load(file(c.file, c.text(strokes)), options);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->elements.size(), static_cast<std::size_t>(strokes));
    }
}

// With no budget given the store takes the setting, and the refusal names it.
TEST_P(LoadBudgets, TheStoreTakesTheSettingAndTheRefusalNamesIt) {
    const auto& c = GetParam();
    kernel->setting(ValueType::Int, vantrel::settings::load_memory_limit.key,
                    Value(std::int64_t{1}));
    // Some 4 MB of strokes.
    expect_refused(c.loader(), c.file, c.text(4000),
                   "would take more than 1 MB of memory, the most one load may build (setting "
                   "`load_memory_limit`); nothing was loaded");
}

INSTANTIATE_TEST_SUITE_P(
    Loaders, LoadBudgets,
    ::testing::Values(
        BudgetCase{"svg", "strokes.svg", [] { return std::make_shared<SvgLoader>(); }, svg_strokes},
        BudgetCase{"dxf", "strokes.dxf", [] { return std::make_shared<DxfLoader>(); }, dxf_strokes},
        BudgetCase{"plt", "strokes.plt", [] { return std::make_shared<PltLoader>(); },
                   plt_strokes}),
    [](const auto& info) { return std::string(info.param.name); });

// The machine's half, the file's size and the least budget: whichever binds is named.
TEST(LoadBudgetFor, TheSettingBindsLargeFilesAndTheFileSizeBindsSmallOnes) {
    constexpr std::uintmax_t kb = 1024, mb = kb * 1024;
    struct Case {
        std::uintmax_t file_bytes;
        std::int64_t limit_mb;
        std::uintmax_t bytes;
        const char* source;
    };
    const Case cases[] = {
        // A tiny file that would grow without bound: the least budget, as before the setting.
        {2 * kb, 12'288, 512 * mb, " from a file of 2 KB"},
        // A 105 MB drawing on a machine of 24 GB: 64 times the file.
        {105 * mb, 12'288, 105 * mb * 64, " from a file of 105 MB"},
        // The setting below what the file would allow.
        {105 * mb, 1'024, 1'024 * mb, " (setting `load_memory_limit`)"},
        {0, 100, 100 * mb, " (setting `load_memory_limit`)"},
    };
    for (const Case& c : cases) {
        const elements::LoadBudgetLimit limit = elements::load_budget_for(c.file_bytes, c.limit_mb);
        EXPECT_EQ(limit.bytes, c.bytes) << c.file_bytes << " " << c.limit_mb;
        EXPECT_EQ(limit.source, c.source) << c.file_bytes << " " << c.limit_mb;
    }
    EXPECT_GE(elements::machine_load_memory_limit_mb(), 512);
}

} // namespace
} // namespace vantrel::io
