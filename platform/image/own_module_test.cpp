/*
 * Checks loading of the program's own shared modules. A name that cannot be found, or a file that
 * is no shared object, gives a null handle and a non-empty error, and the missing case's error
 * names the module. Symbol lookup on such a result gives null. The codecs module is opened once
 * per process, and its entry reports the expected version. Its encode and decode round-trip a
 * small BMP, report truncated data as corrupt with the output emptied, and refuse an unknown
 * format.
 */
#include "platform/image/codec.h"
#include "platform/image/codecs_module.h"
#include "platform/image/own_module.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vantrel::image {
namespace {

TEST(OwnModule, MissingOrForeignModuleOpensNothingAndSaysWhy) {
    const OwnModule missing = open_own_module("libvantrel_no_such_module.so", "/no/such/file.so");
    EXPECT_EQ(missing.handle, nullptr);
    EXPECT_NE(missing.error.find("libvantrel_no_such_module.so"), std::string::npos);
    EXPECT_EQ(own_module_symbol(missing, "anything"), nullptr);

    // A file that is no shared object is refused with the loader's reason, never run.
    const auto fake = std::filesystem::temp_directory_path() / "vantrel_not_a_module.so";
    // The temporary ofstream is destroyed at the end of this statement, so the file is flushed and
    // closed before the open attempt reads it.
    std::ofstream(fake) << "not an ELF file";
    const OwnModule foreign = open_own_module("libvantrel_no_such_module.so", fake.string());
    std::filesystem::remove(fake);
    EXPECT_EQ(foreign.handle, nullptr);
    EXPECT_FALSE(foreign.error.empty());
}

TEST(OwnModule, CodecsModuleOpensOnceWithBothCodecs) {
    const CodecsEntry& first = codecs();
    // Comparing addresses shows that every call to codecs() returns the same entry rather than
    // opening the module again.
    EXPECT_EQ(&first, &codecs());
    EXPECT_EQ(first.version, codecs_entry_version);
    cv::Mat grey(4, 6, CV_8UC1, cv::Scalar(77)), decoded;
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(first.encode(".bmp", grey, bytes), CodecStatus::ok);
    ASSERT_EQ(first.decode(bytes.data(), bytes.size(), decoded), CodecStatus::ok);
    EXPECT_EQ(decoded.cols, 6);
    // Input that starts like a BMP but is far too short must give corrupt and leave decoded empty,
    // not a partial image.
    const std::uint8_t junk[] = {'B', 'M', 1, 2, 3};
    EXPECT_EQ(first.decode(junk, sizeof junk, decoded), CodecStatus::corrupt);
    EXPECT_TRUE(decoded.empty());
    EXPECT_EQ(first.encode(".nosuchformat", grey, bytes), CodecStatus::refused);
}

} // namespace
} // namespace vantrel::image
