// Mutated DXF and HPGL files: every load either gives a result or fails with a FileError
// naming the file and a line; nothing else escapes, nothing crashes (run under ASan and UBSan
// by scripts/test --asan) and nothing hangs.
#include "io/dxf_loader.h"
#include "io/loader_support.h"
#include "io/testing/loader_test.h"
#include "io/plt_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

namespace vantrel::io {
namespace {

const std::filesystem::path data = VANTREL_TESTDATA;

// Edits that keep most of the structure (so the reader gets deep) and some that break it.
std::string mutate(std::mt19937& rng, std::string s, std::string_view alphabet) {
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < edits && !s.empty(); ++k) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 6) {
        case 0: s[at] = alphabet[rng() % alphabet.size()]; break;
        case 1: s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), alphabet[rng() % alphabet.size()]); break;
        case 2: s.erase(at, 1 + rng() % 8); break;
        case 3: s[at] = static_cast<char>(rng() % 256); break;
        case 4: { // repeat a stretch, as a duplicated group or entity would
            const std::size_t n = std::min<std::size_t>(s.size() - at, 1 + rng() % 200);
            s.insert(at, s.substr(at, n));
            break;
        }
        default: s.resize(at); break;
        }
    }
    return s;
}

class LoaderFuzz : public testing::LoaderTest {
protected:
    void run(const elements::Loader& loader, const std::vector<std::string>& seeds,
             std::string_view alphabet, const char* name, int rounds, unsigned seed) {
        std::mt19937 rng(seed);
        kernel->set_attr("dxf_center", Value(true));
        for (int i = 0; i < rounds; ++i) {
            const std::string text = mutate(rng, seeds[rng() % seeds.size()], alphabet);
            const auto p = file(name, text);
            try {
                auto outcome = loader.load(*kernel, p, options);
                ASSERT_TRUE(std::holds_alternative<elements::LoadResult>(outcome));
            } catch (const elements::FileError& error) {
                ASSERT_EQ(error.path(), p.string());
                ASSERT_THAT(error.reason(), ::testing::StartsWith("line ")) << text;
            }
        }
    }
};

TEST_F(LoaderFuzz, MutatedDxf) {
    std::vector<std::string> seeds;
    for (const char* f : {"ezdxf_r12.dxf", "ezdxf_r2000.dxf", "rect.dxf", "cycle.dxf"})
        seeds.push_back(read_file_bytes(data / f));
    run(DxfLoader(), seeds, "0123456789.-\n \r\tABCDEFGHIJKLMNOPQRSTUVWXYZ$e", "m.dxf", 600, 7);
}

TEST_F(LoaderFuzz, MutatedPlt) {
    const std::vector<std::string> seeds = {
        read_file_bytes(data / "square_1in.plt"),
        "IN;PA;PU100,100;PD200,100,200,200;PU200,200;PD200,300;LT1,2;SP1;PD-5,-5;PA;"};
    run(PltLoader(), seeds, "0123456789,;-+ \nPUDALTSIN.", "m.plt", 800, 11);
}

} // namespace
} // namespace vantrel::io
