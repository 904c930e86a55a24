#include "kernel/base/address_text.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct MaskCase {
    const char* name;
    const char* text;
    const char* masked;
};

class MaskAddress : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskAddress, HidesOnlyTheUserPart) {
    EXPECT_EQ(mask_address_credentials(GetParam().text), GetParam().masked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskAddress,
    testing::Values(MaskCase{"user_and_password", "rtsp://admin:s3cret@10.0.0.5:554/live",
                             "rtsp://***@10.0.0.5:554/live"},
                    MaskCase{"user_only", "http://cam@host/x.mjpg", "http://***@host/x.mjpg"},
                    MaskCase{"password_with_at", "rtsp://u:p@ss@host/", "rtsp://***@host/"},
                    MaskCase{"no_user_part", "http://127.0.0.1:8080/cam.avi",
                             "http://127.0.0.1:8080/cam.avi"},
                    MaskCase{"at_in_the_path_is_kept", "http://host/a@b", "http://host/a@b"},
                    MaskCase{"file_path", "/tmp/cam.avi", "/tmp/cam.avi"},
                    MaskCase{"inside_a_line_twice", "open rtsp://a:b@h1/x and http://c:d@h2",
                             "open rtsp://***@h1/x and http://***@h2"},
                    MaskCase{"quoted_in_a_listing", "\"camera_uri1\" := 'rtsp://a:b@h'",
                             "\"camera_uri1\" := 'rtsp://***@h'"}),
    [](const auto& info) { return info.param.name; });

TEST(AddressCredentials, IsTheUserPartOfTheAuthority) {
    EXPECT_EQ(address_credentials("rtsp://admin:s3cret@h:554/live"), "admin:s3cret");
    EXPECT_EQ(address_credentials("http://h/a@b"), "");
    EXPECT_EQ(address_credentials("/tmp/a@b.avi"), "");
}

} // namespace
} // namespace vantrel
